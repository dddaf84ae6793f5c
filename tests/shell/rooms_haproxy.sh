#!/usr/bin/env bash
# Rooms behind haproxy on 127.0.0.1: two brakvik-servers with their own code prefixes and state
# folders, creates spread by round robin and joins routed by the code's first character. Each
# room lives on one server only; a whole game through the balancer ends the same in every copy,
# and so does one whose server is killed mid-game and started again on its port and folder.
# Skipped (77) without haproxy.
#   rooms_haproxy.sh BRAKVIK BUILD_DIR (brakvik-server and room_probe are looked for in BUILD_DIR)
set -u
brakvik=$1 build=$2
server_bin=$build/brakvik-server
probe_bin=$build/room_probe
haproxy_bin=$(command -v haproxy || echo /usr/sbin/haproxy)
[[ -x $haproxy_bin ]] || { echo "haproxy is not installed: skipped"; exit 77; }
source "$(dirname "$0")/../lib/test-lib.sh"
# Long enough for any game these scripts play, short enough to end a hang.
game_timeout=${ROOM_GAME_TIMEOUT:-300}

# The two servers: their names, code prefixes (distinct characters of the code alphabet),
# state folders $work/NAME and ports.
names=(east west)
declare -A prefix=([east]=K [west]=7) port server_pid starts

# start_server NAME [PORT]: NAME's server on 127.0.0.1 (a free port unless PORT), on its own
# folder and prefix; its log is $work/NAME.N.log for its Nth start. Behind a balancer every
# client has the balancer's address, so the joins a minute from one address are raised.
start_server() {
  local name=$1 log
  starts[$name]=$((${starts[$name]:-0} + 1))
  log=$work/$name.${starts[$name]}.log
  "$server_bin" --bind=127.0.0.1 --port="${2:-0}" --state-dir="$work/$name" \
    --code-prefix="${prefix[$name]}" --joins-per-minute=600 2>"$log" &
  server_pid[$name]=$!
  track $!
  wait_listening "$log" "${server_pid[$name]}" || die "server $name never listened: $(cat "$log")"
  port[$name]=$listen_port
}
# The log of NAME's latest start.
server_log() { echo "$work/$1.${starts[$1]}.log"; }

kill_server() { stop_process "${server_pid[$1]}"; }

# The balancer's configuration: one frontend; a create (no code) goes to either server, a
# join or a watch (/room?code=CODE) to the server whose prefix begins CODE.
write_config() {
  local n
  {
    cat <<EOF
global
    log stderr format raw local0 info

defaults
    mode http
    log global
    # Each request's line names its backend and is written at the upgrade, not when the
    # WebSocket ends: the test reads where the joins went.
    option httplog
    option logasap
    timeout connect 5s
    timeout client 30s
    timeout server 30s
    timeout http-request 10s
    timeout tunnel 1h

frontend rooms
    bind 127.0.0.1:$hx_port
EOF
    for n in "${names[@]}"; do
      echo "    use_backend room_$n if { url_param(code) -m beg ${prefix[$n]} }"
    done
    cat <<EOF
    default_backend any

backend any
    balance roundrobin
    retries 2
    option redispatch 1
EOF
    for n in "${names[@]}"; do
      echo "    server $n 127.0.0.1:${port[$n]} check inter 1s fall 2 rise 1"
    done
    for n in "${names[@]}"; do
      printf '\nbackend room_%s\n    server %s 127.0.0.1:%s\n' "$n" "$n" "${port[$n]}"
    done
  } >"$work/haproxy.cfg"
}

# Starts haproxy in the foreground (a child of this script) on a free port: $hx_port. A port
# taken between the pick and the bind is picked again, a few times.
start_haproxy() {
  local try
  for try in 1 2 3 4 5; do
    hx_port=$(free_port)
    write_config
    "$haproxy_bin" -c -q -f "$work/haproxy.cfg" >"$work/haproxy.check" 2>&1 ||
      die "haproxy refused the configuration: $(cat "$work/haproxy.check")"
    "$haproxy_bin" -db -f "$work/haproxy.cfg" >"$work/haproxy.$try.log" 2>&1 &
    hx_pid=$!
    hx_log=$work/haproxy.$try.log
    track $!
    wait_until haproxy_answers
    (exec 3<>"/dev/tcp/127.0.0.1/$hx_port") 2>/dev/null && return 0
    stop_process "$hx_pid"
  done
  die "haproxy never listened: $(cat "$work/haproxy.$try.log")"
}
# haproxy takes connections on its port, or has ended (its port was taken): no more waiting.
haproxy_answers() {
  kill -0 "$hx_pid" 2>/dev/null || return 0
  (exec 3<>"/dev/tcp/127.0.0.1/$hx_port") 2>/dev/null
}

# server_of CODE: the name of the server whose prefix begins CODE (empty for none).
server_of() {
  local n
  for n in "${names[@]}"; do
    [[ ${1:0:1} == "${prefix[$n]}" ]] && echo "$n"
  done
}

# create: a room made through the balancer by a test client that leaves at once; its code in
# $code.
create() {
  code=$(timeout "$wait_seconds" "$probe_bin" "$hx_port" hello=create create=Ann wait=Welcome close 2>&1 |
    sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p')
  [[ $code =~ ^[ACDEFHJKMNPRTUWXY34679]{6}$ ]] || { fail "no room made through haproxy"; code=; }
}

# one_home CODE: the room's file is in its own server's rooms/ and in no other's.
one_home() {
  local n home
  home=$(server_of "$1")
  [[ -n $home ]] || { fail "room $1 begins with no server's prefix"; return; }
  for n in "${names[@]}"; do
    if [[ $n == "$home" ]]; then
      [[ -f $work/$n/rooms/$1.room ]] || fail "room $1 is not in $n's folder"
    else
      [[ ! -e $work/$n/rooms/$1.room ]] || fail "room $1 is in $n's folder too"
    fi
  done
}

source "$(dirname "$0")/lib/room-game.bash"

# wait_log BYTES: until the room's file on its server has grown to BYTES (it grows with every
# key).
log_reached() { (($(stat -c %s "$1" 2>/dev/null || echo 0) >= $2)); }
wait_log() {
  wait_until log_reached "$work/$(server_of "$code")/rooms/$code.room" "$1" ||
    fail "$game: the room's log never reached $1 bytes"
}

# One game through the balancer: a host (Ann) with a computer, a client holding two hot-seat
# seats (Bo, Cy) and a third client (Di); started by the host once the five seats are filled.
play_room() {
  mkdir "$work/$game"
  client host --host="127.0.0.1:$hx_port" --name=Ann --computers=1 --start-with=5
  room_code host
  # Bo and Cy take the seats after Ann's, then Di.
  client pair --join="$code@127.0.0.1:$hx_port" --name=Bo --name=Cy
  wait_until joined "$(server_log "$(server_of "$code")")" 1 ||
    die "$game: the pair never joined room $code"
  client third --join="$code@127.0.0.1:$hx_port" --name=Di
}

for n in "${names[@]}"; do start_server "$n"; done
start_haproxy

# 1. Creates by round robin: both servers get rooms, and each room is only on the server its
# code names.
codes=()
for _ in 1 2 3 4; do
  create
  [[ -n $code ]] && codes+=("$code")
done
for c in "${codes[@]}"; do one_home "$c"; done
for n in "${names[@]}"; do
  compgen -G "$work/$n/rooms/*.room" >/dev/null || fail "round robin made no room on $n"
done

# 2. A code no server makes reaches a server all the same, which refuses it.
nobody=$(printf '%s' ACDEFHJKMNPRTUWXY34679 | tr -d "${prefix[*]// /}" | cut -c1)
timeout "$wait_seconds" "$brakvik" --video=headless --data="$build" --join="${nobody}AAAAA@127.0.0.1:$hx_port" \
  --name=Ed --state-dir="$work/nobody/" >/dev/null 2>"$work/nobody.err"
s=$?
((s == 1)) && grep -q 'no room with that code' "$work/nobody.err" ||
  fail "a code of no server's prefix: status $s: $(cat "$work/nobody.err")"

# 3. A whole game through the balancer: every copy the same, a watcher's too.
game=g1
play_room
finish host pair third
one_home "$code"
same host pair third
timeout "$game_timeout" "$brakvik" --video=headless --data="$build" --watch="$code@127.0.0.1:$hx_port" \
  --dump-state="$work/$game/watch.json" >/dev/null 2>"$work/$game/watch.err" ||
  fail "the watcher through haproxy failed: $(tail -n 3 "$work/$game/watch.err")"
same host watch
# The joins and the watch named the room in their URL and went to its server's backend.
home=$(server_of "$code")
routed=$(grep -c " room_$home/$home .*\"GET /room?code=$code HTTP" "$hx_log")
((routed >= 3)) || fail "$routed requests of room $code went to room_$home; haproxy saw: $(grep -c GET "$hx_log")"

# 4. The room's server killed mid-game: while it is away creates go to the other server and
# the clients' tries get 503 from the balancer; it comes back on its port and folder, and the
# clients rejoin it through the balancer.
game=g2
play_room
home=$(server_of "$code")
wait_log 1500
kill_server "$home"
for _ in 1 2; do
  create
  [[ -z $code || $(server_of "$code") != "$home" ]] || fail "room $code made on the server that is away"
done
code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/$game/host.err" | head -1)
# Away long enough that the clients' tries meet the balancer's 503, which they must outlast.
wait_until has_line "$hx_log" " 503 .*\"GET /room?code=$code HTTP" ||
  fail "no 503 for room $code while its server was away"
start_server "$home" "${port[$home]}"
finish host pair third
same host pair third
one_home "$code"
grep -q "rejoin" "$(server_log "$home")" || fail "no rejoin in the restarted server's log"
kill -0 "$hx_pid" 2>/dev/null || fail "haproxy stopped"

((failures == 0)) || { echo "haproxy's log:"; tail -n 40 "$work"/haproxy.*.log; }
end_test
