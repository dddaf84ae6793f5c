# The window tests' common part, sourced at the top of a test with its arguments: the test
# runs again inside a virtual X server (xvfb-run), needing the tools named in $x_tools; then
# tests/lib/test-lib.sh (its work folder is also the window's settings folder, never the real
# home), and the game's process ($pid) stopped on every way out. Skips (77) where Xvfb is not
# installed.
if [[ ${1-} != --inside ]]; then
  if ! command -v Xvfb >/dev/null || ! command -v xvfb-run >/dev/null; then
    echo "SKIP: Xvfb is not installed (scripts/install-deps installs it)"
    exit 77
  fi
  for tool in $x_tools; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
  done
  # A screen large enough for a resized window, unless the test names one ($x_screen, WxH);
  # -a picks a free display number.
  exec xvfb-run -a -s "-screen 0 ${x_screen:-1280x1024}x24 -nolisten tcp" bash "$0" --inside "$@"
fi
shift

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

# Under AddressSanitizer: leave out what system libraries keep until exit.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pid=
at_exit '[[ -z $pid ]] || stop_process "$pid"'
# The window's settings file and the kept game go here, never into the real home.
export XDG_CONFIG_HOME=$work/config
export XDG_STATE_HOME=$work/state

# Waits until the program $pid has ended; sets `status` to its exit status, or to "timeout".
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_end() {
  status=timeout
  wait_until ended || return 0
  status=0
  wait "$pid" || status=$?
  pid=
}

# Waits for the first visible window of the program $pid; sets `wid` (empty if none came).
wait_window() {
  wid=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || true
  [[ -n $wid ]]
}
