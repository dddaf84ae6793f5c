#!/usr/bin/env bash
# Where the picture files are found: the current folder when it holds all three, else the
# data folder of an installed (or unpacked) program, else the build folder; --data alone
# when given. The board's palette, read into the machine's DAC, shows which files were used.
set -u
brakvik=$(realpath "$1") data=$(realpath "$2")
source "$(dirname "$0")/../lib/test-lib.sh"
printf '<Space><Space>1000000<Enter> -500000<Enter>Ann<Enter> Bob<Enter> <Enter><F5>' >"$work/board.keys"

# Three picture files in DIR: the build's, with one palette colour of the board changed.
marked_pictures() {
  mkdir -p "$1"
  cp "$data/spillehi.raw" "$data/smlfntcp.raw" "$data/graf.raw" "$1/"
  printf '\374' | dd of="$1/spillehi.raw" bs=1 seek=332 conv=notrunc status=none
}
# Plays to the board from folder FROM with program PROG (and more options); the state dump
# goes to OUT. The keys run out on the board: status 3.
board_state() {
  local from=$1 prog=$2 out=$3; shift 3
  (cd "$from" && "$prog" --video=headless --seed=4 --keys="$work/board.keys" \
    --dump-state="$out" "$@" >/dev/null 2>"$out.err")
  local status=$?
  [ $status = 3 ] || { fail "$from $*: status $status"; cat "$out.err"; }
}
same() { # same WHAT A B: the two runs used the same pictures
  cmp -s "$2" "$3" || fail "$1: the board differs"
}
differ() {
  cmp -s "$2" "$3" && fail "$1: the board is the same"
}

mkdir "$work/empty" "$work/two"
cp "$data/spillehi.raw" "$data/graf.raw" "$work/two/"
marked_pictures "$work/here"
marked_pictures "$work/inst/share/brakvik"
mkdir -p "$work/inst/bin" && cp "$brakvik" "$work/inst/bin/brakvik"

board_state "$work/empty" "$brakvik" "$work/build.json" --data="$data"
board_state "$work/empty" "$brakvik" "$work/found.json"
same "from an empty folder, the build folder" "$work/build.json" "$work/found.json"
board_state "$work/two" "$brakvik" "$work/two.json"
same "two of the three here: the build folder" "$work/build.json" "$work/two.json"
board_state "$work/here" "$brakvik" "$work/here.json"
differ "all three here: these" "$work/build.json" "$work/here.json"
board_state "$work/here" "$brakvik" "$work/option.json" --data="$data"
same "--data before the current folder" "$work/build.json" "$work/option.json"
board_state "$work/empty" "$work/inst/bin/brakvik" "$work/inst.json"
same "installed: ../share/brakvik beside bin/" "$work/here.json" "$work/inst.json"
board_state "$work/inst/bin" "$work/inst/bin/brakvik" "$work/inst-bin.json"
same "installed, started from its bin folder" "$work/here.json" "$work/inst-bin.json"

# A --data folder without the files is used all the same: no other folder is tried.
(cd "$work/here" && "$brakvik" --video=headless --data="$work/two" >"$work/out" 2>"$work/err")
status=$?
if [ $status != 1 ] || ! grep -q "Could not find all the files." "$work/out" ||
  ! grep -qxF "  $work/two" "$work/err" || [ "$(grep -c '^  ' "$work/err")" != 1 ]; then
  fail "--data without the files: status $status"; cat "$work/out" "$work/err"
fi
end_test
