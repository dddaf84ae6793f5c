#!/usr/bin/env bash
# Checks a built Debian package as a user gets it: its control fields and file modes, the
# desktop entry, AppStream metadata and manual page through their validators, and a scripted
# headless game played by the unpacked program from another folder, without --data.
#   tests/package/check-package.sh build-release/brakvik_<version>_<arch>.deb
set -u
deb=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
script=winner
source "$src/tests/lib/test-lib.sh"

# Control fields.
dpkg-deb -f "$deb" >"$work/control" || die "$deb is no Debian package"
field() { sed -n "s/^$1: //p" "$work/control"; }
[ "$(field Package)" = brakvik ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
case "$(field Depends)" in *libsdl2-*libtinfo*) ;; *) fail "Depends: $(field Depends)" ;; esac
[ -n "$(field Description)" ] || fail "no Description"
[ "$(basename "$deb")" = "brakvik_$(field Version)_$(field Architecture).deb" ] ||
  fail "file name $(basename "$deb")"

# Every entry root's, nothing writable by group or others, no set-id bits.
dpkg-deb -c "$deb" >"$work/contents"
awk '$2 != "root/root" || $1 ~ /^.....w|^........w|s|S/ { print; found = 1 } END { exit found }' \
  "$work/contents" || fail "owners or modes above"

# The unpacked package: the programs where Debian keeps games', the game's picture files in
# the data folder beside them.
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in brakvik brakvik-server; do
  [ -x "$root/usr/games/$program" ] || fail "no usr/games/$program"
done
[ ! -e "$root/usr/bin" ] || fail "usr/bin is in the package: $(ls "$root/usr/bin")"
for f in spillehi.raw smlfntcp.raw graf.raw; do
  [ -f "$root/usr/share/brakvik/$f" ] || fail "no usr/share/brakvik/$f"
done

# Each kind of metadata must be there, and each file must pass its validator.
mapfile -t desktops < <(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null)
mapfile -t metainfos < <(find "$root/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
mapfile -t manpages < <(find "$root/usr/share/man/man6" -name '*.6*' 2>/dev/null)
[ ${#desktops[@]} -gt 0 ] || fail "no desktop entry in usr/share/applications"
[ ${#metainfos[@]} -gt 0 ] || fail "no AppStream metadata in usr/share/metainfo"
[ ${#manpages[@]} -gt 0 ] || fail "no manual page in usr/share/man/man6"
for f in "${desktops[@]}"; do
  out=$(desktop-file-validate "$f" 2>&1) && ! grep -qE "error|warning" <<<"$out" ||
    fail "desktop-file-validate ${f#"$root"}: $out"
  # The menu starts the program by its full path: /usr/games is not on every session's PATH.
  exec_line=$(sed -n 's/^Exec=//p' "$f")
  [ "$exec_line" = /usr/games/brakvik ] || fail "${f#"$root"} starts '$exec_line'"
done
for f in "${metainfos[@]}"; do
  appstreamcli validate --no-net "$f" >"$work/out" 2>&1 || { cat "$work/out"; fail "appstreamcli ${f#"$root"}"; }
done
if [ ${#metainfos[@]} -gt 0 ]; then
  # The tree as a whole: the metadata's launchable must be the desktop entry shipped with it.
  appstreamcli validate-tree --no-net "$root" >"$work/out" 2>&1 || { cat "$work/out"; fail "appstreamcli validate-tree"; }
fi
for f in "${manpages[@]}"; do
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$f" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man ${f#"$root"}: $out"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$f" 2>/dev/null | grep -q . || fail "man ${f#"$root"} shows nothing"
done

# A game from an empty folder elsewhere, as a player starts it: the program must find its
# picture files in the unpacked package.
mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere" || exit 1
HOME=$work/home XDG_STATE_HOME=$work/home/state "$root/usr/games/brakvik" --video=headless \
  --keys="$src/tests/scripts/$script.keys" --dump-screen="$work/screen" \
  --dump-state="$work/state.json" >"$work/stdout" 2>"$work/stderr"
echo $? >"$work/status"
for part in status screen state.json; do
  if ! cmp -s "$work/$part" "$src/tests/expected/$script.$part"; then
    fail "the game of $script.keys: $part differs"
    diff "$src/tests/expected/$script.$part" "$work/$part" | head -10
    head -5 "$work/stderr"
  fi
done

((failures > 0)) || echo "package $(basename "$deb"): all checks passed"
end_test
