#!/usr/bin/env bash
# The room server's state folder by the XDG rules, through the real program: XDG_STATE_HOME
# when absolute, else ~/.local/state; new folders the user's alone (0700); without an absolute
# XDG_STATE_HOME or HOME it refuses to start, says why, and makes nothing anywhere.
set -u
build=$2
server=$build/brakvik-server
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

# serve NAME ENV...: the server with that environment until it listens (at most 30 s), then
# stopped with SIGTERM; its status in $status.
serve() {
  local name=$1 log=$work/$1.log
  shift
  (cd "$work/cwd" && env -u XDG_STATE_HOME -u HOME "$@" "$server" --bind=127.0.0.1 --port=0) \
    2>"$log" &
  pid=$!
  for _ in $(seq 300); do
    grep -q '^brakvik-server: listening on' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  pid=
}

# mode PATH: its permission bits in octal.
mode() { stat -c %a "$1"; }

mkdir -p "$work/cwd" "$work/home" "$work/xdg"

serve xdg XDG_STATE_HOME="$work/xdg" HOME="$work/home"
[[ $status == 0 && -d $work/xdg/brakvik-server/rooms ]] || say_fail "XDG_STATE_HOME: status $status, $(cat "$work/xdg.log")"
[[ $(mode "$work/xdg/brakvik-server") == 700 && $(mode "$work/xdg/brakvik-server/rooms") == 700 ]] ||
  say_fail "new folders under XDG_STATE_HOME are $(mode "$work/xdg/brakvik-server") and $(mode "$work/xdg/brakvik-server/rooms")"
[[ ! -e $work/home/.local ]] || say_fail "HOME was used although XDG_STATE_HOME is absolute"

serve home XDG_STATE_HOME=relative/state HOME="$work/home"
[[ $status == 0 && -d $work/home/.local/state/brakvik-server/rooms ]] ||
  say_fail "a relative XDG_STATE_HOME was not passed over: status $status, $(cat "$work/home.log")"
for d in .local .local/state .local/state/brakvik-server; do
  [[ $(mode "$work/home/$d") == 700 ]] || say_fail "~/$d is $(mode "$work/home/$d")"
done
[[ ! -e $work/cwd/relative ]] || say_fail "the relative XDG_STATE_HOME was made"

# No folder: status 1 as for the server's other start-up errors, the reason said plainly, and
# nothing made in the current folder.
for case in 'none' 'HOME=relative' 'HOME=' 'XDG_STATE_HOME= HOME=home'; do
  if [[ $case == none ]]; then serve none; else serve none $case; fi
  [[ $status == 1 ]] || say_fail "$case: status $status"
  grep -q '^brakvik-server: no state folder (neither XDG_STATE_HOME nor HOME is an absolute path): name one with --state-dir$' "$work/none.log" ||
    say_fail "$case: $(cat "$work/none.log")"
  [[ -z $(ls -A "$work/cwd") ]] || say_fail "$case: made $(ls -A "$work/cwd") in the current folder"
done

# --state-dir names a folder whatever the environment says.
(cd "$work/cwd" && env -u XDG_STATE_HOME -u HOME "$server" --bind=127.0.0.1 --port=0 \
   --state-dir="$work/named") 2>"$work/named.log" &
pid=$!
for _ in $(seq 300); do
  grep -q '^brakvik-server: listening on' "$work/named.log" && break
  sleep 0.1
done
kill -TERM "$pid"; wait "$pid"; status=$?; pid=
[[ $status == 0 && -d $work/named/rooms ]] || say_fail "--state-dir without HOME: status $status, $(cat "$work/named.log")"
exit $fail
