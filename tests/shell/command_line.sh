#!/usr/bin/env bash
# The command line: help, version, and every kind of bad usage ends with status 2 before a
# game is played: unknown values name the choices, output files that cannot be written are
# refused at start, and no output file is made or emptied by a refused command line.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"
expect() { # expect STATUS PATTERN -- ARGS...
  local want=$1 pattern=$2; shift 3
  "$@" >"$work/out" 2>&1
  local got=$?
  if [ "$got" != "$want" ] || ! grep -q -- "$pattern" "$work/out"; then
    fail "$* -> status $got (want $want), output:"; cat "$work/out"
  elif [ "$want" = 2 ] && grep -q "Brakvik Version" "$work/out"; then
    fail "$* -> a game was played before the refusal"
  fi
}
printf 'ab\n  <Bogus>\n' >"$work/bad.keys"
printf '<Space>' >"$work/ok.keys"
expect 0 "video" -- "$brakvik" --help
expect 0 "<F1>" -- "$brakvik" --help
expect 0 "0.9" -- "$brakvik" --version
expect 2 "bogus" -- "$brakvik" --bogus
expect 2 "video" -- "$brakvik" --video=vga
expect 2 "'vga' is not one of auto, window, terminal or headless" -- "$brakvik" --video=vga
expect 2 "'0' is not one of" -- "$brakvik" --video=0
expect 2 "term-gfx: 'png' is not one of auto, kitty, sixel, blocks or text" -- "$brakvik" --term-gfx=png
expect 3 "Version" -- "$brakvik" --video=HeadLess --term-gfx=SIXEL --data="$data" --keys="$work/ok.keys"
expect 2 "seed" -- "$brakvik" --seed=abc
expect 2 "cpu-delay" -- "$brakvik" --cpu-delay=-1
expect 2 "cpu-delay" -- "$brakvik" --cpu-delay=soon
expect 0 "cpu-delay MS" -- "$brakvik" --help
expect 2 "bad.keys:2:3: unknown key <Bogus>" -- "$brakvik" --video=headless --data="$data" --keys="$work/bad.keys"
expect 2 "keys" -- "$brakvik" --video=headless --keys="$work/none.keys"
expect 2 "cannot write" -- "$brakvik" --video=headless --data="$data" --keys="$work/ok.keys" --record="$work/no/such/dir/rec.keys"
# Output files: refused at start, whatever the option; what exists is left as it was.
mkdir "$work/folder"
printf 'keep' >"$work/kept"
for opt in --dump-state --dump-screen --screenshot --record; do
  game=("$brakvik" --video=headless --data="$data" --keys="$work/ok.keys")
  expect 2 "$opt: cannot write '$work/no/x': the folder '$work/no' does not exist" -- "${game[@]}" "$opt=$work/no/x"
  expect 2 "$opt: cannot write '$work/folder': it is a folder" -- "${game[@]}" "$opt=$work/folder"
  expect 2 "$opt: cannot write '$work/kept/x'" -- "${game[@]}" "$opt=$work/kept/x"
  expect 2 "seed" -- "${game[@]}" "$opt=$work/kept" --seed=x
  [ "$(cat "$work/kept")" = keep ] || fail "$opt emptied a file before refusing"
  expect 2 "folder" -- "${game[@]}" "$opt=$work/new" --screenshot="$work/folder"
  [ -e "$work/new" ] && fail "$opt made a file before refusing"
  if [ "$(id -u)" != 0 ]; then # root may write anywhere
    mkdir -p "$work/locked" && chmod a-w "$work/locked"
    expect 2 "$opt: cannot write '$work/locked/x'" -- "${game[@]}" "$opt=$work/locked/x"
  fi
done
# Rooms: a server, a code and names that the game can take; nothing played or reached.
h=("$brakvik" --video=headless --data="$data")
expect 2 "HOST:PORT" -- "${h[@]}" --join=ACDEFH@localhost --name=Ann
expect 2 "HOST:PORT" -- "${h[@]}" --join=ACDEFH@localhost:99999 --name=Ann
expect 2 "six characters" -- "${h[@]}" --join=ACD@localhost:7353 --name=Ann
expect 2 "not a room's code" -- "${h[@]}" --join=ACDEF0@localhost:7353 --name=Ann
expect 2 "excludes" -- "${h[@]}" --host --join=ACDEFH@localhost:7353
expect 2 "one word" -- "${h[@]}" --join=ACDEFH@localhost:7353 --name="Ann Bee"
expect 2 "one word" -- "${h[@]}" --join=ACDEFH@localhost:7353 --name=Abcdefghijk
expect 2 "cannot be a name" -- "${h[@]}" --join=ACDEFH@localhost:7353 --name=Ann€
expect 2 "needs --name" -- "${h[@]}" --join=ACDEFH@localhost:7353
expect 2 "takes no seat" -- "${h[@]}" --watch=ACDEFH@localhost:7353 --name=Ann
expect 2 "go with --host" -- "${h[@]}" --name=Ann
expect 2 "a host's" -- "${h[@]}" --join=ACDEFH@localhost:7353 --name=Ann --start-with=3
expect 2 "room's game" -- "${h[@]}" --join=ACDEFH@localhost:7353 --name=Ann --new
closed=$(free_port)
expect 1 "cannot reach" -- "${h[@]}" --join=ACDEFH@127.0.0.1:"$closed" --name=Ann
# Ten letters are a name, however many bytes they take in UTF-8.
expect 1 "cannot reach" -- "${h[@]}" --join=ACDEFH@127.0.0.1:"$closed" --name=Bjørnstjer
# No display and no terminal: auto names the headless front end.
expect 2 "video=headless" -- env -u DISPLAY -u WAYLAND_DISPLAY "$brakvik" --data="$data" </dev/null
end_test
