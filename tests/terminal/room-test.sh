#!/usr/bin/env bash
# A room played from a real terminal (tmux): a room server on a free loopback port, a
# headless host (Ann, who ends her throws with F1 at once), and Bo joining from the terminal.
# The terminal's title says whose turn it is; Bo's F1 ends his throw, Ann's turn passes and
# Bo's comes round again (a watcher shows the seats' keys in the room's log).
# Usage: room-test.sh BRAKVIK BUILD_DIR
set -u
brakvik=$1 build=$2
source "$(dirname "$0")/tmux-lib.sh"
source "$(dirname "$0")/../shell/lib/room-host.bash"
# Every copy shows every throw's dice and walk as they happen, so a round takes a while.
round_seconds=$((wait_seconds * 5 / 2))

title() { t display-message -p -t game '#{pane_title}'; }

start_room_server || die "no room server"
start_host || die "no host"

open_terminal
t send-keys -t game "'$brakvik' --video=terminal --data='$build' --join=$code@127.0.0.1:$port --name=Bo; echo status=\$?" Enter
wait_for "F1 Next"
echo "ok: Bo joined room $code from the terminal and the game started"

# A watcher of the room prints its log: which seat's keys came in which order.
start_watcher "$round_seconds"
# F1 in Bo's turn passes the throw's messages and ends it at the menu; Ann (seat 0, the
# headless host) plays her turn, then Bo's (seat 1) comes round again. Bo's F1 goes in
# whenever the title says it is his turn and the program waits for a key.
round_played() {
  [[ $(seats) =~ 1+0+1 ]] && return 0
  if title | grep -qF "room $code: your turn" && game_waits; then press F1; fi
  return 1
}
wait_until -t "$round_seconds" round_played ||
  die "Bo's turn did not pass to Ann and back in ${round_seconds}s; seats in the log: $(seats)"
stop_process "$watcher"
echo "ok: Bo's F1 ended his throw, Ann played hers, and Bo played again"
t send-keys -t game C-c
wait_for "status=130"
echo "room test: all passed"
