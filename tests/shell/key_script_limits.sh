#!/usr/bin/env bash
# Key scripts of any size and shape: one that never ends or is too large is refused at once
# with status 2, ten million keys on one line are parsed in linear time (a quadratic parser
# runs into the timeout), a long unknown name is quoted cut short, and a pipe is read.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
game=("$brakvik" --video=headless --data="$data")

# Ten million keys on one line (25 MB), then a fault: it is named only after all are read.
yes '<F1>a' | head -n 5000000 | tr -d '\n' >"$work/long-line.keys"
printf '<Bogus>\n' >>"$work/long-line.keys"
printf '<%s>' "$(head -c 1000000 /dev/zero | tr '\0' a)" >"$work/long-name.keys"
truncate -s 65M "$work/sparse.keys"
a20=aaaaaaaaaaaaaaaaaaaa

# status | all the program says | --keys=
while IFS='|' read -r status said keys; do
  out=$(timeout 120 "${game[@]}" --keys="$keys" 2>&1 >/dev/null)
  got=$?
  if [ "$got" != "$status" ] || [ "$out" != "$said" ]; then
    fail "--keys=$keys -> status $got (want $status), said: ${out:0:300}"
  fi
done <<EOF
2|brakvik: cannot read /dev/zero: more than the 64 MB a key script may have|/dev/zero
2|brakvik: cannot read $work/sparse.keys: more than the 64 MB a key script may have|$work/sparse.keys
2|brakvik: $work/long-line.keys:1:25000001: unknown key <Bogus>|$work/long-line.keys
2|brakvik: $work/long-name.keys:1:1: unknown key <$a20...>|$work/long-name.keys
EOF

# A pipe the player names is read like a file.
timeout 120 "${game[@]}" --keys=<(printf '<Space>') >"$work/out" 2>&1
got=$?
[ $got = 3 ] && grep -q "Version" "$work/out" ||
  fail "--keys from a pipe -> status $got"
end_test
