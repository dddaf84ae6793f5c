#!/usr/bin/env bash
# A new throw starts with an empty keyboard, in the real window: F1 pressed twice at the
# menu ends one throw only, and the next player's menu waits for him. The entry is pasted:
# the limits with Ctrl+V from the clipboard, the names with a middle click from the selection.
# Usage: fresh-throw-test.sh BRAKVIK DATA_DIR X11_CLOSE_WINDOW
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

x_tools="xdotool xclip convert compare"
source "$(dirname "$0")/xvfb-lib.sh"

brakvik=$(realpath "$1")
data=$(realpath "$2")
closer=$(realpath "$3")
cd "$work"

on_failure() { [[ -s stderr.txt ]] && tail -n 20 stderr.txt | sed 's/^/  stderr: /'; }
pass() { echo "ok: $*"; }

# The screens to expect, as the headless front end draws them: the first player's menu, and
# the next player's after one F1.
entry='<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter>'
printf '%s\n' "$entry" >menu1.keys
printf '%s<F1>\n' "$entry" >menu2.keys
printf '%s<F1><F5>\n' "$entry" >board2.keys
for s in menu1 menu2 board2; do
  "$brakvik" --video=headless --seed=1 --data="$data" --keys=$s.keys --screenshot=$s.png >/dev/null ||
    [[ $? == 3 ]]
done

grab() { import -window "$wid" "$1"; }
# Sample points (of 160x120) that differ between the window's grab and a reference.
mismatch() {
  convert "$1" -colorspace sRGB -type TrueColor -filter Box -resize '160x120!' a.png
  convert "$2" -colorspace sRGB -type TrueColor -filter Box -resize '160x120!' b.png
  compare -metric AE -fuzz 15% a.png b.png null: 2>&1 || true
}
# Waits for REF (the dice and the walk take seconds, more under load).
shows() {
  grab shot.png
  n=$(mismatch shot.png "$1")
  ((n <= 192))
}
expect_shown() {
  n=
  if wait_until shows "$1"; then pass "$2 ($n of 19200 points differ)"; return 0; fi
  cp shot.png "$OLDPWD/fresh-throw-actual.png" 2>/dev/null || true
  die "$2: $n of 19200 points differ (grab kept as fresh-throw-actual.png)"
}

"$brakvik" --video=window --seed=1 --data="$data" --scale=1 --record=played.keys \
  >stdout.txt 2>stderr.txt &
pid=$!
wait_window || die "no window appeared"
xdotool windowfocus --sync "$wid"

# The owner of the selection $1 (PRIMARY, CLIPBOARD) as the X server has it: 0 for none.
selection_owner() {
  python3 - "$1" <<'PY'
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
print(x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0)) if d else -1)
PY
}
owned() { [[ $(selection_owner "$1") != 0 ]]; }
xclip_gone() { ! kill -0 "$xclip_pid" 2>/dev/null; }
# paste SELECTION TEXT XDOTOOL-ARGS...: TEXT offered on the selection by xclip for one
# request, then pasted into the window by the key or click. The window asks for the text and
# waits a second for it; on a busy machine xclip may answer too late, and the window then
# takes the selection itself, empty, and pastes nothing. xclip is gone once it has answered
# or lost the selection: with no owner left the window had the text, else it is offered and
# pasted again (at most three times).
paste() {
  local selection=$1 text=$2 try
  shift 2
  for try in 1 2 3; do
    printf '%s' "$text" | xclip -selection "${selection,,}" -quiet -loops 1 2>/dev/null &
    xclip_pid=$!
    track "$xclip_pid"
    wait_until owned "$selection" || die "xclip never took the $selection selection"
    xdotool "$@"
    wait_until xclip_gone || die "the window never asked for the $selection selection"
    owned "$selection" || return 0
    echo "the window's request for the $selection selection timed out (try $try); again"
  done
  die "the $selection selection never reached the window"
}

xdotool key space space
paste CLIPBOARD $'1000000\r\n-500000\r\n' key ctrl+v
paste PRIMARY $'Ann\nBob\n\n' mousemove --window "$wid" 320 240 click 2
expect_shown menu1.png "the first player's menu, the entry pasted"

# An impatient double press: the second F1 must not end the next player's throw.
xdotool key --delay 40 F1 F1
expect_shown menu2.png "the next player's menu after F1 twice"
# The game waits at his menu: a key after the two F1s is his menu's (F5 shows the board),
# not one a throw drops; and Space comes back to the same menu.
xdotool key F5
expect_shown board2.png "the board from the next player's menu" >/dev/null
xdotool key space
expect_shown menu2.png "his menu again" >/dev/null
pass "the next player's menu stays"

"$closer" "$wid"
wait_end
[[ $status != timeout ]] || die "the program did not end when its window was closed"
((status == 0)) || die "closing the window: status $status"
kept=$XDG_STATE_HOME/brakvik/continue.sav
[[ -s $kept ]] && pass "closing the window keeps the game" ||
  die "no kept game at $kept after the window was closed"
f1s=$(grep -o '<F1>' played.keys | wc -l)
((f1s == 1)) && pass "the recording holds the one F1 the game read" ||
  die "the recording holds $f1s F1s: $(cat played.keys)"
head -n 1 played.keys | grep -qx '# brakvik keys seed=1 comfort levels' &&
  pass "the recording says it was played with a player's comforts" ||
  die "the recording's first line: $(head -n 1 played.keys)"
echo "fresh throw test: all passed"
