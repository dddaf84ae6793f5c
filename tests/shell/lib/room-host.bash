# A room to join from a front end, for the terminal's and the window's room tests, sourced:
# a brakvik-server on a free loopback port, a headless host (Ann, who ends her throws with F1
# at once and starts the game once a second seat is filled), and a watcher printing the
# room's log. Uses the caller's $brakvik, $build and $work; each start returns 1, having said
# why, when what it starts does not come up. The caller kills $server_pid, $host_pid and
# $watcher at exit.
server_pid= host_pid= watcher=

# start_room_server: sets $port.
start_room_server() {
  "$build/brakvik-server" --bind=127.0.0.1 --port=0 --state-dir="$work/srv" \
    2>"$work/server.log" &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log")
    [[ -n $port ]] && return 0
    sleep 0.05
  done
  echo "the server never listened: $(cat "$work/server.log")"
  return 1
}

# start_host: sets $code.
start_host() {
  python3 -c "print('<F1>' * 300)" >"$work/ann.keys"
  "$brakvik" --video=headless --data="$build" --host="127.0.0.1:$port" --name=Ann \
    --start-with=2 --keys="$work/ann.keys" >/dev/null 2>"$work/host.err" &
  host_pid=$!
  code=
  for _ in $(seq 100); do
    code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/host.err")
    [[ -n $code ]] && return 0
    sleep 0.05
  done
  echo "the host never said the room's code: $(cat "$work/host.err")"
  return 1
}

# start_watcher SECONDS: a watcher of the room for that long; seats prints the seat of every
# key in its log, in order ("1011...").
start_watcher() {
  "$build/room_probe" "$port" hello=watch "watch=$code" sleep=$(($1 * 1000)) \
    >"$work/watch.txt" 2>&1 &
  watcher=$!
}
seats() { sed -n 's/^LogKey seq=[0-9]* seat=\([0-9]\).*/\1/p' "$work/watch.txt" | tr -d '\n'; }
