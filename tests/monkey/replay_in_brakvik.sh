#!/usr/bin/env bash
# A monkey game's key script, played by the real program, ends in the monkey's end state:
# the script a fault leaves behind is all it takes to see the fault again.
set -u
monkey=$1 brakvik=$2 data=$3
source "$(dirname "$0")/../lib/test-lib.sh"
for seed in 3 11; do
  "$monkey" --data="$data" --seed=$seed --games=1 --max-keys=20000 \
    --write-keys="$work/$seed.keys" --dump-state="$work/$seed.monkey.json" >/dev/null ||
    fail "seed $seed: the monkey failed"
  "$brakvik" --video=headless --data="$data" --keys="$work/$seed.keys" \
    --dump-state="$work/$seed.brakvik.json" >/dev/null
  status=$?
  case $status in 0|3) ;; *) fail "seed $seed: brakvik ended with status $status" ;; esac
  if ! cmp -s "$work/$seed.monkey.json" "$work/$seed.brakvik.json"; then
    fail "seed $seed: the replayed game ends in another state"
    diff <(tr ',' '\n' <"$work/$seed.monkey.json") <(tr ',' '\n' <"$work/$seed.brakvik.json") | head -20
  fi
done
end_test
