#!/usr/bin/env bash
# The room server's other faces on its one port: the web folder over HTTP (content types,
# HEAD, and every way out of the folder refused: "..", percent tricks, links, a FIFO), methods
# and oversized headers refused, and TLS with a certificate the test makes: https and a room
# over wss. Needs curl and openssl; skipped (77) without them.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source "$(dirname "$0")/../lib/test-lib.sh"
need curl openssl

start_server() { # LOG ARGS...
  local log=$1
  shift
  "$server" --bind=127.0.0.1 --port=0 "$@" 2>"$log" &
  track $!
  wait_listening "$log" $! || die "the server did not start: $(cat "$log")"
  port=$listen_port
}

mkdir -p "$work/web/sub"
echo '<p>hello</p>' >"$work/web/index.html"
echo 'let x = 1;' >"$work/web/sub/app.js"
echo 'secret' >"$work/secret.txt"
ln -s "$work/secret.txt" "$work/web/out.txt"
ln -s sub/app.js "$work/web/in.js"
mkfifo "$work/web/pipe.txt"
start_server "$work/web.log" --state-dir="$work/state1" --web="$work/web"
url=http://127.0.0.1:$port

# status | content type (or -) | curl arguments
while IFS='|' read -r status type args; do
  # shellcheck disable=SC2086
  got=$(timeout "$wait_seconds" curl -s --path-as-is -o "$work/body" -w '%{http_code} %{content_type}' $args)
  want="$status $type"
  [ "$type" = - ] && want="$status"
  [ "$type" = - ] && got=${got%% *}
  [ "$got" = "$want" ] || fail "curl $args -> '$got' (want '$want')"
done <<EOF2
200|text/html; charset=utf-8|$url/
200|text/javascript|$url/sub/app.js
200|text/javascript|$url/in.js?v=3
404|-|$url/out.txt
404|-|$url/pipe.txt
404|-|$url/sub
404|-|$url/missing.html
400|-|$url/../secret.txt
400|-|$url/sub/../../secret.txt
400|-|$url/%2e%2e/secret.txt
400|-|$url/sub%2fapp.js
405|-|-X POST $url/
405|-|-X DELETE $url/index.html
EOF2
timeout "$wait_seconds" curl -s -o "$work/body" "$url/" && grep -q hello "$work/body" || fail "index.html body"
head=$(timeout "$wait_seconds" curl -s -I "$url/")
grep -qi '^content-length: 13' <<<"$head" || fail "HEAD: $head"
# A header past 8 KB gets no page.
big=$(head -c 9000 /dev/zero | tr '\0' a)
got=$(timeout "$wait_seconds" curl -s -o /dev/null -w '%{http_code}' -H "X-Big: $big" "$url/")
[ "$got" != 200 ] || fail "a 9 KB header was served"

# TLS: https and a room over wss, verified against the test's own certificate.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext subjectAltName=IP:127.0.0.1,DNS:localhost \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || fail "openssl req"
start_server "$work/tls.log" --state-dir="$work/state2" --tls-cert="$work/cert.pem" \
  --tls-key="$work/key.pem"
got=$(timeout "$wait_seconds" curl -s --cacert "$work/cert.pem" -o /dev/null -w '%{http_code}' \
  "https://127.0.0.1:$port/")
[ "$got" = 404 ] || fail "https without a web folder -> $got (want 404)"
got=$(timeout "$wait_seconds" curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/")
[ "$got" = 000 ] || fail "plain http on the TLS port -> $got"
SSL_CERT_FILE=$work/cert.pem timeout "$wait_seconds" "$probe" --tls "$port" hello=create create=Ann \
  wait=Welcome >"$work/wss" 2>&1
grep -q '^Welcome code=' "$work/wss" || fail "no room over wss: $(cat "$work/wss")"
timeout "$wait_seconds" "$probe" --tls "$port" hello=create create=Ann wait=Welcome >"$work/unverified" 2>&1
grep -q '^ended: no secure connection' "$work/unverified" ||
  fail "an unknown certificate was taken: $(cat "$work/unverified")"
end_test
