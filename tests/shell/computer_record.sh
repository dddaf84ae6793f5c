#!/usr/bin/env bash
# A recorded game with computer players replays exactly: the recording holds the person's
# keys only (the computers type theirs again in the replay), and the replay ends in the same
# state. The game is played to its end: a person who only ends his throws against two
# computers.
set -u
brakvik=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter><F2><F2><Enter>\n'
  for _ in $(seq 600); do printf '<F1>'; done
  printf '\n'
} >"$work/keys"
"$brakvik" --video=headless --data="$data" --seed=11 --keys="$work/keys" --record="$work/rec.keys" \
  --dump-state="$work/a.json" --dump-screen="$work/a.screen" >/dev/null
a=$?
"$brakvik" --video=headless --data="$data" --keys="$work/rec.keys" \
  --dump-state="$work/b.json" --dump-screen="$work/b.screen" >/dev/null
b=$?
fail=0
[ $a = 0 ] || { echo "FAIL: the game did not end (status $a)"; fail=1; }
[ $a = $b ] || { echo "FAIL: status $a then $b"; fail=1; }
cmp -s "$work/a.json" "$work/b.json" || { echo "FAIL: state differs"; fail=1; }
cmp -s "$work/a.screen" "$work/b.screen" || { echo "FAIL: screen differs"; fail=1; }
# Only the person's keys: the opening and <F1>; the computers' bank keys are not there.
others=$(grep -v '^#' "$work/rec.keys" | tr ' ' '\n' | grep -v -e '^$' -e '^<F1>$' | tr -d '\n')
[ "$others" = '<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter><F2><F2><Enter>' ] ||
  { echo "FAIL: the recording holds other keys: $others"; fail=1; }
exit $fail
