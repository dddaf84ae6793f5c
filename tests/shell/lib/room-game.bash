# The room tests' headless games, sourced: clients with their own state folders playing
# scripted seats (F1s, which end a throw and pass every message), the code a host says, and
# the checks that every client ended with a winner in the same state. Uses the caller's
# $brakvik, $build, $game (a folder under $work per game) and $game_timeout, and
# tests/lib/test-lib.sh, which stops every client on the way out.
declare -A client_pid
python3 -c "print('<F1>' * 4000)" >"$work/f1.keys"

# client NAME ARGS...: a headless client in the background; its pid in client_pid[NAME]. Its
# script is $client_keys when set, else F1s.
client() {
  local name=$1
  shift
  timeout "$game_timeout" "$brakvik" --video=headless --data="$build" \
    --keys="${client_keys:-$work/f1.keys}" \
    --state-dir="$work/$game/$name/" --dump-state="$work/$game/$name.json" "$@" \
    >/dev/null 2>>"$work/$game/$name.err" &
  client_pid[$name]=$!
  track $!
}

# room_code NAME: sets $code to the code the host NAME said, once it said it.
said_code() {
  code=$(sed -n 's/^brakvik: room \([A-Z0-9]\{6\}\)$/\1/p' "$work/$game/$1.err" | head -1)
  [[ -n $code ]]
}
room_code() {
  wait_until said_code "$1" || die "no room code from $1: $(cat "$work/$game/$1.err")"
}

# joined LOG N: the server's LOG has N joins of room $code (a client's seats taken).
joined() { (($(grep -c " join .* in room $code, seats" "$1" 2>/dev/null) >= $2)); }

# finish NAME...: each client ends with status 0 (a winner).
finish() {
  local n s
  for n in "$@"; do
    wait "${client_pid[$n]}"
    s=$?
    ((s == 0)) || fail "$game: $n ended with status $s: $(tail -n 3 "$work/$game/$n.err")"
  done
}

# same NAME...: the state dumps of every named copy are byte for byte the first one's.
same() {
  local first=$1 n
  [[ -s $work/$game/$first.json ]] || { fail "$game: $first left no state"; return; }
  for n in "${@:2}"; do
    cmp -s "$work/$game/$first.json" "$work/$game/$n.json" ||
      fail "$game: $n's state differs from $first's"
  done
}
