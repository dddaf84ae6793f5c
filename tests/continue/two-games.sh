#!/usr/bin/env bash
# Two games at once in one state folder, each SIGKILLed at a random moment (or left to end):
# whatever is left must load, and a game that found the folder kept by the other (and was
# told so) must never have written it.
# two-games.sh BRAKVIK DATA ROUNDS
set -u
brakvik=$1 data=$2 rounds=${3:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/../lib/test-lib.sh"
# The games and their killers still running when the test is stopped.
at_exit 'kill -9 $(jobs -p) 2>/dev/null'
bad() { fail "round $round: $*"; }
# The same recorded game for both, with other names for the second, so that the kept file
# tells whose it is. P, after the seed's line, answers the question a game gets when the folder is taken (the
# help pages pass over it).
replay=$here/replays/trading-and-quit.keys
{ head -1 "$replay"; echo p; tail -n +2 "$replay"; } >"$work/a.keys"
sed 's/^A n n e /D i d o /; s/^B j o r n /E r i k /; s/^C a t o /F r o d e /' "$work/a.keys" \
  >"$work/b.keys"
grep -q '^D i d o ' "$work/b.keys" || die "the names were not changed"
printf '' >"$work/none.keys"
# Kills fall anywhere in a game's life, as long as it takes on this build and machine.
start_ns=$(date +%s%N)
"$brakvik" --video=headless --data="$data" --state-dir="$work/solo" --keys="$work/a.keys" \
  >/dev/null 2>&1
life_ms=$(( ($(date +%s%N) - start_ns) / 1000000 + 1 ))
seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
overlaps=0
for round in $(seq "$rounds"); do
  st=$work/st
  rm -rf "$st" "$work/check"
  pids=()
  for who in a b; do
    "$brakvik" --video=headless --data="$data" --state-dir="$st" --keys="$work/$who.keys" \
      >/dev/null 2>"$work/$who.err" &
    pids+=($!)
    # The second starts a random moment after the first: the scenario, not a wait.
    sleep "0.0$((RANDOM % 10))"
  done
  for pid in "${pids[@]}"; do
    (sleep "$(seconds $(( (RANDOM * 32768 + RANDOM) % life_ms )))"; kill -9 "$pid" 2>/dev/null) &
  done
  wait 2>/dev/null
  busy=
  grep -q 'is being played by' "$work/a.err" && busy=a
  grep -q 'is being played by' "$work/b.err" && busy+=b
  [[ $busy == ab ]] && bad "both games were told the folder is taken"
  [[ -n $busy ]] && overlaps=$((overlaps + 1))
  kept=$st/continue.sav
  if [[ -e $kept ]]; then
    [[ -s $kept ]] || bad "an empty continue.sav"
    "$brakvik" --video=headless --data="$data" --keys="$work/none.keys" --load="$kept" \
      --state-dir="$work/check" >/dev/null 2>"$work/check.err"
    status=$?
    [[ $status == 3 ]] || bad "continue.sav does not load (status $status): $(cat "$work/check.err")"
    [[ $busy == a ]] && grep -q Anne "$kept" && bad "the game told the folder was taken kept its game"
    [[ $busy == b ]] && grep -q Dido "$kept" && bad "the game told the folder was taken kept its game"
  fi
  [[ -e $st/continue.sav.bad ]] && bad "a kept game was moved aside as unreadable"
  ((failures == 0)) || break
done
echo "$rounds rounds, $overlaps with both games at once (a game lasts $life_ms ms)"
[[ $overlaps -gt 0 ]] || fail "the two games never ran at once"
end_test
