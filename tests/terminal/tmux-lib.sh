# The terminal tests' common part, sourced, over tests/lib/test-lib.sh: a private tmux server
# in the work folder, the screen as text, waiting for text to show, whether the program in the
# terminal has read its keys and waits for another, and failures with the screen printed.
# Skips the test (status 77) where tmux is missing.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
need tmux
sock=$work/tmux.sock
t() { tmux -S "$sock" -f /dev/null "$@"; }
at_exit 't kill-server 2>/dev/null'

screen() { t capture-pane -p -t game; }
on_failure() {
  echo "--- the screen:"
  screen
}
shown() { screen | grep -qF -- "$1"; }
# Waits until the screen shows $1 (a fixed string), at most $2 seconds (default
# $wait_seconds).
wait_for() {
  wait_until -t "${2:-$wait_seconds}" shown "$1" || die "waited ${2:-$wait_seconds}s for: $1"
}

# The program the terminal's shell runs now.
game_pid() { pgrep -n -P "$(t display-message -p -t game '#{pane_pid}')"; }
# The bytes it has read so far; the keys typed in the terminal are among them, and nothing
# else is read while it plays.
keys_read() {
  local pid
  pid=$(game_pid) && sed -n 's/^rchar: //p' "/proc/$pid/io" 2>/dev/null
}
# It waits for a key: asleep in poll(2) with no time-out (x86-64's poll is call 7, and its
# time-out of -1 shows as 0xffffffff). Where the call cannot be seen (another architecture, a
# kernel that keeps it from us), asleep in poll is taken for it.
game_waits() {
  local pid nr tmo
  pid=$(game_pid) || return 1
  if read -r nr _ _ tmo _ <"/proc/$pid/syscall" 2>/dev/null && [[ $(uname -m) == x86_64 ]]; then
    [[ $nr == 7 && $tmo == 0xffffffff ]]
  else
    [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) == S && $(cat "/proc/$pid/wchan" 2>/dev/null) == *poll* ]]
  fi
}
read_since() { local n; n=$(keys_read) && ((n > $1)); }
took_and_waits() { read_since "$1" && game_waits; }
# press KEY...: typed in the terminal, then waited for until the program has read them and
# waits for a key again (a key it drops leaves nothing else to see).
press() {
  local before
  before=$(keys_read) || die "no program runs in the terminal"
  t send-keys -t game "$@"
  wait_until took_and_waits "$before" || die "the program did not take $* and wait again"
}

# An 80x50 terminal named "game" with a plain interactive shell in the temporary folder (also
# where the game is kept), at its prompt. Skips the test where no pseudo-terminal can be had.
open_terminal() {
  if ! t new-session -d -s game -x 80 -y 50 \
    "cd '$work' && PS1='$ ' LANG=C.UTF-8 COLORTERM= XDG_STATE_HOME='$work/state' exec bash --norc --noprofile -i"; then
    echo "tmux cannot open a terminal here (no pseudo-terminals?): skipped"
    exit 77
  fi
  wait_for '$'
}

# brakvik started in the terminal with the arguments given (a recording of its keys in
# keys.rec), past its two help pages, at the entry screen; "status=N" shows when it ends.
start_at_entry() {
  t send-keys -t game "'$brakvik' --video=terminal --data='$data' $* --record=keys.rec; echo status=\$?" Enter
  wait_for "Press SPACE for more"
  t send-keys -t game Space
  wait_for "Halvard Skjelbre."
  t send-keys -t game Space
  wait_for "Enter the upper limit"
}

# Types the entry screen's two limits, each once the field before has echoed: the keyboard
# holds 15 keys, and a slow start (a sanitizer build on a busy machine) could leave both
# limits' 16 keys waiting at once, the last of them dropped.
type_limits() {
  t send-keys -t game 1000000
  wait_for ": 1000000"
  t send-keys -t game Enter
  t send-keys -t game -- -500000
  wait_for ": -500000"
  t send-keys -t game Enter
}
