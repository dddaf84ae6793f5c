#!/usr/bin/env bash
# The history page against the game: leaving it (Esc or H) puts back the very screen of the
# menu, and a game kept mid-way and continued shows the same history as the game played
# through (tests/scripts/history-page.keys).
set -u
brakvik=$1 data=$2
scripts=$(cd "$(dirname "$0")/../scripts" && pwd)
source "$(dirname "$0")/../lib/test-lib.sh"
# play NAME KEYS [OPTIONS...]: a headless run; dumps as NAME.screen and NAME.json.
play() {
  local name=$1 keys=$2
  shift 2
  printf '%s\n' "$keys" >"$work/$name.keys"
  "$brakvik" --video=headless --data="$data" --keys="$work/$name.keys" \
    --dump-screen="$work/$name.screen" --dump-state="$work/$name.json" "$@" \
    >/dev/null 2>"$work/$name.err"
  echo $? >"$work/$name.status"
}
header='# brakvik keys seed=1 comfort'
opening='<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter>'
half='<F2><F1><F2><F1><F2><F1><F2><F1><F2><F1><F2><F1><F2><F1>'

# The menu as it is, and after the page was opened, scrolled and left.
play menu "$header
$opening $half $half"
for leave in '<Esc>' 'H' '<Down><PgDn><End><Home><Up> <Esc>'; do
  play left "$header
$opening $half $half H $leave"
  for part in screen json status; do
    cmp -s "$work/menu.$part" "$work/left.$part" ||
      fail "after the page left by $leave, the $part differs from the menu's"
  done
done

# Without the comforts H is no key of the menu's, and the keys after it act as ever.
play plain "# brakvik keys seed=1
$opening $half $half H <F1>"
play plain_ref "# brakvik keys seed=1
$opening $half $half <F1>"
cmp -s "$work/plain.json" "$work/plain_ref.json" || fail "H without the comforts changed the game"

# Kept half-way, then continued: the page lists what happened before the cut too.
play whole "$(grep -v '^#' "$scripts/history-page.keys" | sed "1i $header")"
play cut "$header
$opening $half" --state-dir="$work/state"
[[ -f $work/state/continue.sav ]] || fail "the game cut half-way was not kept"
play rest "$header
$half H" --state-dir="$work/state" --continue
grep -q 'HISTORY' "$work/rest.screen" || fail "the continued game shows no history page"
grep -q 'Ann paid Bob \$1400 rent for Grensen' "$work/rest.screen" ||
  fail "the continued game's history lacks the rent paid before the cut"
cmp -s "$work/whole.screen" "$work/rest.screen" ||
  fail "the continued game's page differs from the page of the game played through"
end_test
