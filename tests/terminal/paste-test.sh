#!/usr/bin/env bash
# A paste in a real terminal (tmux, bracketed paste): the whole player entry pasted at once,
# more than the keyboard buffer's 15 keys, goes field by field and reaches the play screen.
# Usage: paste-test.sh BRAKVIK DATA_DIR
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/tmux-lib.sh"

open_terminal
start_at_entry --seed=1

# Both limits and three names in one paste (tmux sends its line breaks as CR).
printf '1000000\n-500000\nDan\nEve\nFay\n\n' >"$work/entry.txt"
t load-buffer -b entry "$work/entry.txt"
t paste-buffer -p -b entry -t game
wait_for "F1 Next"
echo "ok: the pasted entry reached the play screen"

t send-keys -t game C-c
wait_for "status=130"
grep -qx -- '- 5 0 0 0 0 0 <Enter>' "$work/keys.rec" && grep -qx 'F a y <Enter>' "$work/keys.rec" ||
  die "the recording lacks the pasted keys: $(cat "$work/keys.rec")"
echo "ok: the recording holds the pasted keys"
echo "paste test: all passed"
