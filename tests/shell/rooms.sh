#!/usr/bin/env bash
# Rooms through real processes on 127.0.0.1: a brakvik-server on a free port and headless
# clients playing scripted seats. Every copy of a room must end in the same state as every
# other, as a watcher replaying the room's log, and as the plain replay of one copy's
# recording; a client killed mid-game and the server killed mid-game must change nothing.
#   rooms.sh BRAKVIK BUILD_DIR (brakvik-server is looked for in BUILD_DIR)
set -u
brakvik=$1 build=$2
server_bin=$build/brakvik-server
source "$(dirname "$0")/../lib/test-lib.sh"
server_pid=
# Long enough for any game these scripts play, short enough to end a hang.
game_timeout=${ROOM_GAME_TIMEOUT:-300}

# server NAME [PORT [OPTIONS...]]: starts the server on 127.0.0.1 (a free port unless PORT),
# sets $port and $server_log; its state folder is $work/srv unless OPTIONS name another.
server() {
  local state=(--state-dir="$work/srv")
  [[ " ${*:3}" == *" --state-dir="* ]] && state=()
  server_log=$work/$1.log
  "$server_bin" --bind=127.0.0.1 --port="${2:-0}" "${state[@]}" "${@:3}" 2>"$server_log" &
  server_pid=$!
  track $server_pid
  wait_listening "$server_log" "$server_pid" || die "the server never listened: $(cat "$server_log")"
  port=$listen_port
}
stop_server() { stop_process "$server_pid"; }

source "$(dirname "$0")/lib/room-game.bash"

# log_bytes: the size of the room's file on the server (it grows with every key).
log_bytes() { stat -c %s "$work/srv/rooms/$code.room" 2>/dev/null || echo 0; }
log_reached() { (($(log_bytes) >= $1)); }
wait_log() { wait_until log_reached "$1" || fail "the room's log never reached $1 bytes"; }


# One game: a host (Ann) with a computer, a client holding two hot-seat seats (Bo, Cy) and
# a third client (Di); started by the host once the five seats are filled.
play_room() {
  client host --host="127.0.0.1:$port" --name=Ann --computers=1 --start-with=5 \
    --record="$work/$game/host.rec"
  room_code host
  # Bo and Cy take the seats after Ann's, then Di.
  client pair --join="$code@127.0.0.1:$port" --name=Bo --name=Cy
  wait_until joined "$server_log" 1 || die "$game: the pair never joined: $(cat "$server_log")"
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
timeout "$game_timeout" "$brakvik" --video=headless --data="$build" --watch="$code@127.0.0.1:$port" \
  --dump-state="$work/$game/watch.json" >/dev/null 2>"$work/$game/watch.err" ||
  fail "the watcher failed"
same host watch
timeout "$game_timeout" "$brakvik" --video=headless --data="$build" --keys="$work/$game/host.rec" \
  --dump-state="$work/$game/replay.json" >/dev/null 2>"$work/$game/replay.err"
same host replay
grep -q "room $code finished" "$work/first.log" || fail "the server never heard the game end"
stop_server

# 2. The third client killed mid-game comes back with its seat's token; later the server is
# killed and started again on its port: its rooms come back and the clients rejoin.
game=g2
mkdir "$work/$game"
server second
play_room
wait_log 1500
# The client itself, not the timeout that watches it; it comes back once the server has seen
# its connection go.
gone() { grep -q "left room $code$" "$server_log"; }
{ pkill -9 -P "${client_pid[third]}"; wait "${client_pid[third]}"; } 2>/dev/null
wait_until gone || fail "the server never saw the third client go"
client third --join="$code@127.0.0.1:$port" --name=Di
wait_log 2200
stop_server
server restarted "$port"
finish host pair third
same host pair third
grep -q "rejoin" "$work/second.log" "$work/restarted.log" || fail "no rejoin in the server's log"

# 3. Copies out of step: three seated copies (probes, each holding a seat until the host's
# script hands the three seats to computers as the game begins) claim another state at the
# second throw, so the players' copies are the odd ones out; the server has them build their
# games again from the log, and they end as they would have.
stop_server
game=g3
mkdir "$work/$game"
# A finished room is kept for 3 s here.
server third 0 --keep-finished=0.05
python3 -c "print('<Computer2><Computer3><Computer4>' + '<F1>' * 4000)" >"$work/hand-three.keys"
client_keys=$work/hand-three.keys client host --host="127.0.0.1:$port" --name=Ann --start-with=5
room_code host
probes=()
for w in 1 2 3; do
  # The Pong after the hash: the server has judged the hash by then, while the probe holds
  # its seat (the game, and the hand-over, start only once the fifth seat is taken).
  timeout 120 "$build/room_probe" "$port" hello=join "join=$code:P$w" wait=Welcome hash=2,12345 \
    ping=1 wait=Pong sleep=100000 >"$work/$game/probe$w.out" 2>&1 &
  probes+=($!)
  track $!
done
hashed() { (($(cat "$work/$game"/probe*.out 2>/dev/null | grep -c '^Pong') == 3)); }
wait_until hashed || fail "the three seated probes' hashes were not all taken"
client other --join="$code@127.0.0.1:$port" --name=Bo
finish host other
same host other
# The host's copy plays from the first throw and is judged at the second; the other copy is
# too unless it began its game behind the host's keys (a loaded machine), as a copy catching
# up on the log sends no hashes. Neither copy is rebuilt twice, and no probe.
rebuilt=$(grep -c "rebuild:" "$work/third.log")
{ ((rebuilt >= 1 && rebuilt <= 2)) && grep -q "rebuild: .*(connection 1) .* at throw 2$" "$work/third.log"; } ||
  fail "the server did not rebuild the host's copy alone or with the other: $(grep -v 'hello from' "$work/third.log" | head -20)"
grep -q "built again from the log" "$work/$game/host.err" || fail "the host's copy was not built again"
wait_until test ! -e "$work/srv/rooms/$code.room" ||
  fail "the finished room was kept past --keep-finished"
stop_process "${probes[@]}"

# 4. Over TLS (wss://), the server's certificate made here and trusted through SSL_CERT_FILE.
if command -v openssl >/dev/null; then
  stop_server
  game=g4
  mkdir "$work/$game"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" \
    2>/dev/null || fail "openssl could not make a certificate"
  server tls 0 --state-dir="$work/srv-tls" --tls-cert="$work/cert.pem" --tls-key="$work/key.pem"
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
stop_server
game=g5
mkdir "$work/$game"
server fifth
python3 -c "print('<F1>' * 12 + '<Computer3>' + '<F1>' * 4000)" >"$work/hand-over.keys"
client_keys=$work/hand-over.keys client host --host="127.0.0.1:$port" --name=Ann --start-with=3
room_code host
client pair --join="$code@127.0.0.1:$port" --name=Bo --name=Cy --record="$work/$game/pair.rec"
finish host pair
same host pair
grep -q "<Computer3>" "$work/$game/pair.rec" || fail "the recording holds no hand-over"
timeout "$game_timeout" "$brakvik" --video=headless --data="$build" --keys="$work/$game/pair.rec" \
  --dump-state="$work/$game/replay.json" >/dev/null 2>"$work/$game/replay.err" ||
  fail "the replay of the recording did not end the game: $(tail -n 3 "$work/$game/replay.err")"
same host replay

end_test
