#!/usr/bin/env bash
# A recorded run, replayed, ends in the same state: seed and keys are all it takes.
set -u
brakvik=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x <F2> <Space> q <Space>\n' >"$work/keys"
"$brakvik" --video=headless --data="$data" --seed=77 --keys="$work/keys" --record="$work/rec.keys" \
  --dump-state="$work/a.json" --dump-screen="$work/a.screen" >/dev/null
a=$?
"$brakvik" --video=headless --data="$data" --keys="$work/rec.keys" \
  --dump-state="$work/b.json" --dump-screen="$work/b.screen" >/dev/null
b=$?
fail=0
[ $a = $b ] || { echo "FAIL: status $a then $b"; fail=1; }
head -1 "$work/rec.keys" | grep -qx '# brakvik keys seed=77' || { echo "FAIL: header"; cat "$work/rec.keys"; fail=1; }
cmp -s "$work/a.json" "$work/b.json" || { echo "FAIL: state differs"; fail=1; }
cmp -s "$work/a.screen" "$work/b.screen" || { echo "FAIL: screen differs"; fail=1; }
exit $fail
