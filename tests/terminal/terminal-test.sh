#!/usr/bin/env bash
# The terminal front end in a real terminal: tmux at 80x50 with an interactive shell. A
# start with the picture files missing (the message stays on the screen); a scripted game
# that quits (the farewell line alone reaches the shell); then the help
# pages, player entry, the board in half blocks and the play screen; F5 through the Esc-digit
# alternate; a resize below 80x50 and back; the screen compared with a headless replay of the
# recorded keys; Ctrl+Z and fg; Ctrl+C with status 130 and the terminal as it was. Leaves captures of the screens (with colours) in OUT_DIR.
# Usage: terminal-test.sh BRAKVIK DATA_DIR [OUT_DIR]
set -u
brakvik=$1 data=$2 out=${3:-}
source "$(dirname "$0")/tmux-lib.sh"
not_shown() { ! shown "$1"; }
wait_gone() { wait_until not_shown "$1" || die "waited ${wait_seconds}s for this to go: $1"; }
save() { [ -n "$out" ] && t capture-pane -p -e -N -t game >"$out/$1.ansi"; }
alternate_screen() { t display-message -p -t game '#{alternate_on}'; }
[ -n "$out" ] && mkdir -p "$out"

open_terminal
t send-keys -t game "stty -g > stty.before; mkdir empty" Enter

# Missing picture files: the message is still there once the program has gone.
t send-keys -t game "'$brakvik' --video=terminal --data=empty; echo status=\$?" Enter
wait_for "status=1"
screen | grep -qF "Could not find all the files." || die "the missing-files message is gone"

# Quitting (keys from a script): the shell shows the farewell line, not the help pages.
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter><F10><F10><Space>' >"$work/quit.keys"
t send-keys -t game "clear; '$brakvik' --video=terminal --data='$data' --seed=4 --keys=quit.keys; echo status=\$?" Enter
wait_for "status=0"
[ "$(screen | grep -v '^ *$' | grep -B1 -x 'status=0' | head -n 1)" = "Halvard Skjelbre" ] ||
  die "the farewell line is not the last thing the game left"
screen | grep -qF "Press SPACE" && die "the help pages reached the shell"

t send-keys -t game "clear; '$brakvik' --video=terminal --term-gfx=blocks --data='$data' --seed=1 --record=keys.rec" Enter
wait_for "Press SPACE for more"
screen | grep -qF "Brakvik Version 0.9" || die "first help page"
[ "$(alternate_screen)" = 1 ] || die "not on the alternate screen"
save help
t send-keys -t game Space
wait_for "Halvard Skjelbre."
t send-keys -t game Space
wait_for "Enter the upper limit"
type_limits
t send-keys -t game Anne Enter Bo Enter Enter

# The board (half blocks, as asked), then the 80x50 play screen.
wait_for "▀"
wait_for "F1 Next"
[ "$(screen | sed -n 50p | cut -c1-7)" = "F1 Next" ] || die "the menu bar is not on row 50"
screen | sed -n 1p | grep -q '^╔══' || die "the price list is not on row 1"
save play

# F5 as Esc, then 5: the board until any key. The 5 comes once the Esc was read on its own,
# after a person's pause (a digit within 800 ms of the Esc makes the F-key).
before=$(keys_read)
t send-keys -t game Escape
wait_until read_since "$before" || die "the program did not read the Esc"
sleep 0.1
t send-keys -t game 5
wait_gone "F1 Next"
wait_for "▀"
wait_until game_waits || die "the board did not wait for a key"
save board
t send-keys -t game Space
wait_for "F1 Next"

# Too small: a notice, keys ignored; large enough again: the play screen as it was. The F5 is
# read, and the program waits again, while the notice shows; once the play screen is back
# and the program waits, what shows is what the F5 left.
t resize-window -t game -x 80 -y 30
wait_for "needs a terminal of 80x50"
save small
press F5
t resize-window -t game -x 80 -y 50
wait_for "F1 Next"
wait_until game_waits || die "the play screen did not wait for a key"
screen | grep -qF "F1 Next" || die "a key typed while the terminal was too small reached the game"

# The screen is the game's: a headless replay of the keys read so far ends on the same text.
screen | sed 's/ *$//' >"$work/shown.txt"
"$brakvik" --video=headless --data="$data" --keys="$work/keys.rec" --dump-screen="$work/replay.txt" >/dev/null
[ $? = 3 ] && [ "$(wc -l <"$work/replay.txt")" = 50 ] || die "the replay did not end waiting on the play screen"
sed 's/ *$//' "$work/replay.txt" | diff - "$work/shown.txt" >"$work/screen.diff" ||
  die "the terminal shows another screen than the replay: $(cat "$work/screen.diff")"

# Ctrl+Z gives the shell back; fg redraws.
t send-keys -t game C-z
wait_for "Stopped"
[ "$(alternate_screen)" = 0 ] || die "still on the alternate screen while suspended"
t send-keys -t game "fg" Enter
wait_for "F1 Next"

# Ctrl+C: status 130, the terminal as it was before (its settings written whole, then named).
t send-keys -t game C-c
wait_gone "F1 Next"
t send-keys -t game 'echo status=$?; stty -g > stty.new && mv stty.new stty.after' Enter
wait_for "status=130"
[ "$(alternate_screen)" = 0 ] || die "the alternate screen was not left"
[ "$(t display-message -p -t game '#{cursor_flag}')" = 1 ] || die "the cursor stayed hidden"
wait_until test -e "$work/stty.after" || die "the shell wrote no settings"
cmp -s "$work/stty.before" "$work/stty.after" || die "terminal settings not restored"
grep -qF "<F5>" "$work/keys.rec" || die "Esc then 5 did not type F5: $(cat "$work/keys.rec")"
grep -qF "<Esc>" "$work/keys.rec" && die "an Esc reached the game: $(cat "$work/keys.rec")"
echo "terminal test passed"
