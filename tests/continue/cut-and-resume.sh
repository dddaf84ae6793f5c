#!/usr/bin/env bash
# The replays and two fresh monkey games, each cut at many points and killed many times, then
# continued from the kept file (brakvik_cut_and_resume). Runs in tmpfs where there is one:
# fsync costs nothing there, and a kill is as sudden.
set -u
driver=$1 brakvik=$2 monkey=$3 data=$4
shift 4
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/brakvik-cut.XXXXXX")
trap 'rm -rf "$work"' EXIT
for seed in 7 31; do
  "$monkey" --data="$data" --seed=$seed --games=1 --max-keys=4000 \
    --write-keys="$work/monkey-$seed.keys" >/dev/null || exit 1
done
"$driver" --brakvik="$brakvik" --data="$data" --work="$work" \
  --cuts="${CUTS:-12}" --kills="${KILLS:-60}" "$@" "$work"/monkey-*.keys
