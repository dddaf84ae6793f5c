#!/usr/bin/env bash
# The unfinished game through the real program: the question after the help pages and both
# answers, --new, --load, a bad file moved aside, a folder that cannot be written, and the
# file gone after an orderly end. (Continuing exactly is checked by tests/continue.)
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
st=$work/state
# play NAME KEYS [OPTIONS...]: a headless run; its status in $status, dumps as NAME.*.
play() {
  local name=$1 keys=$2
  shift 2
  printf '%s' "$keys" >"$work/$name.keys"
  "$brakvik" --video=headless --data="$data" --keys="$work/$name.keys" \
    --dump-screen="$work/$name.screen" --dump-state="$work/$name.json" "$@" \
    >/dev/null 2>"$work/$name.err"
  status=$?
}
game_part() { sed -n '/"game"/,/"screen"/p' "$work/$1.json"; }
opening='<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter>'

# A game that stops at the first menu is kept.
play first "# brakvik keys seed=5
$opening" --state-dir="$st"
[[ $status == 3 && -f $st/continue.sav ]] || fail "the first menu: status $status, no continue.sav"

# The question names the players and the throw; Y goes on at the menu, as it was.
play ask '<Space><Space>' --state-dir="$st"
grep -q 'An unfinished game was kept.' "$work/ask.screen" &&
  grep -q 'Players: Ann, Bob' "$work/ask.screen" && grep -q 'Throw 1, kept ' "$work/ask.screen" &&
  grep -q 'Go on with it (Y/N)?' "$work/ask.screen" || { fail "the question:"; cat "$work/ask.screen"; }
play yes '<Space><Space>y' --state-dir="$st"
[[ $status == 3 ]] && cmp -s "$work/first.screen" "$work/yes.screen" &&
  diff <(game_part first) <(game_part yes) >/dev/null || fail "Y does not go on at the menu as it was"

# N: a new game; the kept one stays until the new game's first throw starts.
cp "$st/continue.sav" "$work/kept"
play no '<Space><Space>n' --state-dir="$st"
grep -q 'Enter the upper limit' "$work/no.screen" || fail "N does not show the entry screen"
cmp -s "$st/continue.sav" "$work/kept" || fail "N replaced the kept game before a throw"
play new "# brakvik keys seed=5
<Space><Space>1000000<Enter>-500000<Enter>Cid<Enter>Dan<Enter><Enter>" --state-dir="$st" --new
grep -q 'Cid' "$st/continue.sav" && ! grep -q 'Ann' "$st/continue.sav" ||
  fail "--new: the new game's first throw did not replace the kept one"

# --continue goes on at once, without the help pages; quitting (F10 F10) removes the file.
play quit '<F10><F10><Space>' --state-dir="$st" --continue
[[ $status == 0 && ! -e $st/continue.sav ]] || fail "quitting: status $status, file left"

# --load: the twelve blocks alone go on at the top of a pass (a throw, then the menu).
head -c 10843 "$work/kept" >"$work/blocks.sav"
play load '' --load="$work/blocks.sav" --state-dir="$work/other" --seed=3
[[ $status == 3 ]] && grep -q 'F1 Next' "$work/load.screen" &&
  grep -q '"RundeNr": 2' "$work/load.json" || fail "--load of the twelve blocks: status $status"
head -c 3000 "$work/kept" >"$work/short.sav"
play loadbad '' --load="$work/short.sav" --state-dir="$work/other"
[[ $status == 2 ]] && grep -q 'cannot go on from .*short.sav: too short' \
  "$work/loadbad.err" || fail "--load of a cut file: status $status, $(cat "$work/loadbad.err")"

# A bad file: one line on the entry screen and on standard error, moved aside, a new game.
head -c 5000 "$work/kept" >"$st/continue.sav"
play badfile '<Space><Space>' --state-dir="$st"
grep -q 'Kept game unreadable (too short), moved to continue.sav.bad' "$work/badfile.screen" ||
  fail "no line on the entry screen: $(cat "$work/badfile.screen")"
[[ $(grep -c 'cannot be read (too short)' "$work/badfile.err") == 1 ]] ||
  fail "standard error: $(cat "$work/badfile.err")"
[[ ! -e $st/continue.sav ]] && cmp -s "$st/continue.sav.bad" <(head -c 5000 "$work/kept") ||
  fail "the bad file was not moved to continue.sav.bad"

# A folder that cannot be written: the game plays on, unchanged, and says so once.
replays=$(cd "$(dirname "$0")/../replays" && pwd)
touch "$work/file"
"$brakvik" --video=headless --data="$data" --keys="$replays/trading-and-quit.keys" \
  --state-dir="$work/file/state" --dump-state="$work/nowhere.json" \
  --dump-screen="$work/nowhere.screen" >/dev/null 2>"$work/nowhere.err"
status=$?
[[ $status == $(cat "$replays/trading-and-quit.status") ]] &&
  cmp -s "$work/nowhere.json" "$replays/trading-and-quit.state.json" &&
  cmp -s "$work/nowhere.screen" "$replays/trading-and-quit.screen" ||
  fail "an unwritable state folder changed the game (status $status)"
[[ $(grep -c 'cannot keep the game' "$work/nowhere.err") == 1 ]] ||
  fail "an unwritable state folder: $(cat "$work/nowhere.err")"
end_test
