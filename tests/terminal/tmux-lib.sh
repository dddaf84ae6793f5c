# The terminal tests' common part, sourced: a private tmux server in a temporary folder, the
# screen as text, waiting for text to show, and failing with the screen printed. Skips the
# test (status 77) where tmux is missing.
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
sock=$work/tmux.sock
t() { tmux -S "$sock" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null; rm -rf "$work"' EXIT

screen() { t capture-pane -p -t game; }
fail() {
  echo "FAIL: $*"
  echo "--- the screen:"
  screen
  exit 1
}
# Waits until the screen shows $1 (a fixed string), at most $2 seconds (default
# $wait_seconds, else 30).
wait_for() {
  local n=$((${2:-${wait_seconds:-30}} * 10))
  while ((n-- > 0)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for: $1"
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
