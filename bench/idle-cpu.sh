#!/usr/bin/env bash
# What the window front end costs while a player thinks: the game at its first help page
# (text mode, cursor blinking) in a virtual X server; after it settles, its CPU time over
# 10 s (utime + stime from /proc) as a percent of one core. The goal is under 1%.
# Usage: bench/idle-cpu.sh [BRAKVIK] [DATA_DIR]    (defaults: build/brakvik and build)
set -euo pipefail

if [[ ${1-} != --inside ]]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  brakvik=${1:-$root/build/brakvik}
  data=${2:-$(dirname "$brakvik")}
  [[ -x $brakvik ]] || { echo "no brakvik at $brakvik (make build)" >&2; exit 2; }
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/install-deps)" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" --inside "$brakvik" "$data"
fi
brakvik=$2
data=$3
settle_s=2
measure_s=10

"$brakvik" --video=window --seed=1 --data="$data" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || true
[[ -n $wid ]] || { echo "no window appeared" >&2; exit 1; }
size=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
sleep "$settle_s"

# Fields 14 and 15 of /proc/PID/stat (after the parenthesised name): utime and stime.
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
t0=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$measure_s"
t1=$(cpu_ticks)
end_ns=$(date +%s%N)

hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v ns="$((end_ns - start_ns))" -v size="$size" 'BEGIN {
  s = ns / 1e9
  printf "idle CPU at the first help page: %.2f%% of one core (%d ticks of 1/%d s in %.1f s, window %s)\n",
         100 * t / hz / s, t, hz, s, size
}'
