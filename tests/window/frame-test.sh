#!/usr/bin/env bash
# The window and its frame on a screen whose height is a multiple of 480, under a window
# manager that draws a title bar and places windows where they ask (x11_test_wm): the whole
# frame lies on the screen and the menu bar shows at the bottom of a grab of the screen, when
# the window first opens, when maximised, on opening again after that, after a window kept
# from an earlier version without room for the frame; and the window has its own icon.
# Usage: frame-test.sh WxH BRAKVIK DATA_DIR X11_TEST_WM X11_CLOSE_WINDOW
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

if [[ ${1-} == --inside ]]; then x_screen=$2; else x_screen=${1-}; fi
x_tools="xdotool xprop xwininfo convert import"
source "$(dirname "$0")/xvfb-lib.sh"

screen_w=${1%x*} screen_h=${1#*x}
brakvik=$(realpath "$2")
data=$(realpath "$3")
test_wm=$(realpath "$4")
closer=$(realpath "$5")
cd "$work"

pass() { echo "ok: $*"; }

"$test_wm" >wm.txt 2>&1 &
track $!
wait_until has_line wm.txt ready || { cat wm.txt; die "the window manager did not start"; }

# The game at its first menu, whose bar is the bottom row of the picture.
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter>' >entry.keys
conf=$XDG_CONFIG_HOME/brakvik/window.conf

start() {
  "$brakvik" --video=window --new --seed=4 --data="$data" --keys=entry.keys >stdout.txt 2>stderr.txt &
  pid=$!
  wait_window || { fail "no window appeared"; cat stderr.txt; exit 1; }
}

# Closes the window and waits for the program to end.
stop() {
  "$closer" "$wid"
  wait_end
  [[ $status == 0 ]] || fail "the program ended with status $status"
}

# Sets x y w h (the window's inside on the screen) and the frame's left right top bottom.
measure() {
  local info extents
  info=$(xwininfo -id "$wid")
  x=$(sed -n 's/ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/ *Width: *//p' <<<"$info")
  h=$(sed -n 's/ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
}

frame_inside() {
  measure
  ((x - left >= 0 && y - top >= 0 && x + w + right <= screen_w && y + h + bottom <= screen_h))
}

# The menu bar's blank last cell (column 80, last row) is the bar's blue, on the screen.
menu_bar_shown() {
  local ph pw px py
  ph=$((h < w * 3 / 4 ? h : w * 3 / 4))
  pw=$((ph * 4 / 3))
  px=$((x + (w - pw) / 2)) py=$((y + (h - ph) / 2))
  import -window root shot.png
  [[ $(convert shot.png -crop "1x1+$((px + pw * 159 / 160))+$((py + ph * 99 / 100))" +repage \
    -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null) =~ ^([0-9]+)\ ([0-9]+)\ ([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] < 60 && BASH_REMATCH[3] > 130))
}

# Waits for the frame to be inside the screen and the menu bar to show; `when` says which
# opening this is.
framed() { frame_inside && menu_bar_shown; }
check() {
  local when=$1
  wait_until framed || true
  local where="${w}x${h}+${x}+${y} in a frame of $left,$right,$top,$bottom"
  if frame_inside; then pass "$when: the frame is on the $x_screen screen ($where)"; else
    fail "$when: the frame leaves the $x_screen screen ($where)"; fi
  if menu_bar_shown; then pass "$when: the menu bar shows"; else
    fail "$when: no menu bar at the bottom"; cp shot.png "$OLDPWD/frame-test-$x_screen.png" || true; fi
}

start
check "first opening"
[[ $(xprop -id "$wid" _NET_WM_ICON | head -c 200) == *"Icon (64 x 64)"* ]] &&
  pass "the window has its own 64x64 icon" || fail "no icon of its own on the window"
# Maximised once the window manager says so and the window has its new size.
measure
before="${w}x${h}"
maximised() { xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED && measure && [[ ${w}x${h} != "$before" ]]; }
"$test_wm" --maximize "$wid"
wait_until maximised || true
check "maximised"
stop
grep -q '^height=' "$conf" || fail "no size remembered in $conf"

start
check "opened again after maximising"
first="${w}x${h}+${x}+${y}"
stop
start
check "opened once more"
[[ "${w}x${h}+${x}+${y}" == "$first" ]] && pass "it opens where it closed ($first)" ||
  fail "it opened at ${w}x${h}+${x}+${y}, having closed at $first"
stop

# A window kept with no room for its frame: the whole screen from its corner.
printf 'width=%s\nheight=%s\nx=0\ny=0\n' "$screen_w" "$screen_h" >"$conf"
start
check "a remembered window as large as the screen"
stop

if ((failures > 0)); then
  echo "frame test at $x_screen: $failures failure(s)"
  exit 1
fi
echo "frame test at $x_screen: all passed"
