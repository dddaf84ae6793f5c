#!/usr/bin/env bash
# A player's notes at waits the screen says nothing of, and the question before F10 F10 ends
# the game: shown with the comforts (a recording of a person at a keyboard), and where the
# screen says nothing else; a script without them plays as the keys always meant.
set -u
brakvik=$1 data=$2
source "$(dirname "$0")/../lib/test-lib.sh"

opening='<Space><Space>
1000000<Enter> -500000<Enter>
Ann<Enter> Bob<Enter> <Enter>'
buy='<F8>B0<Enter>100<Enter>'
ruin="<F2> $buy<Space> <F8>L20000000<Enter> <F1> <F1> <F1>"

# header | keys | exit status | row | text the row starts with (empty: a blank row)
cases=(
  "comfort|$buy|3|48| Press any key"
  "comfort|$buy x|3|48|"
  "comfort|$ruin|3|14|         Press any key"
  "comfort|<F10><F10>|3|46| Quit the game (Y/N)?"
  "comfort|<F10><F10>n|3|50|F1 Next"
  "comfort|<F10><F10><F1>|3|46|"
  "comfort|<F10><F10>y|3|10|         The one with the best result was Bob."
  "comfort|<F10><F10>y|3|48| Press any key"
  "comfort|<F10><F10>y<Space>|0|1|Halvard Skjelbre"
  "|$buy|3|48|"
  "|<F10><F10>|3|10|         The one with the best result was Bob."
  "|<F10><F10>|3|46|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r header keys want row text <<<"$c"
  printf '# brakvik keys seed=4 %s\n%s\n%s\n' "$header" "$opening" "$keys" >"$work/s.keys"
  "$brakvik" --video=headless --data="$data" --keys="$work/s.keys" \
    --dump-screen="$work/screen" >/dev/null
  status=$?
  got=$(sed -n "${row}p" "$work/screen" | sed 's/ *$//')
  if [ "$status" != "$want" ] || { [ -z "$text" ] && [ -n "$got" ]; } || [[ "$got" != "$text"* ]]; then
    fail "[$header] $keys: status $status (want $want), row $row: '$got' (want '$text')"
  fi
done

# With the comforts, N at the question goes back to the menu exactly as "F1 Return" does.
printf '# brakvik keys seed=4 comfort\n%s\n%s\n' "$opening" "<F10><F1> <F2>" >"$work/a.keys"
printf '# brakvik keys seed=4 comfort\n%s\n%s\n' "$opening" "<F10><F10>n <F2>" >"$work/b.keys"
for s in a b; do
  "$brakvik" --video=headless --data="$data" --keys="$work/$s.keys" \
    --dump-screen="$work/$s.screen" --dump-state="$work/$s.json" >/dev/null
done
cmp -s "$work/a.screen" "$work/b.screen" || fail "the screen after N differs"
cmp -s "$work/a.json" "$work/b.json" || fail "the game after N differs"
end_test
