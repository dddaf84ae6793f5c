#!/usr/bin/env bash
# Peers that stop reading cannot hold the room server: 51 spectators that read nothing, on a
# server with no connection to spare, are cut once a write to them waits past the write
# timeout, and a new client then gets in while the players who read go on; with a long write
# timeout, spectators ended by the server (a bad frame) whose Close cannot be written are
# closed all the same. Needs python3 (the spectators are made by hand); skipped (77) without.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
peers="$(dirname "$0")/lib/raw_peers.py"
source "$(dirname "$0")/../lib/test-lib.sh"
need python3

start_server() { # LOG ARGS...: sets port
  local log=$1
  shift
  "$server" --bind=127.0.0.1 --port=0 --keys-per-second=10000 --joins-per-minute=100000 "$@" \
    2>"$log" &
  track $!
  wait_listening "$log" $! || die "the server did not start: $(cat "$log")"
  port=$listen_port
}

# room NAME: a room whose host types $keys keys and then reads on until $work/done. A spectator
# that reads nothing, with buffers as small as it can make them, has more log waiting than the
# sockets between them hold (some 50 KB), so the server's writes to it stick.
keys=20000
room() {
  timeout $((wait_seconds * 5)) "$probe" "$port" hello=create create=Ann,Bo wait=Welcome \
    limits=2000000,-1000000 start wait=LobbyState,3 keys=0,'<Enter>',"$keys" wait=LogKey,"$keys" \
    waitfile="$work/done" key=0,a wait=LogKey,$((keys + 1)) >"$work/$1" 2>&1 &
  track $!
}
# The code of room NAME once all its keys are in.
room_code() {
  wait_until has_line "$work/$1" "^LogKey seq=$((keys - 1)) " ||
    die "room $1 never had its keys: $(tail -3 "$work/$1")"
  code=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/$1")
}

# A watcher gets in (its Welcome), or is refused.
watcher_gets_in() {
  timeout "$wait_seconds" "$probe" "$port" hello=watch watch="$1" wait=Welcome \
    >"$work/late" 2>&1
}

# The write timeout: three rooms of 17 spectators each and their hosts fill the server.
start_server "$work/a.log" --state-dir="$work/a" --max-connections=54 --write-timeout=2
codes=()
for r in 1 2 3; do room "host$r"; done
for r in 1 2 3; do
  room_code "host$r"
  codes+=("$code")
done
for r in 1 2 3; do
  python3 "$peers" stall "$port" "${codes[r - 1]}" 17 >"$work/stall$r" 2>&1 &
  track $!
done
for r in 1 2 3; do
  wait_until has_line "$work/stall$r" '^closed 17,' ||
    fail "room $r's spectators were not closed: $(cat "$work/stall$r")"
done
grep -c 'limit: write timeout' "$work/a.log" | grep -qx 51 ||
  fail "not every cut was logged: $(grep -c 'limit: write timeout' "$work/a.log")"
wait_until watcher_gets_in "${codes[0]}" || fail "no room for a new client: $(cat "$work/late")"
touch "$work/done"
for r in 1 2 3; do
  wait_until has_line "$work/host$r" "^LogKey seq=$keys seat=0 key=a$" ||
    fail "host $r, who reads, lost the room: $(tail -3 "$work/host$r")"
done
grep -h '^closed' "$work"/stall? | sed 's/^/write timeout 2 s: /'

# Spectators the server ends, with a write timeout that never comes: their Close waits behind
# writes that never finish, and they are closed in a bounded time all the same.
rm -f "$work/done"
start_server "$work/b.log" --state-dir="$work/b" --write-timeout=3600
room hostb
room_code hostb
python3 "$peers" stall "$port" "$code" 3 --then-malformed >"$work/stallb" 2>&1 &
track $!
wait_until has_line "$work/stallb" '^closed 3,' ||
  fail "ended spectators were not closed: $(cat "$work/stallb")"
grep -q 'ended and not gone .*closed at once' "$work/b.log" ||
  fail "no word of the ended connections closed: $(cat "$work/b.log")"
grep -h '^closed' "$work/stallb" | sed 's/^/ended, their Close unwritten: /'
end_test
