#!/usr/bin/env bash
# The room server's other faces on its one port: the web folder over HTTP (content types,
# HEAD, and every way out of the folder refused: "..", percent tricks, links, a FIFO, names
# with a dot first), a web build's folder served by the build's own list and nothing else, a
# large file sent to many at once in little memory and past the bound on files at once a 503,
# methods and oversized headers refused, the room's WebSocket refused to another site's page,
# and TLS with a certificate the test makes: https and a room over wss. Needs curl, openssl
# and python3; skipped (77) without them.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
peers=$source_dir/tests/shell/lib/raw_peers.py
source "$(dirname "$0")/../lib/test-lib.sh"
need curl openssl python3

start_server() { # LOG ARGS...
  local log=$1
  shift
  "$server" --bind=127.0.0.1 --port=0 "$@" 2>"$log" &
  server_pid=$!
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
mkdir -p "$work/web/.git" "$work/web/sub/.cache"
for f in .env .git/config sub/.hidden.js sub/.cache/a.js; do echo secret >"$work/web/$f"; done
start_server "$work/web.log" --state-dir="$work/state1" --web="$work/web" \
  --allow-origin=https://play.example.org
web_pid=$server_pid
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
404|-|$url/.env
404|-|$url/.git/config
404|-|$url/sub/.hidden.js
404|-|$url/sub/.cache/a.js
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

# The room's WebSocket: for no browser, the server's own pages and the allowed ones; another
# site's page, or this one by another name or port, is refused.
# status | Origin (- for none)
while IFS='|' read -r status origin; do
  if [ "$origin" = - ]; then
    got=$(timeout "$wait_seconds" python3 "$peers" upgrade "$port")
  else
    got=$(timeout "$wait_seconds" python3 "$peers" upgrade "$port" "$origin")
  fi
  [ "$got" = "$status" ] || fail "upgrade with Origin $origin -> $got (want $status)"
done <<EOF2
101|-
101|http://127.0.0.1:$port
101|https://play.example.org
403|http://evil.example
403|http://localhost:$port
403|http://127.0.0.1:$((port == 65535 ? 1 : port + 1))
403|https://127.0.0.1:$port
403|null
EOF2
grep -q 'refused a room.s WebSocket from a page of http://evil.example' "$work/web.log" ||
  fail "a refused page was not logged: $(cat "$work/web.log")"

# A large file to many at once: each is sent a piece at a time, so the server's memory stays
# far below one copy for each.
head -c $((50 << 20)) /dev/urandom >"$work/web/big.data"
for i in $(seq 60); do
  timeout $((wait_seconds * 3)) curl -s -o /dev/null -w '%{http_code} %{size_download}\n' \
    "$url/big.data" >"$work/big.$i" &
done
wait_all_big() {
  local i
  for i in $(seq 60); do [ -s "$work/big.$i" ] || return 1; done
}
wait_until -t $((wait_seconds * 3)) wait_all_big || fail "60 downloads of a large file did not end"
[ "$(sort -u "$work"/big.* | tr '\n' ' ')" = "200 $((50 << 20)) " ] ||
  fail "a large file to 60 at once: $(sort "$work"/big.* | uniq -c)"
peak_kb=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$web_pid/status")
echo "the server's peak memory after 60 downloads of 50 MB at once: $((peak_kb / 1024)) MB"
((peak_kb < 200 * 1024)) || fail "the server's peak memory was $((peak_kb / 1024)) MB"

# Past the bound on files sent at once the answer is 503, to come back; once the peers that
# hold the turns are cut for reading nothing, the file is sent again.
start_server "$work/busy.log" --state-dir="$work/state3" --web="$work/web" \
  --max-web-responses=2 --write-timeout=2
busy=http://127.0.0.1:$port
python3 "$peers" fetch "$port" /big.data 2 >"$work/holders" 2>&1 &
track $!
wait_until has_line "$work/holders" '^200 200$' || fail "two slow GETs: $(cat "$work/holders")"
got=$(timeout "$wait_seconds" curl -s -D - -o /dev/null "$busy/index.html" | tr -d '\r')
grep -q '^HTTP/1.1 503 ' <<<"$got" && grep -qi '^retry-after: 1$' <<<"$got" ||
  fail "a third file at once: $got"
served_again() { [ "$(curl -s -o /dev/null -w '%{http_code}' "$busy/index.html")" = 200 ]; }
wait_until served_again || fail "no file once the slow peers were cut"
wait_until has_line "$work/holders" '^closed 2,' || fail "the slow GETs: $(cat "$work/holders")"

# A web build's folder: exactly the files its service worker lists (the build's own list,
# written here by the build's own script), the worker and the page; nothing else there.
mkdir -p "$work/site"
echo '<p>page</p>' >"$work/site/index.html"
echo 'let page = 1;' >"$work/site/page.js"
echo 'not the build' >"$work/site/notes.txt"
echo secret >"$work/site/.env"
cmake -DSITE="$work/site" -DFILES=index.html,page.js \
  -DTEMPLATE="$source_dir/src/frontends/browser/sw.js.in" \
  -P "$source_dir/cmake/web_worker.cmake" >/dev/null || fail "the build's worker script"
start_server "$work/site.log" --state-dir="$work/state4" --web="$work/site"
grep -q "serving the web build's 3 files" "$work/site.log" || fail "the list: $(cat "$work/site.log")"
while IFS='|' read -r status path; do
  got=$(timeout "$wait_seconds" curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port$path")
  [ "$got" = "$status" ] || fail "$path in a web build -> $got (want $status)"
done <<EOF2
200|/
200|/index.html
200|/page.js?v=2
200|/sw.js
404|/notes.txt
404|/.env
EOF2
# A worker of the build's whose list cannot be read: the server says so rather than guess.
sed -i 's/"page.js": /page.js: /' "$work/site/sw.js"
timeout "$wait_seconds" "$server" --bind=127.0.0.1 --port=0 --state-dir="$work/state5" \
  --web="$work/site" 2>"$work/broken.log" && fail "a broken list was served"
grep -q 'its sw.js is the web build.s, but a line of its list is not a file.s' "$work/broken.log" ||
  fail "a broken list: $(cat "$work/broken.log")"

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
