#!/usr/bin/env bash
# The rooms under load: for 10, 100 and 1,000 rooms of three typing clients, a fresh
# brakvik-server on 127.0.0.1 (any free port, a temporary state folder) and room_load against
# it; one table row per run. Goals: p99 under 20 ms at 1,000 rooms, under 512 KB a room, 0%
# CPU while idle.
# Usage: bench/room-load.sh [BUILD_DIR] [room_load options...]    (default build folder: build)
# ROOMS="10 100 1000" sets the runs; options after the folder go to every run (--duration-s=30,
# --pause-min-ms=100, --pause-max-ms=300, --idle-s=5, ...; room_load --help lists them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ $# -gt 0 ]] && shift
server=$build/brakvik-server
driver=$build/bench/room_load
for p in "$server" "$driver"; do
  [[ -x $p ]] || { echo "no $p (build the folder with BUILD_TESTING=ON)" >&2; exit 2; }
done
rooms_list=${ROOMS:-10 100 1000}

# Three sockets a room on each side, and a file a room in the server: ask for plenty.
want_fds=16384
hard=$(ulimit -Hn)
if [[ $hard != unlimited && $hard -lt $want_fds ]]; then want_fds=$hard; fi
ulimit -n "$want_fds" || { echo "cannot raise the descriptor limit to $want_fds" >&2; exit 2; }
max_rooms=0
for n in $rooms_list; do (( n > max_rooms )) && max_rooms=$n; done
if (( want_fds < 4 * max_rooms + 64 )); then
  echo "descriptor limit $want_fds is too low for $max_rooms rooms" >&2
  exit 2
fi

work=$(mktemp -d)
pid=
stop_server() {
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

# Limits far above the load, all from one address (the driver's).
start_server() {
  local state=$work/state-$1 log=$work/server-$1.log
  "$server" --bind=127.0.0.1 --port=0 --state-dir="$state" \
    --max-rooms=$((2 * $1 + 16)) --max-connections=$((6 * $1 + 64)) \
    --max-connections-per-address=$((6 * $1 + 64)) --joins-per-minute=100000 \
    --keys-per-second=1000 2>"$log" &
  pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^brakvik-server: listening on .*:\([0-9][0-9]*\)$/\1/p' "$log")
    [[ -n $port ]] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the server did not start:" >&2
  cat "$log" >&2
  exit 1
}

echo "brakvik-server under load: 3 clients a room typing in turn, $(nproc) cores, loopback"
"$driver" --header
status=0
for n in $rooms_list; do
  start_server "$n"
  "$driver" --port="$port" --rooms="$n" --server-pid="$pid" "$@" || status=1
  stop_server
  limits=$(grep -c ' limit: ' "$work/server-$n.log" || true)
  if (( limits > 0 )); then
    echo "  the server logged $limits limit refusals, the first:" >&2
    grep -m 3 ' limit: ' "$work/server-$n.log" >&2
  fi
done
echo "keys/s: keys of all rooms; p50/p99/max: a key's round trip (sent to own LogKey back);"
echo "CPU ms/1k key: the server's CPU time while typing; KB/room: the server's RSS with every"
echo "room open minus its RSS before, per room; idle CPU: every room open, nobody typing;"
echo "driver CPU: this driver's own share of one core while typing."
exit "$status"
