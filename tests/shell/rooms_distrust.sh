#!/usr/bin/env bash
# What a client takes from a room's server, through real processes on 127.0.0.1: servers that
# break the rules (tests/net/hostile_server.cpp) are refused or given up with a message, and
# leave nothing in the client's state folder; a seat's token kept for one server is never
# sent to another; the folder an earlier client kept by the room's code alone becomes the
# server's that takes its seats back.
#   rooms_distrust.sh BRAKVIK BUILD_DIR
set -u
brakvik=$1 build=$2
source "$(dirname "$0")/../lib/test-lib.sh"
hostile_bin=$build/hostile_server
server_bin=$build/brakvik-server
# A silent server is given up after five connections of ten seconds each and the pauses
# between them: far more than one wait for an event, so three of them.
give_up_seconds=$((wait_seconds * 3))
python3 -c "print('<F1>' * 4000)" >"$work/f1.keys"

# hostile MODE: a hostile server of that mode in the background; sets $port, its frames go
# to $work/MODE.frames.
hostile_port() {
  port=$(sed -n 's/^hostile_server: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$1.srv")
  [[ -n $port ]]
}
hostile() {
  "$hostile_bin" --mode="$1" --log="$work/$1.frames" --lifetime=$((give_up_seconds * 2)) \
    2>"$work/$1.srv" &
  track $!
  wait_until hostile_port "$1" || die "the $1 server never listened: $(cat "$work/$1.srv")"
}

# client NAME ARGS...: a headless client with the state folder $work/NAME/, in the
# background; its pid in $client_pid, what it says in $work/NAME.err.
client() {
  local name=$1
  shift
  timeout "$give_up_seconds" "$brakvik" --video=headless --data="$build" --keys="$work/f1.keys" \
    --state-dir="$work/$name/" "$@" >/dev/null 2>>"$work/$name.err" &
  client_pid=$!
  track $!
}

# 1. Servers that break the rules, all at once: MODE, then what the client says (PORT: the
# server's). Each client ends with status 1, as one that cannot reach its server, and keeps
# nothing of the room.
declare -A said pids ports
said[wrong-code]="room ACDEFH: the server answered for room ACDEFJ, not the room asked for"
said[silent]="room ACDEFH: gave up on 127.0.0.1:PORT after 5 connections in a row broke the rules (the last: the room's log stopped coming"
said[gap]="room ACDEFH: gave up on 127.0.0.1:PORT after 5 connections in a row broke the rules (the last: entries of the room's log went missing)"
said[oversized]="room ACDEFH: gave up on 127.0.0.1:PORT after 5 connections in a row broke the rules (the last: the server sent a bad frame: frame over"
# A room never reached is given up after two tries, as a server that is not there.
said[mute]="room ACDEFH: no answer from 127.0.0.1:PORT for 20 s"
for mode in "${!said[@]}"; do
  hostile "$mode"
  ports[$mode]=$port
  client "$mode" --join="ACDEFH@127.0.0.1:$port" --name=Bo
  pids[$mode]=$client_pid
done
for mode in "${!said[@]}"; do
  wait "${pids[$mode]}"
  status=$?
  ((status == 1)) || fail "$mode: the client ended with status $status: $(cat "$work/$mode.err")"
  grep -qF "${said[$mode]//PORT/${ports[$mode]}}" "$work/$mode.err" ||
    fail "$mode: the client said: $(cat "$work/$mode.err")"
  leftovers=$(find "$work/$mode" -mindepth 1 2>/dev/null)
  [[ -z $leftovers ]] || fail "$mode: the client kept $leftovers"
done
# Given up on means no more tries: five connections, not one more.
(($(grep -c '^join ' "$work/gap.frames") == 5)) || fail "the gap server had $(grep -c '^join ' "$work/gap.frames") joins"

# 2. A room on a real server A: the host's seat's token kept for A alone.
"$server_bin" --bind=127.0.0.1 --port=0 --state-dir="$work/srv" 2>"$work/a.log" &
server_pid=$!
track $server_pid
wait_listening "$work/a.log" "$server_pid" || die "server A never listened: $(cat "$work/a.log")"
a_port=$listen_port
client ann --host="127.0.0.1:$a_port" --name=Ann --computers=1 --start-with=2
said_code() { code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/ann.err" | head -1); [[ -n $code ]]; }
wait_until said_code || die "no room code from the host: $(cat "$work/ann.err")"
a_folder=$work/ann/room-127.0.0.1-$a_port-$code
wait_until test -s "$a_folder/seats" || die "no seats kept for server A: $(ls "$work/ann")"
stop_process "$client_pid"
cp "$a_folder/seats" "$work/a-seats"
token=$(cut -d' ' -f2 "$work/a-seats")
[[ ${#token} == 32 ]] || die "no token in the seats kept: $(cat "$work/a-seats")"

# The same code at another server B, which notes every byte it is sent: the client asks for a
# seat by name there, and never hands it A's token.
hostile refuse
client ann --join="$code@127.0.0.1:$port" --name=Ann
wait "$client_pid"
status=$?
((status == 1)) || fail "B: the client ended with status $status: $(cat "$work/ann.err")"
grep -q "^join $code names=Ann, claims=$" "$work/refuse.frames" ||
  fail "B was not asked for a seat by name: $(cat "$work/refuse.frames")"
grep -qi "$token" "$work/refuse.frames" && fail "A's seat token was sent to B"
cmp -s "$a_folder/seats" "$work/a-seats" || fail "the seats kept for A changed"
[[ -z $(find "$work/ann" -maxdepth 1 -name "room-127.0.0.1-$port-*") ]] || fail "B's room was kept"

# 3. The folder as an earlier client kept it, by the code alone: taken back at A, it becomes
# A's, seats and game.
mv "$a_folder" "$work/ann/room-$code"
client ann --join="$code@127.0.0.1:$a_port" --name=Ann
moved() { [[ -s $a_folder/seats && -s $a_folder/seed && ! -e $work/ann/room-$code ]]; }
wait_until moved || fail "the code-only folder was not moved: $(ls "$work/ann")"
wait_until test -s "$a_folder/continue.sav" || fail "the room's game is not kept with the moved seats"
stop_process "$client_pid"
grep -q "rejoin .* in room $code, seats 0$" "$work/a.log" || fail "A saw no rejoin: $(cat "$work/a.log")"
cmp -s "$a_folder/seats" "$work/a-seats" || fail "the moved seats are not the ones kept"

end_test
