#!/usr/bin/env bash
# What the terminal front end costs while a player thinks: the game at its first help page in
# a pseudo-terminal (script(1)) whose input stays open and silent; after it settles, its CPU
# time over 10 s (utime + stime from /proc) as a percent of one core. The goal is under 1%.
# Usage: bench/idle-cpu-terminal.sh [BRAKVIK] [DATA_DIR]    (defaults: build/brakvik, its dir)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
brakvik=${1:-$root/build/brakvik}
data=${2:-$(dirname "$brakvik")}
[[ -x $brakvik ]] || { echo "no brakvik at $brakvik (make build)" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"; kill "$pid" 2>/dev/null || true' EXIT
settle_s=2
measure_s=10

sleep $((settle_s + measure_s + 5)) |
  TERM=xterm-256color script -qfc "stty rows 50 cols 80; exec '$brakvik' --video=terminal --data='$data'" \
    "$out" >/dev/null 2>&1 &
for _ in $(seq 100); do
  pid=$(pgrep -nf "^$brakvik --video=terminal") && break
  sleep 0.05
done
[[ -n ${pid-} ]] || { echo "the game did not start" >&2; exit 1; }
sleep "$settle_s"
grep -q "Press SPACE" "$out" || { echo "no help page on the terminal" >&2; exit 1; }

cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
t0=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$measure_s"
t1=$(cpu_ticks)
end_ns=$(date +%s%N)
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v ns="$((end_ns - start_ns))" 'BEGIN {
  s = ns / 1e9
  printf "idle CPU at the first help page, terminal: %.2f%% of one core (%d ticks of 1/%d s in %.1f s)\n",
         100 * t / hz / s, t, hz, s
}'
