#!/usr/bin/env bash
# Each recorded game, replayed with --record, records exactly its own keys again (the
# comment lines aside): seed, keys and keys typed ahead survive a round trip.
set -u
brakvik=$1 data=$2
shift 2
source "$(dirname "$0")/../lib/test-lib.sh"
for keys in "$@"; do
  name=$(basename "$keys" .keys)
  "$brakvik" --video=headless --data="$data" --keys="$keys" --record="$work/$name.keys" >/dev/null
  # A recording ends without a line break; grep adds one.
  if ! cmp -s <(grep -v '^# [^b]' "$keys") <(sed '$a\' "$work/$name.keys"); then
    fail "$name: the recording of its replay differs"
    diff <(grep -v '^# [^b]' "$keys") "$work/$name.keys" | head -10
  fi
done
end_test
