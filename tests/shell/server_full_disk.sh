#!/usr/bin/env bash
# A room server whose state folder is on a small file system the test fills, on 127.0.0.1:
# a lobby change, a join, the start and keys that cannot be written are refused to their
# sender and shown to nobody; then the server is killed and started again: every key any
# client received is in the room, in its place, and every seat token a client got takes its
# seat. The file system is a tmpfs of its own, which needs root: elsewhere the test is skipped.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source "$(dirname "$0")/../lib/test-lib.sh"

disk=$work/disk
mkdir -p "$disk"
if ! mount -t tmpfs -o size=256k,mode=0700 brakvik-test "$disk" 2>"$work/mount.err"; then
  echo "SKIP: cannot mount a tmpfs here: $(cat "$work/mount.err")"
  exit 77
fi
at_exit "umount -l '$disk'"

wait_line() {
  wait_until has_line "$1" "$2" && return 0
  echo "no line '$2' in $1 after ${wait_seconds}s:"; cat "$1"
  return 1
}
fill() { dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1; sync; }
unfill() { rm -f "$disk/filler"; }

start_server() {
  : >"$work/server.log"
  "$server" --bind=127.0.0.1 --port=0 --state-dir="$disk/state" --keys-per-second=10000 \
    --joins-per-minute=600 2>>"$work/server.log" &
  server_pid=$!
  track "$server_pid"
  wait_listening "$work/server.log" "$server_pid" ||
    die "the server did not listen: $(cat "$work/server.log")"
  port=$listen_port
}
# probe NAME STEP...: a client, its lines in $work/NAME; in the background with &.
probe() {
  local name=$1
  shift
  timeout "$((wait_seconds * 3))" "$probe" "$port" "$@" >"$work/$name" 2>&1
}
# `count` times STEP, as arguments.
times() {
  local i
  for ((i = 0; i < $1; i++)); do echo "$2"; done
}
on_failure() { echo "--- the server's log:"; tail -n 20 "$work/server.log"; df -k "$disk"; }
refused='^Close code=other reason=the server cannot keep this room.s changes now$'
limits=limits=2000000,-1000000

# lobby_changes NAME: the host's lobby changes, a connection's rate of them at a time, until
# one is refused (the room file's last page may take a few more on a full disk).
lobby_changes() {
  local round
  for round in 1 2 3 4 5 6; do
    probe "$1" hello=join rejoin="$code:0=$ann" wait=Welcome $(times 40 "$limits") \
      wait=LobbyState,40 close
    grep -q "$refused" "$work/$1" && return 0
  done
  return 1
}

start_server
probe host hello=create create=Ann wait=Welcome
code=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/host")
ann=$(sed -n 's/^Welcome .* yours=0=\([0-9a-f]*\) .*/\1/p' "$work/host")
[[ -n $code && -n $ann ]] || die "no room: $(cat "$work/host")"
probe watcher hello=watch watch="$code" wait=Welcome waitfile="$work/done" &
track $!

# The lobby: with the disk full, the host's changes are written until one does not fit; that
# one is refused, and the change after it (a join, larger) too.
fill
# shellcheck disable=SC2046
lobby_changes lobby || fail "a lobby change on a full disk: $(tail -3 "$work/lobby")"
probe bob hello=join join="$code":Bob waitend
grep -q "$refused" "$work/bob" || fail "a join on a full disk: $(cat "$work/bob")"
grep -q 'Bob' "$work/watcher" && fail "a join not written was shown"

# Room again: Bob joins. Full again: the start is refused (after the host's changes).
unfill
probe bob hello=join join="$code":Bob wait=Welcome
bob=$(sed -n 's/^Welcome .* yours=1=\([0-9a-f]*\) .*/\1/p' "$work/bob")
[[ -n $bob ]] || die "Bob did not join: $(cat "$work/bob")"
fill
# shellcheck disable=SC2046
lobby_changes lobby2 || fail "a lobby change on a full disk: $(tail -3 "$work/lobby2")"
probe start hello=join rejoin="$code:0=$ann" wait=Welcome start waitend
grep -q "$refused" "$work/start" || fail "a start on a full disk: $(cat "$work/start")"
grep -q 'started=1' "$work/watcher" && fail "a start not written was shown"

# Room for the start; full again for the play: both players type until their keys are refused.
unfill
probe start hello=join rejoin="$code:0=$ann" wait=Welcome start 'wait=LobbyState,2'
grep -q 'LobbyState .*started=1' "$work/start" || fail "no start: $(cat "$work/start")"
fill
probe play-ann hello=join rejoin="$code:0=$ann" wait=Welcome keys=0,a,1000 waitend &
track $!
probe play-bob hello=join rejoin="$code:1=$bob" wait=Welcome keys=1,b,1000 waitend &
track $!
wait_line "$work/play-ann" '^ended: ' && wait_line "$work/play-bob" '^ended: ' || fail "the play did not end"
for who in play-ann play-bob; do
  grep -q '^Close code=other reason=the server cannot keep keys now$' "$work/$who" ||
    fail "keys on a full disk ($who): $(tail -3 "$work/$who")"
done
grep -q 'key from .* dropped' "$work/server.log" || fail "no dropped key was logged"
touch "$work/done"

# Killed, with room on the disk again, and started again: every key any client got is there.
stop_process "$server_pid"
unfill
start_server
probe back-ann hello=join rejoin="$code:0=$ann" wait=Welcome
probe back-bob hello=join rejoin="$code:1=$bob" wait=Welcome
for who in back-ann back-bob; do
  grep -q "^Welcome code=$code .*started=1" "$work/$who" || fail "a seat token refused: $(cat "$work/$who")"
done
entries=$(sed -n 's/^Welcome .* entries=\([0-9]*\) .*/\1/p' "$work/back-ann")
probe log hello=watch watch="$code" wait=Welcome "wait=LogKey,$entries"
cat "$work/watcher" "$work/play-ann" "$work/play-bob" | grep '^LogKey' | sort -u >"$work/received"
grep '^LogKey' "$work/log" | sort -u >"$work/kept"
received=$(wc -l <"$work/received")
((received > 0)) || fail "no key was received"
missing=$(comm -23 "$work/received" "$work/kept" | wc -l)
[ "$missing" = 0 ] || fail "$missing of $received keys received are not in the room: $(comm -23 "$work/received" "$work/kept" | head -3)"
grep -q 'cut [0-9]* bytes' "$work/server.log" && fail "the load cut records: $(cat "$work/server.log")"
echo "keys received and kept: $received; entries after the restart: $entries"

end_test
