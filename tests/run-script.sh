#!/usr/bin/env bash
# Plays tests/scripts/NAME.keys through the headless front end and compares the exit status,
# the screen dump and the state dump with tests/expected/NAME.*. With BRAKVIK_UPDATE_GOLDEN=1
# the expectations are written instead; a mismatch leaves NAME-actual.* beside them.
set -u
brakvik=$1 script=$2 expected=$3 data=$4
name=$(basename "$script" .keys)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$brakvik" --video=headless --data="$data" --keys="$script" \
  --dump-screen="$work/screen" --dump-state="$work/state.json" >"$work/stdout"
echo $? >"$work/status"

if [ "${BRAKVIK_UPDATE_GOLDEN:-}" = 1 ]; then
  cp "$work/status" "$expected/$name.status"
  cp "$work/screen" "$expected/$name.screen"
  cp "$work/state.json" "$expected/$name.state.json"
  echo "updated expectations of $name"
  exit 0
fi

fail=0
for part in status screen state.json; do
  if ! cmp -s "$work/$part" "$expected/$name.$part"; then
    echo "$name: $part differs from $expected/$name.$part"
    diff "$expected/$name.$part" "$work/$part" | head -20
    cp "$work/$part" "$expected/$name-actual.$part"
    fail=1
  fi
done
exit $fail
