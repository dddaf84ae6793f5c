#!/usr/bin/env bash
# Peak memory (maximum resident set size) of whole games. In a window on a virtual X server:
# a short game that visits every screen (help pages, entry, board, graph, bank, exchange,
# throw-out, winner), played in real time; the goal is under 40 MB. Headless: the same game,
# and a long recorded one.
# Usage: bench/memory.sh [BRAKVIK] [DATA_DIR]    (defaults: build/brakvik and its directory)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
brakvik=${1:-$root/build/brakvik}
data=${2:-$(dirname "$brakvik")}
[[ -x $brakvik ]] || { echo "no brakvik at $brakvik (make build)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cat >"$out/short.keys" <<'KEYS'
# brakvik keys seed=5
<Space> <Space> 1000000 <Enter> -500000 <Enter> Anne <Enter> Bjorn <Enter> <Enter>
<F5> <Space> <F10> <F3> <Space> <F8> B 1 <Enter> 10 <Enter> <Space>
<F6> 0 <Enter> 0 <Enter> 2000000 <Enter> 1 <Enter> 0 <Enter> 0 <Enter> Y
<F1> <Space> <Space> <Space>
KEYS

# GNU time's %M: the peak resident set of the command it runs, in KiB.
mb() { awk '{printf "%.1f MB", $1 / 1024}' "$1"; }
run() { /usr/bin/time -f %M -o "$1" "${@:2}" >/dev/null 2>&1 || true; }

run "$out/h-short" "$brakvik" --video=headless --data="$data" --keys="$out/short.keys"
run "$out/h-long" "$brakvik" --video=headless --data="$data" \
  --keys="$root/tests/replays/monkey-winner.keys"
echo "peak memory headless: short game $(mb "$out/h-short"), 245-throw game $(mb "$out/h-long")"

if command -v xvfb-run >/dev/null; then
  # time runs inside the virtual server so that it measures the game, not xvfb-run; the
  # script ends the game, so the window closes by itself.
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" /usr/bin/time -f %M -o "$out/w-short" \
    "$brakvik" --video=window --data="$data" --keys="$out/short.keys" >/dev/null 2>&1 || true
  echo "peak memory in a window (1920x1080 virtual screen): short game $(mb "$out/w-short")"
else
  echo "xvfb-run is missing: no window figure (scripts/install-deps)" >&2
fi
