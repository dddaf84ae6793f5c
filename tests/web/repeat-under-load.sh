#!/usr/bin/env bash
# The page's four tests, round after round, beside a full CPU load: their waits must hold on
# a busy machine as on a quiet one. Each round runs every test once; the first failure ends
# the rounds (its output is printed). stress-ng keeps every core busy meanwhile and is
# stopped on every way out; it also stops by itself once the longest the rounds may take
# has passed.
#   tests/web/repeat-under-load.sh SITE BUILD [RUNS]        (make test-web-load RUNS=20)
# RUNS: rounds (default 20, at most 200). LOAD_WORKERS: stress-ng's CPU workers (default:
# every core). TEST_LIMIT_SECONDS: the longest one test may take (default 1800). LOG_DIR:
# where each test's output is kept (default: a temporary folder, removed unless a test
# failed).
set -u
site=${1:?usage: repeat-under-load.sh SITE BUILD [RUNS]}
build=${2:?usage: repeat-under-load.sh SITE BUILD [RUNS]}
runs=${3:-20}
workers=${LOAD_WORKERS:-$(nproc)}
limit=${TEST_LIMIT_SECONDS:-1800}
here=$(cd "$(dirname "$0")" && pwd)
[[ $runs =~ ^[0-9]+$ ]] && ((runs >= 1 && runs <= 200)) || { echo "RUNS: 1 to 200, not '$runs'" >&2; exit 2; }
[[ -f $site/index.html && -x $build/brakvik ]] || { echo "no $site/index.html or $build/brakvik: make web build-tests" >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "stress-ng is not installed (scripts/install-deps test)" >&2; exit 2; }

logs=${LOG_DIR:-$(mktemp -d)}
mkdir -p "$logs"
load=
passed=0 failed=0 skipped=0
stop_load() {
  [[ -n $load ]] || return 0
  kill -TERM "$load" 2>/dev/null
  wait "$load" 2>/dev/null
  load=
}
trap 'stop_load; [[ -n ${LOG_DIR:-} || $failed != 0 ]] || rm -rf "$logs"' EXIT
trap 'exit 1' INT TERM HUP

# name | command
tests=(
  "web|/usr/bin/python3 $here/web_test.py --site $site --native $build/brakvik"
  "phone|/usr/bin/python3 $here/phone_test.py --site $site --native $build/brakvik"
  "offline|/usr/bin/python3 $here/offline_test.py --site $site --native $build/brakvik"
  "rooms|/usr/bin/python3 $here/rooms_test.py --site $site --build $build"
)

# The load's own bound: every test of every round at its longest, and a minute more.
stress-ng --cpu "$workers" --timeout $((runs * ${#tests[@]} * limit + 60))s --quiet &
load=$!
# Its workers running, within a minute (they start in moments).
for _ in $(seq 600); do
  (($(pgrep -c -P "$load") >= workers)) && break
  kill -0 "$load" 2>/dev/null || break
  sleep 0.1
done
(($(pgrep -c -P "$load") >= workers)) || { echo "stress-ng did not start its $workers workers" >&2; exit 2; }
echo "load: stress-ng --cpu $workers (pid $load) on $(nproc) cores; $runs rounds; logs in $logs"

started=$SECONDS
for round in $(seq "$runs"); do
  for t in "${tests[@]}"; do
    name=${t%%|*} cmd=${t#*|}
    log=$logs/$round-$name.log
    t0=$SECONDS
    # shellcheck disable=SC2086
    timeout "$limit" $cmd >"$log" 2>&1
    status=$?
    took=$((SECONDS - t0))
    if ((status == 0)); then
      passed=$((passed + 1))
      echo "round $round: $name passed (${took}s)"
    elif ((status == 77)); then
      skipped=$((skipped + 1))
      echo "round $round: $name skipped: $(tail -n 1 "$log")"
    else
      failed=$((failed + 1))
      echo "round $round: $name FAILED with status $status (${took}s); its output:"
      tail -n 40 "$log" | sed 's/^/  /'
      break 2
    fi
  done
done
stop_load
echo "$((SECONDS - started))s under load"
echo "load: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
