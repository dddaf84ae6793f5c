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
trap 'kill $server_pid $host_pid $watcher 2>/dev/null; cleanup' EXIT
fail() { echo "FAIL: $*"; [[ -s bo.err ]] && tail -n 5 bo.err | sed 's/^/  stderr: /'; exit 1; }
# Every copy shows every throw's dice and walk as they happen, so a round takes a while.
wait_seconds=150

start_room_server || fail "no room server"
start_host || fail "no host"

"$brakvik" --video=window --data="$build" --join="$code@127.0.0.1:$port" --name=Bo 2>bo.err &
pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --pid "$pid" --name Brakvik 2>/dev/null | head -1)
  [[ -n $wid ]] && break
  sleep 0.1
done
[[ -n $wid ]] || fail "no window"
title() { xprop -id "$wid" _NET_WM_NAME 2>/dev/null; }

start_watcher "$wait_seconds"
n=$((wait_seconds * 2))
until [[ $(seats) =~ 1+0+1 ]]; do
  ((n-- > 0)) || fail "Bo's turn did not pass to Ann and back; seats in the log: $(seats); $(title)"
  title | grep -qF "room $code: your turn" && xdotool windowfocus --sync "$wid" key F1 2>/dev/null
  sleep 0.5
done
echo "ok: the title said Bo's turn; his F1 ended his throw, Ann played hers, and Bo played again"
kill "$pid"
wait "$pid" 2>/dev/null
echo "room test: all passed"
