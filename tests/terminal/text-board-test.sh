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
wait_for_quietly() {
  local n=$((${wait_seconds:-30} * 10))
  while ((n-- > 0)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

open_terminal
t send-keys -t game "printf '\\033]2;before-brakvik\\007'" Enter
n=50
while ((n-- > 0)) && [ "$(title)" != before-brakvik ]; do sleep 0.1; done
[ "$(title)" = before-brakvik ] || fail "the shell could not set the title: $(title)"

# Where everybody stands at the end of the keys, from the same keys played headless.
"$brakvik" --video=headless --data="$data" --keys="$keys" --dump-state="$work/state.json" >/dev/null
[ $? = 3 ] || fail "the headless game did not end waiting at the board"
mapfile -t npos < <(grep -o '"NPos": *[0-9]*' "$work/state.json" | grep -o '[0-9]*$')
names=(Anne Bo Cato)

t send-keys -t game "clear; TERM=xterm-256color '$brakvik' --video=terminal --data='$data' --keys='$keys'; echo status=\$?" Enter
# The legend of the last board (the throws' boards come and go before it).
for p in 0 1 2; do
  wait_for "$(printf '%d  %-12s on %2d ' $((p + 1)) "${names[$p]}" "${npos[$p]}")"
done
sleep 0.3
[ "$(title)" = before-brakvik ] || fail "the title after the probe: $(title)"
screen >"$work/board.txt"
grep -qF "▀" "$work/board.txt" && fail "half blocks on a terminal without pictures"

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
  [ "$number" = "$sq" ] || fail "square $sq is not numbered where the ring puts it ($number)"
  mark=$(sed -n "$((row + 3))p" "$work/board.txt" | cut -c"$((col + p))")
  [ "$mark" = $((p + 1)) ] || fail "${names[$p]}'s mark $((p + 1)) is not on square $sq"
done

# Any key leaves the board (the last throw's board shows the same and drops keys: Space again
# until the menu comes); F10 twice and Space quit.
for ((i = 0; i < 20; i++)); do
  t send-keys -t game Space
  wait_seconds=1 wait_for_quietly "F1 Next" && break
done
wait_for "F1 Next"
t send-keys -t game F10
sleep 0.3
t send-keys -t game F10
sleep 0.3
t send-keys -t game Space
wait_for "status=0"
sleep 0.3
[ "$(title)" = before-brakvik ] || fail "the title after the game: $(title)"
echo "text board test passed"
