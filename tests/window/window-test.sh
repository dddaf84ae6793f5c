#!/usr/bin/env bash
# The window front end for real: the brakvik program in a virtual X server, keys typed
# through the window system, and the window's pixels compared with the program's own
# screenshots of the same screens (made by the headless front end); what reaches standard
# output after quitting; the size, position and fullscreen remembered between runs; clicks
# on a help page and on menu labels; fullscreen and back with and without a window manager.
# Usage: window-test.sh BRAKVIK DATA_DIR X11_CLOSE_WINDOW X11_POINTER_SHAPE
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

x_tools="xdotool convert compare"
source "$(dirname "$0")/xvfb-lib.sh"

brakvik=$(realpath "$1")
data=$(realpath "$2")
closer=$(realpath "$3")
pointer_shape=$(realpath "$4")
cd "$work"

# The last words of the program, after a failure that concerns how it ended.
show_stderr() { [[ -s stderr.txt ]] && tail -n 20 stderr.txt | sed 's/^/  stderr: /'; true; }
pass() { echo "ok: $*"; }

# The screens the window must show, as the headless front end renders them: the first
# help page, and the second after Space.
"$brakvik" --video=headless --seed=1 --data="$data" --screenshot=page1.png >/dev/null || [[ $? == 3 ]]
printf '<Space>\n' >space.keys
"$brakvik" --video=headless --seed=1 --data="$data" --keys=space.keys --screenshot=page2.png >/dev/null || [[ $? == 3 ]]

grab() { import -window "$wid" "$1"; }

# How many of 160x120 sample points differ between the part GEOMETRY (WxH+X+Y) of a grab and
# a reference picture, both reduced by averaging: that absorbs the smoothing of sharp
# scaling and the blinking cursor, while a different screen differs in thousands of points.
mismatch() {
  local shot=$1 ref=$2 geometry=$3
  convert "$shot" -crop "$geometry" +repage -colorspace sRGB -type TrueColor -filter Box -resize '160x120!' a.png
  convert "$ref" -colorspace sRGB -type TrueColor -filter Box -resize '160x120!' b.png
  compare -metric AE -fuzz 15% a.png b.png null: 2>&1 || true
}
max_points=192 # 1% of the sample points

# Waits until the window shows REF in GEOMETRY; says how close it got otherwise.
shows() {
  grab shot.png
  n=$(mismatch shot.png "$1" "$2")
  ((n <= max_points))
}
expect_shown() {
  local ref=$1 geometry=$2 what=$3
  n=
  if wait_until shows "$ref" "$geometry"; then pass "$what ($n of 19200 points differ)"; return 0; fi
  cp shot.png "$OLDPWD/window-test-actual.png" 2>/dev/null || true
  fail "$what: $n of 19200 points differ (grab kept as window-test-actual.png)"
}

is_black() { [[ $(convert shot.png -crop "$1" +repage -format '%[max]' info:) == 0 ]]; }

# Every game started here is a new one (--new): a game an earlier part left kept in the state
# folder must not be asked about first.
start_window() {
  "$brakvik" --video=window --new --seed="${seed:-1}" --data="$data" --scale=1 "$@" >stdout.txt 2>stderr.txt &
  pid=$!
  wait_window || { fail "no window appeared"; cat stderr.txt; exit 1; }
  xdotool windowfocus --sync "$wid"
}

# Where the 4:3 picture lies in the window (WxH+X+Y), as large as fits and centred.
picture_geometry() {
  local size w h pw ph
  size=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
  w=${size%x*} h=${size#*x}
  ph=$((h < w * 3 / 4 ? h : w * 3 / 4))
  pw=$((ph * 4 / 3))
  echo "${pw}x${ph}+$(((w - pw) / 2))+$(((h - ph) / 2))"
}

size_of() { xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p'; }
# Waits for the window to have the size WxH; sets `size`.
size_is() { size=$(size_of) && [[ $size == "$1" ]]; }
wait_size() { wait_until size_is "$1"; }

# --- one session: pages, F11/F12, resizing, closing -------------------------------------
start_window --record=played.keys --screenshot=at-exit.png
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
[[ $geometry == 640x480 ]] && pass "window of 640x480 at --scale=1" || fail "window is $geometry, not 640x480"

expect_shown page1.png 640x480+0+0 "first help page shown"
n=$(mismatch shot.png page2.png 640x480+0+0)
((n > 1000)) && pass "the comparison tells the pages apart ($n points differ)" ||
  fail "the first page looks like the second ($n points differ)"

# F12 saves the frame at its own size; neither F12 nor F11 reaches the game.
xdotool key F12
saved_shot() { compgen -G 'brakvik-*.png' >/dev/null; }
wait_until saved_shot || true
saved=$(compgen -G 'brakvik-*.png' | head -n 1 || true)
if [[ -z $saved ]]; then
  fail "F12 saved no brakvik-YYYYMMDD-HHMMSS.png"
else
  [[ $saved =~ ^brakvik-[0-9]{8}-[0-9]{6}\.png$ ]] && pass "F12 saved $saved" || fail "screenshot named $saved"
  size=$(identify -format '%wx%h' "$saved")
  cells=$(compare -metric AE "$saved" page1.png null: 2>&1 || true)
  # Only the cursor's cell (9x16) may differ: it blinks.
  [[ $size == 720x400 ]] && ((cells <= 144)) && pass "the screenshot is the frame ($cells pixels differ)" ||
    fail "the screenshot is $size with $cells pixels unlike the frame"
fi
xdotool key F11
wait_size 1280x1024 || fail "F11: the window is $size, not 1280x1024"
xdotool key F11
wait_size 640x480 || fail "F11 again: the window is $size, not 640x480"

# A wide window: the 4:3 picture (533x400) in the middle, black bars left and right.
# (At the screen's corner, so that all of it can be grabbed.)
xdotool windowmove --sync "$wid" 0 0
xdotool windowsize --sync "$wid" 1000 400
picture=$(picture_geometry)
[[ $picture == 533x400+233+0 ]] || fail "the window did not take the size 1000x400 (picture $picture)"
expect_shown page1.png "$picture" "picture centred at 4:3 in a wide window"
is_black 230x400+0+0 && is_black 230x400+770+0 && pass "black bars beside the picture" ||
  fail "the bars beside the picture are not black"

xdotool key space
expect_shown page2.png "$picture" "Space turns to the second help page"

"$closer" "$wid"
wait_end
[[ $status == 0 ]] && pass "closing the window ends the program with status 0" ||
  { fail "closing the window: status $status"; show_stderr; }
if [[ -f at-exit.png ]]; then
  cells=$(compare -metric AE at-exit.png page2.png null: 2>&1 || true)
  ((cells <= 144)) && pass "the exit screenshot shows the second page" ||
    fail "the exit screenshot differs from the second page in $cells pixels"
else
  fail "no --screenshot at exit after closing the window"
fi
keys=$(grep -v '^#' played.keys | tr -d ' \n')
[[ $keys == '<Space>' ]] && pass "the game read only Space (F11 and F12 stay in the window)" ||
  fail "the game read '$keys'"

# --- signals end the program cleanly with the shell's status ----------------------------
for case in INT:130 TERM:143 HUP:129; do
  sig=${case%%:*} want=${case##*:}
  start_window
  expect_shown page1.png 640x480+0+0 "first page before SIG$sig" >/dev/null
  kill -"$sig" "$pid"
  wait_end
  [[ $status == "$want" ]] && pass "SIG$sig ends the program with status $want" ||
    { fail "SIG$sig: status $status, expected $want"; show_stderr; }
done

# --- a start-up error waits in a message box until the player has read it --------------
# (Standard output is a file here, as for a game started from a desktop launcher.)
mkdir empty
"$brakvik" --video=window --data=empty >stdout.txt 2>stderr.txt &
pid=$!
shown=no
# A box closed, or the program gone without one.
box_closed() {
  kill -0 "$pid" 2>/dev/null || return 0
  # Still there a moment later: the box waits for the player.
  "$closer" --dialog || return 1
  shown=yes
}
wait_until box_closed || true
[[ $shown == yes ]] && pass "a missing picture file is reported in a message box" ||
  fail "no message box for the missing picture files"
wait_end
[[ $status == 1 ]] && pass "closing the box ends the program with status 1" ||
  { fail "after the message box: status $status"; show_stderr; }
grep -q "Could not find all the files." stdout.txt && pass "the message is on standard output too" ||
  fail "standard output lacks the message"

# --- quitting: the shell gets the farewell line, not the help pages before it -----------
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter><F10><F10><Space>' >quit.keys
"$brakvik" --video=window --new --seed=4 --data="$data" --scale=1 --keys=quit.keys >stdout.txt 2>stderr.txt &
pid=$!
wait_end
last=$(grep -v '^ *$' stdout.txt | tail -n 1 || true)
if [[ $status == 0 && $last == "Halvard Skjelbre" ]] && ! grep -q "Press SPACE" stdout.txt; then
  pass "after quitting, standard output holds the farewell line alone"
else
  fail "quitting: status $status, standard output:"; cat stdout.txt; show_stderr
fi

# --- clicks: a help page turns, a menu label types its F-key --------------------------
# The point at the middle of text cell (COL, ROW), 0-based, of a COLSxROWS screen in the
# 640x480 window at --scale=1.
cell_point() { echo "$(($1 * 640 / $3 + 320 / $3)) $(($2 * 480 / $4 + 240 / $4))"; }
click_cell() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$wid" $(cell_point "$@") click 1
}
start_window --record=clicked.keys
expect_shown page1.png 640x480+0+0 "first help page before a click" >/dev/null
click_cell 40 10 80 25
expect_shown page2.png 640x480+0+0 "a click on a help page turns it"
kill -TERM "$pid"
wait_end

printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter>' >entry.keys
"$brakvik" --video=headless --seed=4 --data="$data" --keys=entry.keys --screenshot=menu1.png >/dev/null || [[ $? == 3 ]]
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter><F10>' >entry2.keys
"$brakvik" --video=headless --seed=4 --data="$data" --keys=entry2.keys --screenshot=menu2.png >/dev/null || [[ $? == 3 ]]
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter><F10><F10>' >entry3.keys
"$brakvik" --video=headless --seed=4 --data="$data" --keys=entry3.keys --screenshot=farewell.png >/dev/null || [[ $? == 3 ]]
n=$(mismatch menu1.png menu2.png 640x480+0+0)
((n > 0)) || fail "the two menus look alike to the comparison"
seed=4 start_window --keys=entry.keys --record=clicked.keys
expect_shown menu1.png 640x480+0+0 "the first menu after a scripted entry"
# The pointer: a hand over "F8 Bank", the arrow over the board and over the gap after "F1 Next".
shape_changed() { s=$("$pointer_shape") && [[ $s != "$last_shape" ]]; }
shape_at() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$wid" $(cell_point "$@")
  wait_until shape_changed || true
  last_shape=$s
}
last_shape=
shape_at 2 30 80 50
arrow=$s
shape_at 59 49 80 50
hand=$s
shape_at 9 49 80 50
gap=$s
[[ $hand != "$arrow" && $gap == "$arrow" ]] && pass "a hand over a menu label ($hand), the arrow elsewhere ($arrow)" ||
  fail "the pointer: $arrow over the board, $hand over \"F8 Bank\", $gap over the gap"
click_cell 2 30 80 50 # on the board, off the menu bar: nothing
click_cell 72 49 80 50 # "F10 More"
expect_shown menu2.png 640x480+0+0 "a click on \"F10 More\" opens the second menu"
click_cell 70 49 80 50 # "F10 Quit game"
expect_shown farewell.png 640x480+0+0 "a click on \"F10 Quit game\" ends the game"
xdotool key space
wait_end
keys=$(grep -v '^#' clicked.keys | tr -d ' \n')
[[ $status == 0 && $keys == *'<Enter><F10><F10><Space>' ]] &&
  pass "the clicks reached the game as F10 twice" ||
  { fail "after the clicks: status $status, the game read '$keys'"; show_stderr; }

# --- the window remembers its size, position and fullscreen -----------------------------
rm -rf "$XDG_CONFIG_HOME"
conf=$XDG_CONFIG_HOME/brakvik/window.conf
# Starts the program with OPTIONS and no --scale.
start_plain() {
  "$brakvik" --video=window --new --seed=1 --data="$data" "$@" >stdout.txt 2>stderr.txt &
  pid=$!
  wait_window || { fail "no window appeared"; show_stderr; exit 1; }
}
# The window's WxH+X+Y in `geometry`; with a pattern, whether it matches.
geometry_is() {
  geometry=$(xdotool getwindowgeometry "$wid" |
    sed -n 's/ *Position: \([-0-9]*\),\([-0-9]*\).*/+\1+\2/p; s/ *Geometry: //p' | tac | tr -d '\n')
  # shellcheck disable=SC2053
  [[ -z ${1-} || $geometry == $1 ]]
}
# Seen from a hostile settings file: a window of a sensible size on the screen.
sensible_geometry() {
  geometry_is || return 1
  local w=${geometry%%x*} h=${geometry#*x}
  h=${h%%+*}
  [[ $geometry =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] && ((w >= 320 && w <= 1280 && h >= 240 && h <= 1024))
}
close_window() { "$closer" "$wid"; wait_end; }
start_plain
# Moved, then resized: the picture drawn again at the new size says the program has taken
# both before the window closes.
xdotool windowmove --sync "$wid" 100 50
xdotool windowsize --sync "$wid" 800 600
expect_shown page1.png 800x600+0+0 "the first help page at 800x600" >/dev/null
close_window
grep -qx 'width=800' "$conf" 2>/dev/null && pass "closing the window writes $conf" ||
  { fail "no size in $conf (status $status)"; show_stderr; }
start_plain
wait_until geometry_is 800x600+100+50 && pass "the window comes back at 800x600+100+50" ||
  fail "the window came back as $geometry"
xdotool key F11
wait_size 1280x1024 || true
close_window
grep -qx 'fullscreen=1' "$conf" && grep -qx 'width=800' "$conf" &&
  pass "fullscreen is remembered with the size out of it" || { fail "after F11:"; cat "$conf"; }
start_plain --scale=1
wait_until geometry_is '640x480+*' && pass "--scale overrides the remembered size" ||
  fail "with --scale=1 the window is $geometry"
kill -TERM "$pid"
wait_end
printf 'width=99999999999\nheight=-5\nx=-40000\ny=junk\n\0\377=\nfullscreen=2\nwidth\n' >"$conf"
start_plain
wait_until sensible_geometry &&
  pass "a hostile settings file gives a window on the screen ($geometry)" ||
  fail "with a hostile settings file the window is $geometry"
kill -TERM "$pid"
wait_end

# --- fullscreen and back shows the whole picture, with and without a window manager -----
# The menu bar's blank last cell (column 79 of 80, row 49 of 50) is the bar's blue.
menu_bar_shown() {
  local g=$1 pw ph px py
  pw=${g%%x*} ph=${g#*x} ph=${ph%%+*} px=${g#*+} px=${px%%+*} py=${g##*+}
  local x=$((px + pw * 159 / 160)) y=$((py + ph * 99 / 100))
  [[ $(convert shot.png -crop "1x1+$x+$y" +repage -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:) =~ ^([0-9]+)\ ([0-9]+)\ ([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] < 60 && BASH_REMATCH[3] > 130))
}
# F11 twice at the first menu; after each, the window's whole picture with its menu bar.
fullscreen_twice() {
  local how=$1 windowed=$2
  seed=4 start_window --keys=entry.keys
  wait_size "$windowed" || fail "$how: the window is $size, not $windowed"
  expect_shown menu1.png "$(picture_geometry)" "$how: the first menu" >/dev/null
  for step in "fullscreen:1280x1024" "back:$windowed"; do
    xdotool key F11
    wait_size "${step#*:}" || fail "$how, ${step%%:*}: the window is $size, not ${step#*:}"
    expect_shown menu1.png "$(picture_geometry)" "$how, ${step%%:*}: the whole picture at $size"
    menu_bar_shown "$(picture_geometry)" && pass "$how, ${step%%:*}: the menu bar at the bottom" ||
      fail "$how, ${step%%:*}: no menu bar at the bottom"
  done
  kill -TERM "$pid"
  wait_end
}
fullscreen_twice "no window manager" 640x480
if command -v matchbox-window-manager >/dev/null; then
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  wm=$!
  # This window manager gives every window the whole screen.
  fullscreen_twice "a window manager" 1280x1024
  kill "$wm"
  wait "$wm" 2>/dev/null || true
else
  fail "matchbox-window-manager is missing (scripts/install-deps)"
fi

if ((failures > 0)); then
  echo "window test: $failures failure(s)"
  exit 1
fi
echo "window test: all passed"
