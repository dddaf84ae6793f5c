#!/usr/bin/env bash
# The room server's state folder by the XDG rules, through the real program: XDG_STATE_HOME
# when absolute, else ~/.local/state; new folders the user's alone (0700); without an absolute
# XDG_STATE_HOME or HOME it refuses to start, says why, and makes nothing anywhere.
set -u
build=$2
server=$build/brakvik-server
source "$(dirname "$0")/../lib/test-lib.sh"

# serve NAME ENV... [-- OPTIONS...]: the server with that environment until it listens (or
# ends), then stopped with SIGTERM; its status in $status.
serve() {
  local log=$work/$1.log env=() pid
  shift
  while (($#)) && [[ $1 != -- ]]; do env+=("$1"); shift; done
  [[ ${1-} == -- ]] && shift
  (cd "$work/cwd" && exec env -u XDG_STATE_HOME -u HOME "${env[@]}" "$server" --bind=127.0.0.1 \
     --port=0 "$@") 2>"$log" &
  pid=$!
  track $pid
  wait_listening "$log" "$pid" || ! kill -0 "$pid" 2>/dev/null ||
    fail "$log: the server neither listened nor ended"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
}

# mode PATH: its permission bits in octal.
mode() { stat -c %a "$1"; }

mkdir -p "$work/cwd" "$work/home" "$work/xdg"

serve xdg XDG_STATE_HOME="$work/xdg" HOME="$work/home"
[[ $status == 0 && -d $work/xdg/brakvik-server/rooms ]] || fail "XDG_STATE_HOME: status $status, $(cat "$work/xdg.log")"
[[ $(mode "$work/xdg/brakvik-server") == 700 && $(mode "$work/xdg/brakvik-server/rooms") == 700 ]] ||
  fail "new folders under XDG_STATE_HOME are $(mode "$work/xdg/brakvik-server") and $(mode "$work/xdg/brakvik-server/rooms")"
[[ ! -e $work/home/.local ]] || fail "HOME was used although XDG_STATE_HOME is absolute"

serve home XDG_STATE_HOME=relative/state HOME="$work/home"
[[ $status == 0 && -d $work/home/.local/state/brakvik-server/rooms ]] ||
  fail "a relative XDG_STATE_HOME was not passed over: status $status, $(cat "$work/home.log")"
for d in .local .local/state .local/state/brakvik-server; do
  [[ $(mode "$work/home/$d") == 700 ]] || fail "~/$d is $(mode "$work/home/$d")"
done
[[ ! -e $work/cwd/relative ]] || fail "the relative XDG_STATE_HOME was made"

# No folder: status 1 as for the server's other start-up errors, the reason said plainly, and
# nothing made in the current folder.
for case in 'none' 'HOME=relative' 'HOME=' 'XDG_STATE_HOME= HOME=home'; do
  if [[ $case == none ]]; then serve none; else serve none $case; fi
  [[ $status == 1 ]] || fail "$case: status $status"
  grep -q '^brakvik-server: no state folder (neither XDG_STATE_HOME nor HOME is an absolute path): name one with --state-dir$' "$work/none.log" ||
    fail "$case: $(cat "$work/none.log")"
  [[ -z $(ls -A "$work/cwd") ]] || fail "$case: made $(ls -A "$work/cwd") in the current folder"
done

# --state-dir names a folder whatever the environment says.
serve named -- --state-dir="$work/named"
[[ $status == 0 && -d $work/named/rooms ]] || fail "--state-dir without HOME: status $status, $(cat "$work/named.log")"
end_test
