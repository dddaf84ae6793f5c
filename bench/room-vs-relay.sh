#!/usr/bin/env bash
# The room server against the least a room server can be: room_load on ROOMS rooms (1,000 by
# default) against brakvik-server and against bench/bare_relay syncing each key on 8 threads,
# on 1 thread and not at all, one after the other, each with its files in a fresh folder under
# STATE_DIR (default: a temporary folder; give a tmpfs folder for the figures without syncs).
# One table row a run, then the server's p99 and CPU a key as ratios of each relay's.
# Usage: bench/room-vs-relay.sh [BUILD_DIR] [room_load options...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ $# -gt 0 ]] && shift
server=$build/brakvik-server relay=$build/bench/bare_relay driver=$build/bench/room_load
for p in "$server" "$relay" "$driver"; do
  [[ -x $p ]] || { echo "no $p (build the folder with BUILD_TESTING=ON)" >&2; exit 2; }
done
rooms=${ROOMS:-1000}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
work=$(mktemp -d "${STATE_DIR:-${TMPDIR:-/tmp}}/room-vs-relay-XXXXXX")
pid=
stop() {
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap 'stop; rm -rf "$work"' EXIT

# run NAME COMMAND...: starts it, waits for its "listening on" line, drives it; the row kept.
run() {
  local name=$1 log=$work/$1.log
  shift
  "$@" 2>"$log" &
  pid=$!
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.* listening on .*:\([0-9][0-9]*\)$/\1/p' "$log")
    [[ -n $port ]] && break
    sleep 0.1
  done
  [[ -n $port ]] || { echo "$name did not start:" >&2; cat "$log" >&2; exit 1; }
  printf '%-9s' "$name"
  "$driver" --port="$port" --rooms="$rooms" --server-pid="$pid" "${driver_args[@]}" |
    tee "$work/$name.row"
  stop
}
driver_args=("$@")
set --

echo "room server against bare relays: $rooms rooms of 3 clients, $(nproc) cores, $work"
printf '%-9s' ""; "$driver" --header
mkdir -p "$work"/{server,relay8,relay1,relay0}
run server "$server" --bind=127.0.0.1 --port=0 --state-dir="$work/server" \
  --max-rooms=$((2 * rooms + 16)) --max-connections=$((6 * rooms + 64)) \
  --max-connections-per-address=$((6 * rooms + 64)) --joins-per-minute=100000 \
  --keys-per-second=1000
run relay8 "$relay" --folder="$work/relay8" --sync-threads=8
run relay1 "$relay" --folder="$work/relay1" --sync-threads=1
run relay0 "$relay" --folder="$work/relay0" --sync-threads=0

# Columns of a row: rooms keys keys/s p50 p99 max lost cpu_per_1k ...
col() { awk -v c="$2" '{print $c}' "$work/$1.row"; }
for r in relay8 relay1 relay0; do
  awk -v n="$r" -v sp="$(col server 5)" -v rp="$(col "$r" 5)" -v sc="$(col server 8)" \
    -v rc="$(col "$r" 8)" 'BEGIN { printf "server / %s: p99 %.2f times, CPU a key %.2f times\n",
      n, (rp > 0 ? sp / rp : 0), (rc > 0 ? sc / rc : 0) }'
done
