#!/usr/bin/env bash
# More rooms than the usual open-files limit of 1024, on 127.0.0.1: 1,100 rooms made through
# the server, then a restart under `prlimit --nofile=1024` loads every one, sets none aside,
# still accepts connections, makes new rooms and writes to 300 old ones (more than the room
# files it keeps open); with caps that cannot fit in that limit the server does not start
# and says with what numbers.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source "$(dirname "$0")/../lib/test-lib.sh"
need prlimit

rooms=1100
batch=20 # probes at once, well under the connections allowed from one address

# start_server LOG ARGS...: the server (ARGS may begin with prlimit's), sets port and server_pid.
start_server() {
  local log=$1
  shift
  : >"$log"
  "$@" --bind=127.0.0.1 --port=0 --state-dir="$work/state" --joins-per-minute=100000 \
    2>>"$log" &
  server_pid=$!
  track "$server_pid"
  wait_listening "$log" "$server_pid" || die "the server did not listen: $(cat "$log")"
  port=$listen_port
}

# Runs `room_probe PORT STEPS...` for each of N numbered outputs $work/out/PREFIX.I, a batch
# at a time; STEPS may name the room of the same number as @CODE and its host's token @TOKEN.
probe_all() {
  local prefix=$1 n=$2
  shift 2
  local i step steps pids=()
  for ((i = 0; i < n; i++)); do
    steps=()
    for step in "$@"; do
      if [[ $step == *@CODE* || $step == *@TOKEN* ]]; then
        step=${step//@CODE/${codes[i]}}
        step=${step//@TOKEN/${tokens[i]}}
      fi
      steps+=("$step")
    done
    timeout "$((wait_seconds * 2))" "$probe" "$port" "${steps[@]}" >"$work/out/$prefix.$i" 2>&1 &
    pids+=($!)
    if ((${#pids[@]} == batch)); then
      wait "${pids[@]}"
      pids=()
    fi
  done
  ((${#pids[@]} == 0)) || wait "${pids[@]}"
}

mkdir -p "$work/out"
start_server "$work/make.log" "$server"
probe_all made "$rooms" hello=create create=Ann wait=Welcome
codes=() tokens=()
for ((i = 0; i < rooms; i++)); do
  line=$(grep -m1 '^Welcome ' "$work/out/made.$i") || die "room $i was not made: $(cat "$work/out/made.$i")"
  codes+=("$(sed 's/^Welcome code=\([A-Z0-9]*\) .*/\1/' <<<"$line")")
  tokens+=("$(sed 's/^Welcome .* yours=0=\([0-9a-f]*\) .*/\1/' <<<"$line")")
done
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null
made=$(find "$work/state/rooms" -name '*.room' | wc -l)
[ "$made" = "$rooms" ] || die "$made room files for $rooms rooms"

# The caps of the defaults need more than 1024 descriptors: no start, and the numbers said.
prlimit --nofile=1024 -- "$server" --bind=127.0.0.1 --port=0 --state-dir="$work/state" \
  >"$work/refused.log" 2>&1
status=$?
[ "$status" = 1 ] || fail "a server whose caps do not fit the limit ended with $status"
grep -q 'the open-files limit is 1024 (at most 1024), and 10000 connections (--max-connections).* need [0-9]*: raise the limit (ulimit -n [0-9]*) or lower --max-connections to at most [0-9]*$' \
  "$work/refused.log" || fail "the refusal does not say its numbers: $(cat "$work/refused.log")"
ls "$work/state/rooms" | grep -q '\.bad' && fail "a server that did not start set rooms aside"

# Caps that fit: every room loads and none is set aside.
start_server "$work/server.log" prlimit --nofile=1024 -- "$server" --max-connections=500
grep -q "loaded $rooms rooms" "$work/server.log" || fail "not every room loaded: $(cat "$work/server.log")"
aside=$(find "$work/state/rooms" -name '*.bad*' | wc -l)
[ "$aside" = 0 ] || fail "$aside rooms set aside: $(grep 'set aside' "$work/server.log" | head -3)"

# It accepts connections and makes rooms, and each old room takes back its host and a change,
# its file opened again.
probe_all new 5 hello=create create=Bob wait=Welcome
for ((i = 0; i < 5; i++)); do
  grep -q '^Welcome ' "$work/out/new.$i" || fail "a new room after the restart: $(cat "$work/out/new.$i")"
done
probe_all back 300 hello=join rejoin=@CODE:0=@TOKEN wait=Welcome limits=2000000,-1000000 \
  'wait=LobbyState,2'
changed=$(grep -l 'LobbyState .*typed=1' "$work"/out/back.* | wc -l)
[ "$changed" = 300 ] || fail "$changed of 300 rooms took their host's change: $(cat "$work/out/back.0")"
grep -q 'Too many open files\|cannot accept' "$work/server.log" &&
  fail "out of descriptors: $(grep -m3 'Too many open files\|cannot accept' "$work/server.log")"

# Stopped and started again, the changes are there.
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null
start_server "$work/again.log" prlimit --nofile=1024 -- "$server" --max-connections=500
grep -q "loaded $((rooms + 5)) rooms" "$work/again.log" || fail "rooms after the second restart: $(cat "$work/again.log")"
probe_all kept 3 hello=join rejoin=@CODE:0=@TOKEN wait=Welcome
for ((i = 0; i < 3; i++)); do
  grep -q '^Welcome .*typed=1' "$work/out/kept.$i" || fail "room $i lost its change: $(cat "$work/out/kept.$i")"
done

end_test
