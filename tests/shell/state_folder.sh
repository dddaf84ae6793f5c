#!/usr/bin/env bash
# The state folder against other programs and planted files, through the real program: a
# folder kept by another program (play without keeping, or wait), links, FIFOs and leftovers
# at the folder's names, --load and the player's folder, and folders that are no folders.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
holder=
at_exit release
# play NAME KEYS [OPTIONS...]: a headless run, stopped if it hangs; status in $status (and
# as the function's own).
play() {
  local name=$1 keys=$2
  shift 2
  printf '%s' "$keys" >"$work/$name.keys"
  timeout "$wait_seconds" "$brakvik" --video=headless --data="$data" --keys="$work/$name.keys" \
    --dump-screen="$work/$name.screen" "$@" >/dev/null 2>"$work/$name.err"
  status=$?
  return $status
}
opening='# brakvik keys seed=5
<Space><Space>1000000<Enter>-500000<Enter>Ann<Enter>Bob<Enter><Enter>'
quit='<F10><F10><Space>'
# hold DIR: another program holds DIR's lock from now on, until release (at most an hour).
hold() {
  rm -f "$work/held"
  # The lock is held on descriptor 9, which the sleep inherits: ending the sleep lets it go.
  (exec 9>>"$1/continue.lock" && flock 9 && touch "$work/held" && exec sleep 3600) \
    >/dev/null 2>&1 &
  holder=$!
  wait_until test -e "$work/held" || fail "the lock was never taken"
}
# release: the other program ends.
release() {
  [[ -n $holder ]] || return 0
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=
}

# A folder whose game another program keeps: the player is asked; P plays without keeping,
# and neither the other's file nor its removal at an orderly end touches it.
st=$work/busy
play first "$opening" --state-dir="$st"
cp "$st/continue.sav" "$work/kept"
hold "$st"
play question '' --state-dir="$st"
[[ $status == 3 ]] && grep -q 'The game kept in this folder is being played' "$work/question.screen" &&
  grep -q 'P  Play without keeping this game' "$work/question.screen" &&
  grep -q 'W  Wait until the other game ends' "$work/question.screen" &&
  ! grep -q 'Take the game over' "$work/question.screen" ||
  { fail "the busy question (status $status):"; cat "$work/question.screen"; }
grep -q "the game kept in $st is being played by" "$work/question.err" ||
  fail "standard error: $(cat "$work/question.err")"
for begin in '' --new --continue; do
  play unkept "${opening/<Space>/p<Space>}$quit" --state-dir="$st" $begin
  [[ $status == 0 ]] && cmp -s "$st/continue.sav" "$work/kept" ||
    fail "P ${begin:-(ask)}: status $status, the other's game was touched"
done
release

# W waits until the other ends, then reads the folder as usual: here its kept game is asked
# about after the help pages. The other ends once the game has found the folder taken.
hold "$st"
play waited 'w<Space><Space>' --state-dir="$st" &
player=$!
track $player
wait_until has_line "$work/waited.err" 'is being played by' ||
  fail "W: the game did not find the folder taken: $(cat "$work/waited.err")"
release
wait $player
status=$?
[[ $status == 3 ]] && grep -q 'Go on with it (Y/N)?' "$work/waited.screen" ||
  { fail "W (status $status):"; cat "$work/waited.screen"; }

# Links, FIFOs and leftovers at the folder's names. A link at the temporary name or the lock
# is never written through; a FIFO anywhere never stops the program.
st=$work/planted
mkdir -p "$st"
echo victim >"$work/victim"
ln -s "$work/victim" "$st/continue.sav.tmp"
echo stale >"$st/continue.sav.tmp-1-2-3"
play linktmp "$opening" --state-dir="$st"
[[ $status == 3 && $(cat "$work/victim") == victim && -f $st/continue.sav && ! -L $st/continue.sav ]] ||
  fail "a link at continue.sav.tmp: status $status, victim $(cat "$work/victim")"
[[ ! -e $st/continue.sav.tmp-1-2-3 ]] || fail "a leftover temporary file was not cleared"
# A link at the kept game's own name is replaced by the new file, never written through.
rm -rf "$st" && mkdir -p "$st"
ln -s "$work/victim" "$st/continue.sav"
play linksav "$opening" --new --state-dir="$st"
[[ $status == 3 && $(cat "$work/victim") == victim && -f $st/continue.sav && ! -L $st/continue.sav ]] ||
  fail "a link at continue.sav: status $status, victim $(cat "$work/victim")"
rm -rf "$st" && mkdir -p "$st"
ln -s "$work/victim" "$st/continue.lock"
head -c 100 "$work/kept" >"$st/continue.sav"
play linklock '<Space><Space>' --state-dir="$st"
[[ $status == 3 && $(cat "$work/victim") == victim ]] &&
  grep -q 'cannot keep the game (it plays on): .*continue.lock' "$work/linklock.err" ||
  fail "a link at continue.lock: status $status, $(cat "$work/linklock.err")"
# Not the folder's keeper: a bad file is left where it is, and the entry screen says so.
grep -q 'Kept game unreadable (too short), left as it is' "$work/linklock.screen" &&
  [[ -f $st/continue.sav && ! -e $st/continue.sav.bad ]] ||
  fail "a bad file without the lock: $(cat "$work/linklock.screen")"
for name in continue.sav continue.sav.tmp continue.lock; do
  rm -rf "$st" && mkdir -p "$st"
  mkfifo "$st/$name"
  play fifo "$opening" --state-dir="$st"
  [[ $status == 3 ]] || fail "a FIFO at $name: status $status"
done
grep -q 'cannot keep the game (it plays on): .*continue.lock: not a regular file' "$work/fifo.err" ||
  fail "a FIFO at continue.lock: $(cat "$work/fifo.err")"
rm -rf "$st" && mkdir -p "$st" && mkfifo "$st/continue.sav"
play fifosav '<Space><Space>' --state-dir="$st"
grep -q 'Kept game unreadable (not a regular file), moved to continue.sav.bad' "$work/fifosav.screen" &&
  [[ -p $st/continue.sav.bad ]] || fail "a FIFO at continue.sav: $(cat "$work/fifosav.screen")"

# --load: a headless run leaves the player's own folder alone; a folder named for the run
# takes the loaded game in place of the one kept there.
home=$work/home
mkdir -p "$home"
printf '%s' "$quit" >"$work/loadhome.keys"
env -u XDG_STATE_HOME HOME="$home" timeout "$wait_seconds" "$brakvik" --video=headless --data="$data" \
  --keys="$work/loadhome.keys" --load="$work/kept" >/dev/null 2>&1
status=$?
[[ $status == 0 && ! -e $home/.local ]] || fail "--load in a headless run touched the player's folder"
st=$work/named
play other "# brakvik keys seed=9
<Space><Space>1000000<Enter>-500000<Enter>Cid<Enter>Dan<Enter><Enter>" --state-dir="$st"
play loadnamed '' --load="$work/kept" --state-dir="$st"
grep -q Ann "$st/continue.sav" && ! grep -q Cid "$st/continue.sav" ||
  fail "--load with --state-dir did not keep the loaded game"

# No folder to keep in: said plainly; nothing outside a folder is read or written.
for env in 'env -u HOME -u XDG_STATE_HOME' 'env -u XDG_STATE_HOME HOME=relative'; do
  (cd "$work" && $env "$brakvik" --video=headless --data="$data" --keys="$work/question.keys" \
    --continue >/dev/null 2>"$work/nohome.err")
  status=$?
  [[ $status == 3 ]] &&
    grep -q 'no state folder (neither XDG_STATE_HOME nor HOME is an absolute path)' "$work/nohome.err" ||
    fail "$env: status $status, $(cat "$work/nohome.err")"
done
touch "$work/afile"
play notdir '' --state-dir="$work/afile" --new
grep -q "afile: not a folder" "$work/notdir.err" || fail "--state-dir at a file: $(cat "$work/notdir.err")"
end_test
