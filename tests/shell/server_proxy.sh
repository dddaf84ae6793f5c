#!/usr/bin/env bash
# The room server behind haproxy as its manual page shows it: the WebSocket upgrade passes
# through, and a room made through the proxy is joined directly and typed in from both sides.
# Skipped (77) without haproxy or python3 (which picks the proxy's free port).
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
command -v haproxy >/dev/null && command -v python3 >/dev/null || exit 77
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

"$server" --bind=127.0.0.1 --port=0 --state-dir="$work/state" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 150); do
  port=$(sed -n 's/^brakvik-server: listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start"; cat "$work/server.log"; exit 1; }

# haproxy cannot be told port 0 and say which it took: a port the system just gave out.
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/haproxy.cfg" <<EOF2
defaults
    mode http
    timeout connect 5s
    timeout client 30s
    timeout server 30s
    timeout tunnel 1h
frontend www
    bind 127.0.0.1:$proxy_port
    default_backend brakvik
backend brakvik
    server rooms 127.0.0.1:$port
EOF2
haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$proxy_port/" 2>/dev/null)" = 404 ] && break
  sleep 0.1
done

timeout 60 "$probe" "$proxy_port" hello=create create=Ann wait=Welcome wait=LobbyState,2 \
  limits=2000000,-1000000 start waitfile="$work/go" key=0,a wait=LogKey,2 >"$work/host" 2>&1 &
pids+=($!)
for _ in $(seq 150); do grep -q '^Welcome' "$work/host" && break; sleep 0.1; done
code=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/host")
[ -n "$code" ] || { say_fail "no room through the proxy: $(cat "$work/host" "$work/haproxy.log")"; exit 1; }
timeout 60 "$probe" "$port" hello=join join="$code":Bob wait=Welcome \
  wait=LobbyState,3 key=1,b wait=LogKey,2 >"$work/guest" 2>&1 &
guest=$!
pids+=("$guest")
for _ in $(seq 150); do grep -q 'started=1' "$work/guest" && break; sleep 0.1; done
touch "$work/go"
wait "$guest"
for _ in $(seq 150); do grep -q '^ended' "$work/host" && break; sleep 0.1; done
for who in host guest; do
  [ "$(grep -c '^LogKey' "$work/$who")" = 2 ] || say_fail "$who through the proxy: $(cat "$work/$who")"
done
exit $fail
