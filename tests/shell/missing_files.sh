#!/usr/bin/env bash
# Without any one of the three picture files the game says which it needs and ends with 1;
# standard error names the folder it looked in.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
printf 'Could not find all the files.\nFiles needed: spillehi.raw\n              smlfntcp.raw\n              graf.raw\n\n\n' >"$work/want"
for missing in spillehi.raw smlfntcp.raw graf.raw; do
  mkdir -p "$work/$missing"
  for f in spillehi.raw smlfntcp.raw graf.raw; do
    [ "$f" = "$missing" ] || cp "$data/$f" "$work/$missing/"
  done
  "$brakvik" --video=headless --data="$work/$missing" --dump-screen="$work/screen" >"$work/out" 2>"$work/err"
  status=$?
  if [ $status != 1 ] || ! cmp -s "$work/out" "$work/want"; then
    fail "without $missing: status $status, output:"; cat -A "$work/out"
  fi
  if ! grep -qxF "  $work/$missing" "$work/err"; then
    fail "without $missing: standard error does not name the folder:"; cat "$work/err"
  fi
  if ! head -1 "$work/screen" | grep -q '^Could not find all the files\. *$'; then
    fail "without $missing: screen"; head -3 "$work/screen"
  fi
done
end_test
