#!/usr/bin/env bash
# Rooms through real processes on 127.0.0.1: a brakvik-server on a free port and headless
# clients playing scripted seats. Every copy of a room must end in the same state as every
# other, as a watcher replaying the room's log, and as the plain replay of one copy's
# recording; a client killed mid-game and the server killed mid-game must change nothing.
#   rooms.sh BRAKVIK BUILD_DIR (brakvik-server is looked for in BUILD_DIR)
set -u
brakvik=$1 build=$2
server_bin=$build/brakvik-server
work=$(mktemp -d)
server_pid=
trap 'stop_all 2>/dev/null; [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
# Long enough for any game these scripts play, short enough to end a hang.
game_timeout=${ROOM_GAME_TIMEOUT:-300}

stop_all() {
  [[ -n $server_pid ]] && kill -9 "$server_pid" 2>/dev/null
  pkill -9 -f -- "--state-dir=$work/" 2>/dev/null
  wait 2>/dev/null
}

# server NAME [PORT [OPTIONS...]]: starts the server on 127.0.0.1 (a free port unless PORT),
# sets $port.
server() {
  local log=$work/$1.log
  "$server_bin" --bind=127.0.0.1 --port="${2:-0}" --state-dir="$work/srv" "${@:3}" 2>"$log" &
  server_pid=$!
  for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
    [[ -n $port ]] && return 0
    sleep 0.05
  done
  bad "the server never listened: $(cat "$log")"
  exit 1
}

source "$(dirname "$0")/lib/room-game.bash"

# log_bytes: the size of the room's file on the server (it grows with every key).
log_bytes() { stat -c %s "$work/srv/rooms/$code.room" 2>/dev/null || echo 0; }
wait_log() {
  for _ in $(seq 600); do
    (($(log_bytes) >= $1)) && return 0
    sleep 0.05
  done
  bad "the room's log never reached $1 bytes"
}


# One game: a host (Ann) with a computer, a client holding two hot-seat seats (Bo, Cy) and
# a third client (Di); started by the host once the five seats are filled.
play_room() {
  client host --host="127.0.0.1:$port" --name=Ann --computers=1 --start-with=5 \
    --record="$work/$game/host.rec"
  room_code host
  client pair --join="$code@127.0.0.1:$port" --name=Bo --name=Cy
  sleep 0.2
  client third --join="$code@127.0.0.1:$port" --name=Di
}

# 1. A whole game: every copy the same; a watcher replaying the log and a plain replay of
# the host's recording end the same too.
game=g1
mkdir "$work/$game"
server first
play_room
finish host pair third
same host pair third
timeout 60 "$brakvik" --video=headless --data="$build" --watch="$code@127.0.0.1:$port" \
  --dump-state="$work/$game/watch.json" >/dev/null 2>"$work/$game/watch.err" ||
  bad "the watcher failed"
same host watch
timeout 60 "$brakvik" --video=headless --data="$build" --keys="$work/$game/host.rec" \
  --dump-state="$work/$game/replay.json" >/dev/null 2>"$work/$game/replay.err"
same host replay
grep -q "room $code finished" "$work/first.log" || bad "the server never heard the game end"
{ kill -9 "$server_pid"; wait "$server_pid"; } 2>/dev/null

# 2. The third client killed mid-game comes back with its seat's token; later the server is
# killed and started again on its port: its rooms come back and the clients rejoin.
game=g2
mkdir "$work/$game"
server second
play_room
wait_log 1500
# The client itself, not the timeout that watches it.
{ pkill -9 -P "${client_pid[third]}"; wait "${client_pid[third]}"; } 2>/dev/null
sleep 0.3
client third --join="$code@127.0.0.1:$port" --name=Di
wait_log 2200
{ kill -9 "$server_pid"; wait "$server_pid"; } 2>/dev/null
sleep 0.5
server restarted "$port"
finish host pair third
same host pair third
grep -q "rejoin" "$work/second.log" "$work/restarted.log" || bad "no rejoin in the server's log"

# 3. Copies out of step: three watchers claim another state at the second throw, so the two
# players' copies are the odd ones out; the server has them build their games again from the
# log, and they end as they would have.
{ kill -9 "$server_pid"; wait "$server_pid"; } 2>/dev/null
game=g3
mkdir "$work/$game"
# A finished room is kept for 3 s here.
server third 0 --keep-finished=0.05
client host --host="127.0.0.1:$port" --name=Ann --computers=1 --start-with=3
room_code host
for w in 1 2 3; do
  timeout 120 "$build/room_probe" "$port" hello=watch "watch=$code" wait=Welcome hash=2,12345 sleep=100000 \
    >"$work/$game/probe$w.out" 2>&1 &
  pids+=($!)
done
for _ in $(seq 200); do
  (($(cat "$work/$game"/probe*.out 2>/dev/null | grep -c '^Welcome') == 3)) && break
  sleep 0.05
done
client other --join="$code@127.0.0.1:$port" --name=Bo
finish host other
same host other
(($(grep -c "rebuild:" "$work/third.log") == 2)) || bad "the server did not rebuild both copies"
grep -q "built again from the log" "$work/$game/host.err" || bad "the host's copy was not built again"
for _ in $(seq 100); do
  [[ -e $work/srv/rooms/$code.room ]] || break
  sleep 0.1
done
[[ -e $work/srv/rooms/$code.room ]] && bad "the finished room was kept past --keep-finished"
kill "${pids[@]}" 2>/dev/null

# 4. Over TLS (wss://), the server's certificate made here and trusted through SSL_CERT_FILE.
if command -v openssl >/dev/null; then
  { kill -9 "$server_pid"; wait "$server_pid"; } 2>/dev/null
  game=g4
  mkdir "$work/$game"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" \
    2>/dev/null || bad "openssl could not make a certificate"
  "$server_bin" --bind=127.0.0.1 --port=0 --state-dir="$work/srv-tls" \
    --tls-cert="$work/cert.pem" --tls-key="$work/key.pem" 2>"$work/tls.log" &
  server_pid=$!
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/tls.log")
    [[ -n $port ]] && break
    sleep 0.05
  done
  export SSL_CERT_FILE=$work/cert.pem
  client host --host="wss://127.0.0.1:$port" --name=Ann --computers=1 --start-with=3
  room_code host
  client other --join="$code@wss://127.0.0.1:$port" --name=Bo
  finish host other
  same host other
  unset SSL_CERT_FILE
fi

# 5. The host's script hands Cy's seat to a computer mid-game; Bo and Cy's copy records.
# Every copy ends the same, and so does a plain replay of that recording, which meets the
# hand-over where the copy did and has the computer type for the seat from there.
{ kill -9 "$server_pid"; wait "$server_pid"; } 2>/dev/null
game=g5
mkdir "$work/$game"
server fifth
python3 -c "print('<F1>' * 12 + '<Computer3>' + '<F1>' * 4000)" >"$work/hand-over.keys"
client_keys=$work/hand-over.keys client host --host="127.0.0.1:$port" --name=Ann --start-with=3
room_code host
client pair --join="$code@127.0.0.1:$port" --name=Bo --name=Cy --record="$work/$game/pair.rec"
finish host pair
same host pair
grep -q "<Computer3>" "$work/$game/pair.rec" || bad "the recording holds no hand-over"
timeout 60 "$brakvik" --video=headless --data="$build" --keys="$work/$game/pair.rec" \
  --dump-state="$work/$game/replay.json" >/dev/null 2>"$work/$game/replay.err" ||
  bad "the replay of the recording did not end the game: $(tail -n 3 "$work/$game/replay.err")"
same host replay

exit $fail
