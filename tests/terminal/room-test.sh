#!/usr/bin/env bash
# A room played from a real terminal (tmux): a room server on a free loopback port, a
# headless host (Ann, who ends her throws with F1 at once), and Bo joining from the terminal.
# The terminal's title says whose turn it is; Bo's F1 ends his throw, Ann's turn passes and
# Bo's comes round again (a watcher shows the seats' keys in the room's log).
# Usage: room-test.sh BRAKVIK BUILD_DIR
set -u
brakvik=$1 build=$2
# Every copy shows every throw's dice and walk as they happen, so a round takes a while.
wait_seconds=150
source "$(dirname "$0")/tmux-lib.sh"
source "$(dirname "$0")/../shell/lib/room-host.bash"
trap 't kill-server 2>/dev/null; kill $server_pid $host_pid $watcher 2>/dev/null; rm -rf "$work"' EXIT

title() { t display-message -p -t game '#{pane_title}'; }

start_room_server || fail "no room server"
start_host || fail "no host"

open_terminal
t send-keys -t game "'$brakvik' --video=terminal --data='$build' --join=$code@127.0.0.1:$port --name=Bo; echo status=\$?" Enter
wait_for "F1 Next"
echo "ok: Bo joined room $code from the terminal and the game started"

# A watcher of the room prints its log: which seat's keys came in which order.
start_watcher "$wait_seconds"
# F1 in Bo's turn passes the throw's messages and ends it at the menu; Ann (seat 0, the
# headless host) plays her turn, then Bo's (seat 1) comes round again.
n=$((wait_seconds * 2))
until [[ $(seats) =~ 1+0+1 ]]; do
  ((n-- > 0)) || fail "Bo's turn did not pass to Ann and back; seats in the log: $(seats)"
  title | grep -qF "room $code: your turn" && t send-keys -t game F1
  sleep 0.5
done
kill "$watcher" 2>/dev/null
echo "ok: Bo's F1 ended his throw, Ann played hers, and Bo played again"
t send-keys -t game C-c
wait_for "status=130"
echo "room test: all passed"
