# The shell tests' common part, sourced by a bash test before anything else:
#   $work              a temporary folder, removed on every way out (KEEP_WORK=1 keeps it
#                      and says where)
#   fail MSG           says "FAIL: MSG", counts it and goes on; die MSG says it and stops;
#                      on_failure, which a test may define, shows more after each (a screen,
#                      a log)
#   end_test           the test's end: status 1 after any failure, else 0
#   wait_until [-t SECONDS] COMMAND [ARGS...]
#                      runs COMMAND (a program or a function) until it succeeds; status 1 once
#                      SECONDS have passed, by default $wait_seconds
#   $wait_seconds      how long one wait for an event may take: TEST_WAIT_SECONDS, else 60;
#                      generous, for a loaded machine, and never waited out when all is well
#   has_line FILE RE   FILE has a line matching RE (for wait_until)
#   free_port          a loopback port nobody listens on now
#   wait_listening LOG PID
#                      a brakvik-server's port ($listen_port) once its LOG says it listens; status 1
#                      if it ends first or the wait runs out
#   track PID...       processes of the test's, stopped with all below them on every way out
#   stop_process PID...  stops them so now (SIGKILL), and reaps them
#   at_exit CMD        more clean-up, run (eval) first on the way out
#   need TOOL...       skips the test (status 77) where a tool is missing

wait_seconds=${TEST_WAIT_SECONDS:-60}
[[ $wait_seconds =~ ^[0-9]+$ ]] || { echo "TEST_WAIT_SECONDS: whole seconds, not '$wait_seconds'"; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/brakvik-test.XXXXXX")
failures=0
test_pids=()
test_exit_hooks=()

on_failure() { :; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  on_failure || true
}
die() {
  fail "$@"
  exit 1
}
end_test() {
  ((failures == 0)) || exit 1
  exit 0
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"; exit 77; }
  done
}

# Milliseconds of the wall clock.
test_now_ms() {
  local t=${EPOCHREALTIME//[!0-9]/}
  echo $((10#$t / 1000))
}

wait_until() {
  local seconds=$wait_seconds end
  if [[ ${1-} == -t ]]; then
    seconds=$2
    shift 2
  fi
  end=$(($(test_now_ms) + seconds * 1000))
  while :; do
    "$@" && return 0
    (($(test_now_ms) < end)) || return 1
    sleep 0.1
  done
}

has_line() { grep -q -- "$2" "$1" 2>/dev/null; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

test_server_port() {
  listen_port=$(sed -n 's/^brakvik-server: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1" 2>/dev/null)
  [[ -n $listen_port ]] && return 0
  kill -0 "$2" 2>/dev/null || return 2
  return 1
}
test_server_listens() {
  test_server_port "$@"
  local s=$?
  ((s == 1)) && return 1
  return 0 # listening, or gone: either way no more waiting
}
wait_listening() {
  listen_port=
  wait_until test_server_listens "$1" "$2" && [[ -n $listen_port ]]
}

track() { test_pids+=("$@"); }
stop_process() {
  local p kids
  for p in "$@"; do
    # A timeout(1) or a subshell passes SIGKILL on to nobody: its children go too, and theirs.
    kids=$(pgrep -P "$p") || true
    kill -KILL "$p" 2>/dev/null || true
    # shellcheck disable=SC2086
    [[ -z $kids ]] || stop_process $kids
    wait "$p" 2>/dev/null || true
  done
  return 0
}
at_exit() { test_exit_hooks+=("$1"); }

test_clean_up() {
  local status=$? hook
  set +e
  trap - EXIT
  for hook in "${test_exit_hooks[@]}"; do eval "$hook"; done
  stop_process "${test_pids[@]}"
  if [[ -n ${KEEP_WORK:-} && ${KEEP_WORK:-} != 0 ]]; then
    echo "work folder kept: $work"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap test_clean_up EXIT
# Stopped from outside: the same clean-up.
trap 'exit 1' INT TERM HUP
