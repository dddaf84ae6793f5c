#!/usr/bin/env bash
# The room server with real clients on 127.0.0.1: a room made and joined, the host's limits
# and start, keys numbered and sent to every connection (a spectator too), a forged token
# refused, a malformed and an oversized frame ending only their own connection, the hash
# judge's rebuild, the limits on keys, joins and connections from one address, the rates of
# every other message, the log's budget for refusals, spectators with no say in the judge and
# their caps, good rejoins never limited, and a server killed with SIGKILL that comes back with
# its rooms and logs whole.
set -u
build=$2
server=$build/brakvik-server
probe=$build/room_probe
source "$(dirname "$0")/../lib/test-lib.sh"

# Waits until FILE has a line matching PATTERN.
wait_line() {
  wait_until has_line "$1" "$2" && return 0
  echo "no line '$2' in $1 after ${wait_seconds}s:"; cat "$1"
  return 1
}

# start_server STATE LOG ARGS...: sets port and server_pid.
start_server() {
  local state=$1 log=$2
  shift 2
  : >"$log"
  "$server" --bind=127.0.0.1 --port=0 --state-dir="$state" "$@" 2>>"$log" &
  server_pid=$!
  track "$server_pid"
  wait_listening "$log" "$server_pid" || die "the server did not listen: $(cat "$log")"
  port=$listen_port
}

# probe NAME STEP...: a client in the background, its lines in $work/NAME; one that waits for
# a step of the test's may live as long as the test.
probe_limit=$((wait_seconds * 5))
probe() {
  local name=$1
  shift
  timeout "$probe_limit" "$probe" "$port" "$@" >"$work/$name" 2>&1 &
  track $!
}

start_server "$work/state" "$work/server.log" --joins-per-minute=60
main_pid=$server_pid main_port=$port

# The host makes a room; a second player joins it and a spectator watches.
probe host hello=create create=Ann wait=Welcome wait=LobbyState,2 limits=2000000,-1000000 \
  start wait=LobbyState,4 waitfile="$work/go" key=0,a key=0,'<Enter>' wait=LogKey,4 \
  hash=1,5 waitfile="$work/done"
wait_line "$work/host" '^Welcome code=' || exit 1
code=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/host")
[[ $code =~ ^[ACDEFHJKMNPRTUWXY34679]{6}$ ]] || fail "room code '$code'"
host_token=$(sed -n 's/^Welcome .* yours=0=\([0-9a-f]*\) .*/\1/p' "$work/host")
seed=$(sed -n 's/^Welcome .* seed=\([0-9]*\) .*/\1/p' "$work/host")

probe guest hello=join join="$code":Bob wait=Welcome wait=LobbyState,3 waitfile="$work/go" \
  key=1,b waitfile="$work/go2" key=1,c wait=LogKey,4 hash=1,5 waitfile="$work/done"
wait_line "$work/host" 'LobbyState seats=Ann(person,held,host);Bob(person,held) .*started=1' ||
  fail "the host saw no start with Bob"
wait_line "$work/guest" 'LobbyState seats=Ann(person,held,host);Bob(person,held) .*started=1' ||
  fail "the guest saw no start"
probe watcher hello=watch watch="$code" wait=Welcome waitfile="$work/go" wait=LogKey,4 \
  hash=1,9 wait=Rebuild wait=LogKey,8 waitfile="$work/done"
wait_line "$work/watcher" '^Welcome ' || fail "no Welcome for the spectator"
touch "$work/go"

# Three keys, numbered 0..2 in one order that every connection sees.
for who in host guest watcher; do
  wait_line "$work/$who" '^LogKey seq=2 ' || fail "$who got no third key"
done
grep '^LogKey' "$work/host" >"$work/host.keys"
for who in guest watcher; do
  grep '^LogKey' "$work/$who" | cmp -s - "$work/host.keys" || fail "$who saw other keys"
done
[ "$(grep -c 'key=a$\|key=<Enter>$\|key=b$' "$work/host.keys")" = 3 ] ||
  fail "keys relayed: $(cat "$work/host.keys")"

# A forged token is refused; a bad frame and an oversized one end their own connection.
probe forger hello=join rejoin="$code":0=0123456789abcdef0123456789abcdef waitend
wait_line "$work/forger" '^Close code=bad_token ' || fail "forged token not refused"
probe bad hello=watch watch="$code" wait=Welcome raw=424B0205000100 waitend
wait_line "$work/bad" '^Close code=malformed ' || fail "a malformed frame not refused"
probe served hello=watch watch="$code" wait=Welcome raw=424B01110A0000000000000000000000 waitend
wait_line "$work/served" '^Close code=malformed reason=a message only a server sends$' ||
  fail "a server's message from a client was taken"
probe big hello=watch watch="$code" wait=Welcome junk=5000 waitend
wait_line "$work/big" '^ended: ' || fail "an oversized frame did not end its connection"
grep -q '^LogKey' "$work/big" || fail "the spectator got no log before its big frame"
wait_line "$work/server.log" 'malformed frame from 127.0.0.1.*over 4096' ||
  fail "the oversized frame was not logged"
touch "$work/go2"
for who in host guest watcher; do
  wait_line "$work/$who" '^LogKey seq=3 seat=1 key=c$' || fail "$who lost the room after bad frames"
done

# The spectator's copy differs from the two players': it is sent the whole log again.
wait_line "$work/watcher" '^Rebuild throw=1 entries=4$' || fail "no rebuild for the odd copy"
eight_keys() { [ "$(grep -c '^LogKey' "$work/watcher")" -ge 8 ]; }
wait_until eight_keys
sed -n '/^Rebuild/,$p' "$work/watcher" | grep '^LogKey' | cmp -s - <(grep '^LogKey' "$work/host") ||
  fail "the rebuild's log differs: $(cat "$work/watcher")"
grep -q '^Rebuild' "$work/host" "$work/guest" && fail "a rebuild for a copy of the majority"
touch "$work/done"

# Keys past the rate: the connection is closed as limited.
probe flood hello=create create=Zed,Yan wait=Welcome limits=2000000,-1000000 start \
  wait=LobbyState,3 keys=0,x,300 waitend
wait_line "$work/flood" '^Close code=limited ' || fail "a key flood was not limited"
wait_line "$work/server.log" 'limit: too many keys' || fail "the key limit was not logged"

# Every message has a rate. Past theirs a host's commands, pings (and pongs) and game-overs
# end the connection; hashes are dropped and the connection goes on. Meanwhile a room of its
# own still answers, and the log and the flooded room's file stay small.
log_before=$(stat -c %s "$work/server.log")
probe aside hello=create create=Oda wait=Welcome waitfile="$work/flooding" ping=77 wait=Pong
probe fhost hello=create create=Fay wait=Welcome flood=limits,20000 waitend
probe fping hello=watch watch="$code" wait=Welcome flood=ping,20000 waitend
probe fpong hello=watch watch="$code" wait=Welcome flood=pong,20000 waitend
probe fover hello=watch watch="$code" wait=Welcome flood=gameover,20000 waitend
probe fhash hello=watch watch="$code" wait=Welcome flood=hash,20000 ping=5 wait=Pong
touch "$work/flooding"
wait_line "$work/aside" '^Pong nonce=77$' || fail "another room's ping was not answered"
for f in "fhost:too many host commands" fping:"too many pings" fpong:"too many pings" \
  fover:"too many game-overs"; do
  wait_line "$work/${f%%:*}" "^Close code=limited reason=${f#*:}\$" || fail "${f%%:*} was not limited"
done
wait_line "$work/fhash" '^Pong nonce=5$' || fail "a hash flood ended its connection"
flooded=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/fhost")
room_size=$(stat -c %s "$work/state/rooms/$flooded.room")
((room_size < 65536)) || fail "20000 host commands made a room file of $room_size bytes"
log_growth=$(($(stat -c %s "$work/server.log") - log_before))
((log_growth < 16384)) || fail "the floods wrote $log_growth bytes of log"

# Spectators' hashes do not rebuild a player's copy: two players agree at a throw, three
# spectators claim another state; the spectators' copies are the ones sent the log again.
probe p1 hello=create create=Ivo wait=Welcome waitfile="$work/seated" limits=2000000,-1000000 \
  start wait=LobbyState,4 waitfile="$work/spied" hash=2,5 waitfile="$work/judged" ping=21 wait=Pong \
  waitfile="$work/done"
wait_line "$work/p1" '^Welcome code=' || exit 1
spied=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/p1")
probe p2 hello=join join="$spied":Jo wait=Welcome wait=LobbyState,3 waitfile="$work/spied" \
  hash=2,5 waitfile="$work/judged" ping=22 wait=Pong waitfile="$work/done"
wait_line "$work/p2" '^Welcome ' || fail "the second player was not welcome"
touch "$work/seated"
for w in 1 2 3; do
  probe "spy$w" hello=watch watch="$spied" wait=Welcome hash=2,9 wait=Rebuild waitfile="$work/judged"
done
spies_welcome() { (($(cat "$work"/spy? | grep -c '^Welcome') == 3)); }
wait_until spies_welcome || fail "the three spectators were not all welcome"
wait_line "$work/p2" 'started=1' || fail "the spied room did not start"
touch "$work/spied"
for w in 1 2 3; do
  wait_line "$work/spy$w" '^Rebuild throw=2 ' || fail "spectator $w's odd copy was not rebuilt"
done
touch "$work/judged"
# A Pong comes after any Rebuild sent for the player's hash.
wait_line "$work/p1" '^Pong nonce=21$' && wait_line "$work/p2" '^Pong nonce=22$' ||
  fail "a player got no Pong"
grep -q '^Rebuild' "$work/p1" "$work/p2" && fail "spectators' hashes rebuilt a player's copy"

# Spectators are capped per room and per address, on a server of its own.
start_server "$work/state-s" "$work/s.log" --max-spectators-per-room=2 \
  --max-spectators-per-address=3
probe sroom hello=create create=Kai wait=Welcome waitfile="$work/done-s"
wait_line "$work/sroom" '^Welcome code=' || exit 1
capped=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/sroom")
probe sother hello=create create=Lea wait=Welcome waitfile="$work/done-s"
wait_line "$work/sother" '^Welcome code=' || exit 1
other=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/sother")
for w in 1 2; do
  probe "sw$w" hello=watch watch="$capped" wait=Welcome waitfile="$work/done-s"
  wait_line "$work/sw$w" '^Welcome ' || fail "spectator $w of a room with room for two"
done
timeout "$wait_seconds" "$probe" "$port" hello=watch watch="$capped" waitend >"$work/sw3" 2>&1
grep -q '^Close code=limited reason=this room has as many spectators as it takes$' "$work/sw3" ||
  fail "a third spectator of one room: $(cat "$work/sw3")"
probe so1 hello=watch watch="$other" wait=Welcome waitfile="$work/done-s"
wait_line "$work/so1" '^Welcome ' || fail "a spectator of another room"
timeout "$wait_seconds" "$probe" "$port" hello=watch watch="$other" waitend >"$work/so2" 2>&1
grep -q '^Close code=limited reason=too many spectators from your address$' "$work/so2" ||
  fail "a fourth spectator from one address: $(cat "$work/so2")"
touch "$work/done-s"
port=$main_port

# Joins and connections from one address, on a server of its own with low limits.
start_server "$work/state-b" "$work/b.log" --joins-per-minute=1 --max-connections-per-address=2
probe one hello=create create=Ann wait=Welcome waitfile="$work/done2"
probe two hello=watch waitfile="$work/done2"
wait_line "$work/one" '^Welcome ' || fail "the first room of the address"
wait_line "$work/b.log" 'connection 2): room_probe' || fail "no second connection"
timeout "$wait_seconds" "$probe" "$port" hello=watch waitend >"$work/three" 2>&1
grep -q '^Close code=limited reason=too many connections from your address$' "$work/three" ||
  fail "a third connection from one address: $(cat "$work/three")"
touch "$work/done2"
# The two first connections close on their own time: until the server has seen them go, a
# new one is still refused as the third.
past_connection_limit() {
  timeout "$wait_seconds" "$probe" "$port" hello=create create=Bob waitend >"$work/four" 2>&1
  ! grep -q 'too many connections from your address' "$work/four"
}
wait_until past_connection_limit
grep -q '^Close code=limited reason=too many joins; wait a minute$' "$work/four" ||
  fail "a second room within the minute: $(cat "$work/four")"

# Failed joins are counted, good rejoins are not: with room for one failure a minute, a player
# takes his seat back ten times, while tokens that do not match are refused, then limited;
# and the player still comes back.
start_server "$work/state-r" "$work/r.log" --joins-per-minute=1
timeout "$wait_seconds" "$probe" "$port" hello=create create=Mia wait=Welcome >"$work/mia" 2>&1
mia=$(sed -n 's/^Welcome code=\([A-Z0-9]*\) .*/\1/p' "$work/mia")
mia_token=$(sed -n 's/^Welcome .* yours=0=\([0-9a-f]*\) .*/\1/p' "$work/mia")
rejoin_mia() {
  timeout "$wait_seconds" "$probe" "$port" hello=join rejoin="$mia":0="$mia_token" wait=Welcome \
    >"$work/mia-back" 2>&1
  grep -q "^Welcome code=$mia " "$work/mia-back" || fail "rejoin $1 refused: $(cat "$work/mia-back")"
}
for i in $(seq 10); do rejoin_mia "$i"; done
for reason in 'bad_token reason=a seat token does not match' \
  'limited reason=too many joins; wait a minute'; do
  timeout "$wait_seconds" "$probe" "$port" hello=join rejoin="$mia":0=0123456789abcdef0123456789abcdef \
    waitend >"$work/forged" 2>&1
  grep -q "^Close code=$reason\$" "$work/forged" || fail "a forged token: $(cat "$work/forged")"
done
rejoin_mia "after the forged tokens"
# Refusals from one address are written a few a minute and the rest only counted: sixty joins
# of rooms that do not exist at once, most of them (past the address's one failure a minute)
# refused as too many; and the player still takes his seat back.
minute_started=$(date +%s)
unknown=()
for i in $(seq 60); do
  timeout "$wait_seconds" "$probe" "$port" hello=join join=YYYYYY waitend >"$work/unknown$i" 2>&1 &
  unknown+=($!)
done
wait "${unknown[@]}"
minutes=$((($(date +%s) - minute_started) / 60 + 1))
limited=$(cat "$work"/unknown* | grep -c '^Close code=limited reason=too many joins; wait a minute$')
((limited >= 60 - 2 * minutes)) || fail "of 60 failed joins from one address $limited were limited"
refusals=$(grep -c 'join of unknown room\|limit: too many joins' "$work/r.log")
# The budget is per minute, and this may reach into a second one.
((refusals <= 20 * (minutes + 1))) || fail "60 refused joins wrote $refusals lines in $minutes minutes"
rejoin_mia "after sixty failed joins"
port=$main_port

# SIGKILL, then the same state folder: the room comes back with its seed and whole log.
kill -9 "$main_pid"
wait "$main_pid" 2>/dev/null
# Nobody listens there now: the client says so in plain words.
timeout "$wait_seconds" "$probe" "$port" hello=create create=Ann wait=Welcome >"$work/nobody" 2>&1
grep -q "^ended: cannot reach 127.0.0.1:$port: Connection refused$" "$work/nobody" ||
  fail "a port nobody listens on: $(cat "$work/nobody")"
start_server "$work/state" "$work/server.log"
timeout "$wait_seconds" "$probe" "$port" hello=join rejoin="$code":0="$host_token" wait=Welcome \
  wait=LogKey,4 >"$work/back" 2>&1
grep -q "^Welcome code=$code seed=$seed entries=4 yours=0=$host_token " "$work/back" ||
  fail "rejoin after a restart: $(head -1 "$work/back")"
grep '^LogKey' "$work/back" | cmp -s - <(grep '^LogKey' "$work/guest") ||
  fail "the log after a restart differs: $(cat "$work/back")"

if ((failures > 0)); then
  for f in host guest watcher forger bad big flood three four aside fhost fping fpong fover \
    fhash unknown1 p1 p2 spy1 sw3 so2 mia-back forged server.log b.log s.log r.log; do
    echo "--- $f"; cat "$work/$f"
  done
fi
end_test
