#!/usr/bin/env bash
# Instructions of 100 throws of a game of F1 only (two players, the set-up of bench_throws),
# counted by callgrind: the whole run, the start-up alone (the same game before its first F1),
# their difference per throw, and the functions that cost most. Needs valgrind.
# Usage: bench/callgrind-throws.sh [BRAKVIK] [DATA_DIR] [THROWS]
#        (defaults: build/brakvik, its directory, 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
brakvik=${1:-$root/build/brakvik}
data=${2:-$(dirname "$brakvik")}
throws=${3:-100}
[[ -x $brakvik ]] || { echo "no brakvik at $brakvik (make build)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

setup='# brakvik keys seed=9
<Space><Space>2000000000<Enter>-2000000000<Enter>Ann<Enter>Bob<Enter><Enter>'
printf '%s\n' "$setup" >"$work/setup.keys"
{ printf '%s\n' "$setup"; for _ in $(seq "$throws"); do printf '<F1>'; done; echo; } >"$work/throws.keys"

# Instructions of one headless run of a key script (it ends, status 3, when the keys run out).
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" \
    "$brakvik" --video=headless --data="$data" --keys="$work/$1.keys" >/dev/null 2>&1 || true
  callgrind_annotate "$work/$1.out" | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}
total=$(count throws)
startup=$(count setup)
awk -v t="$total" -v s="$startup" -v n="$throws" 'BEGIN {
  printf "%d F1 throws: %.1f million instructions (start-up %.1f million)\n", n, t / 1e6, s / 1e6
  printf "per throw: %.0f instructions\n", (t - s) / n
}'
echo "top functions of the whole run:"
callgrind_annotate --threshold=95 "$work/throws.out" | sed -n '/file:function/,$p' | sed -n '2,16p'
