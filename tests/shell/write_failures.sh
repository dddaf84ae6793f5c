#!/usr/bin/env bash
# Outputs that cannot be written are said with their reason and leave nothing behind, and the
# game keeps its status: a recording that fails is said at once and again at the end while
# the game plays on; dumps and screenshots are written whole or not at all. A folder where
# writing fails is one under a file size limit of 0, as on a full disk.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
# A game that ends in order: the opening, then F10 F10 quits.
printf '<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter><F10><F10><Space>' \
  >"$work/quit.keys"
mkdir "$work/full"

# option | file | reason | times said
while IFS='|' read -r opt file reason times; do
  out=$(
    ulimit -f 0
    trap '' XFSZ # a write past the limit fails instead of killing
    exec "$brakvik" --video=headless --data="$data" --seed=3 --keys="$work/quit.keys" \
      "$opt=$file" 2>&1 >/dev/null
  )
  got=$?
  said=$(grep -c "^brakvik: cannot write $file: $reason" <<<"$out")
  if [ $got != 0 ] || [ "$said" != "$times" ] || [ "$(grep -c . <<<"$out")" != "$times" ]; then
    fail "$opt=$file -> status $got, said $said times (want $times): $out"
  fi
done <<EOF
--record|/dev/full|No space left on device|2
--screenshot|/dev/full|No space left on device|1
--dump-state|/dev/full|No space left on device|1
--dump-screen|/dev/full|No space left on device|1
--record|$work/full/rec.keys|File too large|2
--screenshot|$work/full/shot.png|File too large|1
--dump-state|$work/full/state.json|File too large|1
--dump-screen|$work/full/screen.txt|File too large|1
EOF
left=$(ls -A "$work/full")
[ -z "$left" ] || fail "failed writes left files behind: $left"
[ -c /dev/full ] || fail "/dev/full is no longer a device"
end_test
