#!/usr/bin/env bash
# The board as text in a terminal without pictures: tmux at 80x50, TERM=xterm-256color, the
# game left to choose (auto). Three players reach Cato's board (F5); every player's square and
# mark is read off the ring and the legend and checked against a headless replay's state. The
# pane's title set before the game is still the title after the start-up's probe and after
# the end.
# Usage: text-board-test.sh BRAKVIK DATA_DIR KEYS
set -u
brakvik=$1 data=$2 keys=$3
source "$(dirname "$0")/tmux-lib.sh"
title() { t display-message -p -t game '#{pane_title}'; }
titled() { [ "$(title)" = before-brakvik ]; }

open_terminal
t send-keys -t game "printf '\\033]2;before-brakvik\\007'" Enter
wait_until titled || die "the shell could not set the title: $(title)"

# Where everybody stands at the end of the keys, from the same keys played headless.
"$brakvik" --video=headless --data="$data" --keys="$keys" --dump-state="$work/state.json" >/dev/null
[ $? = 3 ] || die "the headless game did not end waiting at the board"
mapfile -t npos < <(grep -o '"NPos": *[0-9]*' "$work/state.json" | grep -o '[0-9]*$')
names=(Anne Bo Cato)

t send-keys -t game "clear; TERM=xterm-256color '$brakvik' --video=terminal --data='$data' --keys='$keys'; echo status=\$?" Enter
# The legend of the last board (the throws' boards come and go before it).
# (What the program wrote before the legend, a title among it, has reached the pane by then.)
for p in 0 1 2; do
  wait_for "$(printf '%d  %-12s on %2d ' $((p + 1)) "${names[$p]}" "${npos[$p]}")"
done
[ "$(title)" = before-brakvik ] || die "the title after the probe: $(title)"
screen >"$work/board.txt"
grep -qF "▀" "$work/board.txt" && die "half blocks on a terminal without pictures"

# The ring on 80x50: 11 squares a side, 7x4 cells each, from column 2 and row 4 (1-based);
# START in the bottom right corner. Prints the first column and row of square $1.
square_at() {
  local n=$1 c r
  if ((n <= 11)); then c=$((11 - n)) r=10
  elif ((n <= 21)); then c=0 r=$((21 - n))
  elif ((n <= 31)); then c=$((n - 21)) r=0
  else c=10 r=$((n - 31)); fi
  echo $((2 + 7 * c)) $((4 + 4 * r))
}
for p in 0 1 2; do
  sq=${npos[$p]}
  read -r col row < <(square_at "$sq")
  number=$(sed -n "${row}p" "$work/board.txt" | cut -c"$col-$((col + 1))" | tr -d ' ')
  [ "$number" = "$sq" ] || die "square $sq is not numbered where the ring puts it ($number)"
  mark=$(sed -n "$((row + 3))p" "$work/board.txt" | cut -c"$((col + p))")
  [ "$mark" = $((p + 1)) ] || die "${names[$p]}'s mark $((p + 1)) is not on square $sq"
done

# Any key leaves the board (the last throw's board shows the same and drops keys: Space again,
# each once the program waits with the one before read, until the menu comes; a Space more at
# the menu does nothing); F10 twice and Space quit.
space_to_menu() {
  press Space
  shown "F1 Next"
}
wait_until space_to_menu || die "waited ${wait_seconds}s for: F1 Next"
press F10
press F10
t send-keys -t game Space
wait_for "status=0"
# The program has ended: all it wrote has reached the pane.
[ "$(title)" = before-brakvik ] || die "the title after the game: $(title)"
echo "text board test passed"
