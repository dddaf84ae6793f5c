#!/usr/bin/env bash
# A fresh monkey game from seed $5, cut at many points and killed many times, then continued
# from the kept file (brakvik_cut_and_resume with the rest of the arguments).
set -u
driver=$1 brakvik=$2 monkey=$3 data=$4 seed=$5
shift 5
source "$(dirname "$0")/../lib/test-lib.sh"
"$monkey" --data="$data" --seed="$seed" --games=1 --max-keys=4000 \
  --write-keys="$work/monkey-$seed.keys" >/dev/null || exit 1
"$driver" --brakvik="$brakvik" --data="$data" "$@" "$work/monkey-$seed.keys"
