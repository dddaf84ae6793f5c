#!/usr/bin/env bash
# A room played from a real terminal (tmux): a room server on a free loopback port, a
# headless host (Ann, who ends her throws with F1 at once), and Bo joining from the terminal.
# The terminal's title says whose turn it is; Bo's F1 ends his throw, Ann's turn passes and
# Bo's comes round again (his loan has grown by the interest of a new turn).
# Usage: room-test.sh BRAKVIK BUILD_DIR
set -u
brakvik=$1 build=$2
# Every copy shows every throw's dice and walk as they happen, so a round takes a while.
wait_seconds=150
source "$(dirname "$0")/tmux-lib.sh"
server_pid= host_pid= watcher=
trap 't kill-server 2>/dev/null; kill $server_pid $host_pid $watcher 2>/dev/null; rm -rf "$work"' EXIT

title() { t display-message -p -t game '#{pane_title}'; }
wait_title() {
  local n=$((wait_seconds * 10))
  while ((n-- > 0)); do
    title | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for the title to say: $1 (it says: $(title))"
}

"$build/brakvik-server" --bind=127.0.0.1 --port=0 --state-dir="$work/srv" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log")
  [[ -n $port ]] && break
  sleep 0.05
done
[[ -n $port ]] || fail "the server never listened"
python3 -c "print('<F1>' * 300)" >"$work/ann.keys"
"$brakvik" --video=headless --data="$build" --host="127.0.0.1:$port" --name=Ann --start-with=2 \
  --keys="$work/ann.keys" >/dev/null 2>"$work/host.err" &
host_pid=$!
for _ in $(seq 100); do
  code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/host.err")
  [[ -n $code ]] && break
  sleep 0.05
done
[[ -n $code ]] || fail "the host never said the room's code: $(cat "$work/host.err")"

open_terminal
t send-keys -t game "'$brakvik' --video=terminal --data='$build' --join=$code@127.0.0.1:$port --name=Bo; echo status=\$?" Enter
wait_for "F1 Next"
echo "ok: Bo joined room $code from the terminal and the game started"

# A watcher of the room prints its log: which seat's keys came in which order.
"$build/room_probe" "$port" hello=watch "watch=$code" sleep=$((wait_seconds * 1000)) \
  >"$work/watch.txt" 2>&1 &
watcher=$!
seats() { sed -n 's/^LogKey seq=[0-9]* seat=\([0-9]\).*/\1/p' "$work/watch.txt" | tr -d '\n'; }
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
