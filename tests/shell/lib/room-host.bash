# A room to join from a front end, for the terminal's and the window's room tests, sourced:
# a brakvik-server on a free loopback port, a headless host (Ann, who ends her throws with F1
# at once and starts the game once a second seat is filled), and a watcher printing the
# room's log. Uses the caller's $brakvik and $build, and tests/lib/test-lib.sh, which stops
# all three on the way out; each start returns 1, having said why, when what it starts does
# not come up.
server_pid= host_pid= watcher=

# start_room_server: sets $port.
start_room_server() {
  "$build/brakvik-server" --bind=127.0.0.1 --port=0 --state-dir="$work/srv" \
    2>"$work/server.log" &
  server_pid=$!
  track $server_pid
  if ! wait_listening "$work/server.log" $server_pid; then
    echo "the server never listened: $(cat "$work/server.log")"
    return 1
  fi
  port=$listen_port
}

# start_host: sets $code.
host_said_code() {
  code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/host.err")
  [[ -n $code ]]
}
start_host() {
  python3 -c "print('<F1>' * 300)" >"$work/ann.keys"
  "$brakvik" --video=headless --data="$build" --host="127.0.0.1:$port" --name=Ann \
    --start-with=2 --keys="$work/ann.keys" >/dev/null 2>"$work/host.err" &
  host_pid=$!
  track $host_pid
  code=
  wait_until host_said_code && return 0
  echo "the host never said the room's code: $(cat "$work/host.err")"
  return 1
}

# start_watcher SECONDS: a watcher of the room for that long; seats prints the seat of every
# key in its log, in order ("1011...").
start_watcher() {
  "$build/room_probe" "$port" hello=watch "watch=$code" sleep=$(($1 * 1000)) \
    >"$work/watch.txt" 2>&1 &
  watcher=$!
  track $watcher
}
seats() { sed -n 's/^LogKey seq=[0-9]* seat=\([0-9]\).*/\1/p' "$work/watch.txt" | tr -d '\n'; }
