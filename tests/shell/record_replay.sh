#!/usr/bin/env bash
# A recorded run, replayed, ends in the same state: seed and keys are all it takes. Also with
# computer players, whose keys are not recorded (the computers type theirs again in the
# replay): a person who only ends his throws plays two computers to the end of the game.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"

# Plays $work/NAME.keys with SEED and recording, replays the recording, and compares status,
# state and screen; `status` is the first run's exit status.
record_and_replay() {
  local name=$1 seed=$2 w=$work/$1
  "$brakvik" --video=headless --data="$data" --seed="$seed" --keys="$w.keys" --record="$w.rec" \
    --dump-state="$w.a.json" --dump-screen="$w.a.screen" >/dev/null
  status=$?
  "$brakvik" --video=headless --data="$data" --keys="$w.rec" \
    --dump-state="$w.b.json" --dump-screen="$w.b.screen" >/dev/null
  local b=$?
  [ $status = $b ] || fail "$name: status $status then $b"
  cmp -s "$w.a.json" "$w.b.json" || fail "$name: state differs"
  cmp -s "$w.a.screen" "$w.b.screen" || fail "$name: screen differs"
}

printf 'x <F2> <Space> q <Space>\n' >"$work/plain.keys"
record_and_replay plain 77
head -1 "$work/plain.rec" | grep -qx '# brakvik keys seed=77' ||
  { fail "header"; cat "$work/plain.rec"; }

{
  printf '<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter><F2><F2><Enter>\n'
  for _ in $(seq 600); do printf '<F1>'; done
  printf '\n'
} >"$work/computers.keys"
record_and_replay computers 11
[ $status = 0 ] || fail "computers: the game did not end (status $status)"
# Only the person's keys: the opening and <F1>; the computers' bank keys are not there.
others=$(grep -v '^#' "$work/computers.rec" | tr ' ' '\n' | grep -v -e '^$' -e '^<F1>$' | tr -d '\n')
[ "$others" = '<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter><F2><F2><Enter>' ] ||
  fail "computers: the recording holds other keys: $others"
end_test
