#!/usr/bin/env bash
# Start-up time to the first help page. Headless: from exec until the game waits at the first
# help page with no key to read (and ends, status 3), the mean of 20 runs. Window (virtual X
# server): from exec until the window is mapped, the mean of 5 runs.
# Usage: bench/startup.sh [BRAKVIK] [DATA_DIR]    (defaults: build/brakvik and its directory)
set -euo pipefail
if [[ ${1-} != --inside ]]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  brakvik=${1:-$root/build/brakvik}
  data=${2:-$(dirname "$brakvik")}
  [[ -x $brakvik ]] || { echo "no brakvik at $brakvik (make build)" >&2; exit 2; }
  empty=$(mktemp)
  trap 'rm -f "$empty"' EXIT
  total=0
  for i in $(seq 20); do
    t0=$(date +%s%N)
    "$brakvik" --video=headless --data="$data" --keys="$empty" >/dev/null 2>&1 || true
    total=$((total + $(date +%s%N) - t0))
  done
  awk -v ns=$total 'BEGIN { printf "start-up to the first help page, headless: %.1f ms\n", ns / 20 / 1e6 }'
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" --inside "$brakvik" "$data"
  fi
  exit 0
fi
brakvik=$2 data=$3
total=0
for i in $(seq 5); do
  t0=$(date +%s%N)
  "$brakvik" --video=window --data="$data" >/dev/null 2>&1 &
  pid=$!
  # xdotool's own --sync polls only twice a second: poll every 5 ms instead.
  for _ in $(seq 4000); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.005
  done
  total=$((total + $(date +%s%N) - t0))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
awk -v ns=$total 'BEGIN { printf "start-up until the window shows, virtual X server: %.1f ms\n", ns / 5 / 1e6 }'
