#!/usr/bin/env bash
# Computer players in a real terminal (tmux): one person and two computers chosen with F2 on
# the entry screen. The computers take their turns by themselves, a key at a time after the
# pause; F6 pressed during a computer's turn is not given to it (no exchange form opens, and
# the recording never holds it), and the person's own turn comes round.
# Usage: computers-test.sh BRAKVIK DATA_DIR
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/tmux-lib.sh"
# A turn of two computers is many keys at the pause's pace: a wait for it is longer.
turn_seconds=$((wait_seconds * 3 / 2))

# Waits until row 18 (the status panel's name) begins with one of the names in $1 (an
# extended regular expression) while the play screen's menu bar shows.
turn_of() {
  local s
  s=$(screen)
  sed -n 18p <<<"$s" | grep -qE "^ ($1)( |$)" && grep -qF "F1 Next" <<<"$s"
}
wait_for_turn() { wait_until -t "$turn_seconds" turn_of "$1" || die "waited ${turn_seconds}s for the turn of $1"; }

open_terminal
start_at_entry --seed=2 --cpu-delay=700
wait_for "F2 as the first key of a name: a computer player."
type_limits
t send-keys -t game Ann Enter F2 F2 Enter

# Whoever starts: when it is Ann, she ends her throw first.
wait_for_turn "Ann|Droid|Golem"
if sed -n 18p <<<"$(screen)" | grep -q "^ Ann"; then t send-keys -t game F1; fi

# Each F6 is pressed once the program has read the one before.
press_read() {
  local before
  before=$(keys_read)
  t send-keys -t game "$1"
  wait_until read_since "$before" || die "the program did not read $1"
}
for round in 1 2; do
  wait_for_turn "Droid|Golem"
  press_read F6
  press_read F6
  screen | grep -qF EXCHANGE && die "a person's F6 opened the exchange in a computer's turn"
  wait_for_turn "Ann"
  screen | grep -qF EXCHANGE && die "the exchange form is open"
  echo "ok: round $round, the computers played and Ann's turn came"
  t send-keys -t game F1
done

t send-keys -t game C-c
wait_for "status=130"
grep -q '<F6>' "$work/keys.rec" && die "the recording holds a person's F6: $(cat "$work/keys.rec")"
grep -q 'A n n <Enter>' "$work/keys.rec" || die "the recording lacks Ann: $(cat "$work/keys.rec")"
echo "ok: the recording holds the person's keys only"
echo "computers test: all passed"
