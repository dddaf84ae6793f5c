#!/usr/bin/env bash
# The room server behind haproxy as its manual page shows it: the WebSocket upgrade passes
# through, a page served through the proxy may open it (the proxy passes the Host on) and
# another site's may not, and a room made through the proxy is joined directly and typed in
# from both sides. Skipped (77) without haproxy or python3 (which picks the proxy's free
# port and asks for the upgrades).
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source "$(dirname "$0")/../lib/test-lib.sh"
need haproxy python3

"$server" --bind=127.0.0.1 --port=0 --state-dir="$work/state" 2>"$work/server.log" &
server_pid=$!
track $server_pid
wait_listening "$work/server.log" $server_pid ||
  die "the server did not start: $(cat "$work/server.log")"
port=$listen_port

# haproxy cannot be told port 0 and say which it took: a port the system just gave out.
proxy_port=$(free_port)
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
track $!
# The proxy passes a request on to the server, whose answer to / is 404.
proxied() { [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$proxy_port/" 2>/dev/null)" = 404 ]; }
wait_until proxied || die "haproxy passed nothing on: $(cat "$work/haproxy.log")"

# Origin | status of the upgrade through the proxy
while IFS='|' read -r origin status; do
  got=$(timeout "$wait_seconds" python3 "$(dirname "$0")/lib/raw_peers.py" upgrade "$proxy_port" \
    "$origin")
  [ "$got" = "$status" ] || fail "upgrade through the proxy from $origin -> $got (want $status)"
done <<EOF2
http://127.0.0.1:$proxy_port|101
http://evil.example|403
EOF2

timeout "$wait_seconds" "$probe" "$proxy_port" hello=create create=Ann wait=Welcome wait=LobbyState,2 \
  limits=2000000,-1000000 start waitfile="$work/go" key=0,a wait=LogKey,2 >"$work/host" 2>&1 &
track $!
wait_until has_line "$work/host" '^Welcome'
code=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/host")
[ -n "$code" ] || die "no room through the proxy: $(cat "$work/host" "$work/haproxy.log")"
timeout "$wait_seconds" "$probe" "$port" hello=join join="$code":Bob wait=Welcome \
  wait=LobbyState,3 key=1,b wait=LogKey,2 >"$work/guest" 2>&1 &
guest=$!
track "$guest"
wait_until has_line "$work/guest" 'started=1'
touch "$work/go"
wait "$guest"
wait_until has_line "$work/host" '^ended' 
for who in host guest; do
  [ "$(grep -c '^LogKey' "$work/$who")" = 2 ] || fail "$who through the proxy: $(cat "$work/$who")"
done
end_test
