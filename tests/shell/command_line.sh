#!/usr/bin/env bash
# The command line: help, version, and every kind of bad usage ends with status 2.
set -u
brakvik=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
expect() { # expect STATUS PATTERN -- ARGS...
  local want=$1 pattern=$2; shift 3
  "$@" >"$work/out" 2>&1
  local got=$?
  if [ "$got" != "$want" ] || ! grep -q -- "$pattern" "$work/out"; then
    echo "FAIL: $* -> status $got (want $want), output:"; cat "$work/out"; fail=1
  fi
}
printf 'ab\n  <Bogus>\n' >"$work/bad.keys"
printf '<Space>' >"$work/ok.keys"
expect 0 "video" -- "$brakvik" --help
expect 0 "<F1>" -- "$brakvik" --help
expect 0 "0.9" -- "$brakvik" --version
expect 2 "bogus" -- "$brakvik" --bogus
expect 2 "video" -- "$brakvik" --video=vga
expect 2 "seed" -- "$brakvik" --seed=abc
expect 2 "bad.keys:2:3: unknown key <Bogus>" -- "$brakvik" --video=headless --data="$data" --keys="$work/bad.keys"
expect 2 "keys" -- "$brakvik" --video=headless --keys="$work/none.keys"
expect 2 "cannot write" -- "$brakvik" --video=headless --data="$data" --keys="$work/ok.keys" --record="$work/no/such/dir/rec.keys"
# No display and no terminal: auto names the headless front end.
expect 2 "video=headless" -- env -u DISPLAY -u WAYLAND_DISPLAY "$brakvik" --data="$data" </dev/null
exit $fail
