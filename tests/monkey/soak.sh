#!/usr/bin/env bash
# make soak: the monkey for a million throws (or $2), split over $3 processes with seed
# ranges of their own, in the given build. Prints how long it took; fails on the first fault.
set -u
build=$1 throws=${2:-1000000} jobs=${3:-4}
[ -x "$build/brakvik_monkey" ] || { echo "soak: no $build/brakvik_monkey" >&2; exit 2; }
logdir=$build/soak
rm -rf "$logdir"
mkdir -p "$logdir"
per=$(( (throws + jobs - 1) / jobs ))
start=$(date +%s)
pids=()
# Every other job kills its games now and then and continues them from the kept file (those
# games cannot be replayed from their keys alone; the others are, every 50th).
for i in $(seq 0 $((jobs - 1))); do
  mode=(--verify-every=50)
  ((i % 2 == 1)) && mode=(--kill=2000)
  "$build/brakvik_monkey" --data="$build" --seed=$(( 1000000 * (i + 1) )) --throws=$per \
    "${mode[@]}" --fail-dir="$logdir" --report=60 >"$logdir/job$i.log" 2>&1 &
  pids+=($!)
done
fail=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { fail=1; echo "soak: job $i found a fault:"; cat "$logdir/job$i.log"; }
done
secs=$(( $(date +%s) - start ))
grep -h -A1 '^monkey: [0-9]* games (seeds' "$logdir"/job*.log
awk '/^monkey: [0-9]+ games \(seeds/ { g += $2; t += $6; k += $8 }
  / times killed and continued/ { n = split($0, w, "; "); split(w[3], x, " "); kills += x[1] }
  END { printf "soak: %d games, %d throws, %d keys; %d times killed and continued\n", g, t, k, kills }' \
  "$logdir"/job*.log
echo "soak: $jobs processes, $secs s wall time; $( [ $fail = 0 ] && echo clean || echo FAULT )"
exit $fail
