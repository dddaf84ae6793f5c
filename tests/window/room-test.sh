#!/usr/bin/env bash
# A room played from the real window (a virtual X server): a room server on a free loopback
# port, a headless host (Ann, who ends her throws with F1 at once), and Bo joining in the
# window. The window's title says whose turn it is; Bo's F1 ends his throw, Ann plays hers and
# Bo's turn comes round again (a watcher shows the seats' keys in the room's log).
# Usage: room-test.sh BRAKVIK BUILD_DIR
# Exit status 77 (skipped) when Xvfb is not installed.
set -uo pipefail

x_tools="xdotool xprop"
source "$(dirname "$0")/xvfb-lib.sh"

brakvik=$(realpath "$1")
build=$(realpath "$2")
source "$(dirname "$0")/../shell/lib/room-host.bash"
cd "$work"
on_failure() { [[ -s bo.err ]] && tail -n 5 bo.err | sed 's/^/  stderr: /'; }
# Every copy shows every throw's dice and walk as they happen, so a round takes a while.
round_seconds=$((wait_seconds * 5 / 2))

start_room_server || die "no room server"
start_host || die "no host"

"$brakvik" --video=window --data="$build" --join="$code@127.0.0.1:$port" --name=Bo 2>bo.err &
pid=$!
named_window() { wid=$(xdotool search --pid "$pid" --name Brakvik 2>/dev/null | head -1) && [[ -n $wid ]]; }
wait_until named_window || die "no window"
title() { xprop -id "$wid" _NET_WM_NAME 2>/dev/null; }

start_watcher "$round_seconds"
# Bo's F1 goes in when the title says it is his turn, at most every half second.
last_f1=0
round_played() {
  [[ $(seats) =~ 1+0+1 ]] && return 0
  if (($(test_now_ms) - last_f1 >= 500)) && title | grep -qF "room $code: your turn"; then
    xdotool windowfocus --sync "$wid" key F1 2>/dev/null || true
    last_f1=$(test_now_ms)
  fi
  return 1
}
wait_until -t "$round_seconds" round_played ||
  die "Bo's turn did not pass to Ann and back in ${round_seconds}s; seats in the log: $(seats); $(title)"
echo "ok: the title said Bo's turn; his F1 ended his throw, Ann played hers, and Bo played again"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "room test: all passed"
