#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   bash scripts/test.sh
# Environment: BUILD_DIR (default build), ASAN_BUILD_DIR (default build-asan),
# JOBS (default: all cores), QV_SKIP_SANITIZE=1 leaves out the sanitizer pass,
# QV_SKIP_NODE18=1 the front-end check under Node.js 18, QV_SANITIZE_SHARDS
# (default 24) the number of processes the sanitizer pass runs the C++ cases in.
#
# Two builds, each test in one of them or both:
# - the optimised build (BUILD_DIR): the desktop program, the import tool and
#   the fuzz targets; it runs the window tests, the fuzz tests and the C++ test
#   files that bound the time of some work (their bounds hold at their plain
#   value only there);
# - the sanitizer build (ASAN_BUILD_DIR, AddressSanitizer and
#   UndefinedBehaviorSanitizer): every C++ test case.
# The front end is built, and its unit tests and type check run once, under
# Node.js 18 (the oldest Node.js it supports); with QV_SKIP_NODE18=1 it is
# built with this machine's Node.js and they run in the optimised pass.
#
# The window tests leave part of the machine idle while they wait on the page,
# so the sanitizer build and the sanitizer tests run at a lower priority beside
# the optimised pass's tests and the Node.js 18 check; their output is shown
# once they are done.
#
# Each stage prints its elapsed and CPU time; the run ends with a summary of
# all of them, the slowest tests of each pass, and a warning naming the
# longest stage when the whole run took longer than 45 minutes, so a growing
# stage shows before CI's 90 run out.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

# The compiler cache keys on paths relative to the source root, so a clean
# clone in another folder reuses what earlier builds of the same sources
# compiled.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPRESS=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}

RUN_START=$(date +%s)
STAGE_FILE=$(mktemp)
SIDE_LOG=$(mktemp)
CLOCK_TICKS=$(getconf CLK_TCK)
# CPU seconds (user + system) of every child the shell of process $1 has
# waited for; a stage's CPU time is the difference around it. Fields 16 and 17
# of /proc/<pid>/stat count in clock ticks. The stage passes its own BASHPID
# (not $$), so that a stage run in a background subshell counts its own
# children.
children_cpu_ticks() {
  local stat; stat=$(< "/proc/$1/stat")
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( ${14} + ${15} ))
}
# stage NAME COMMAND...: runs COMMAND as one named stage. Stages run beside
# each other may finish in any order; each appends one line to STAGE_FILE.
stage() {
  local name=$1; shift
  local t0; t0=$(date +%s)
  local me=$BASHPID
  local c0; c0=$(children_cpu_ticks "$me")
  echo "=== stage: $name"
  local rc=0
  "$@" || rc=$?
  local dt=$(( $(date +%s) - t0 ))
  local cpu=$(( ($(children_cpu_ticks "$me") - c0) / CLOCK_TICKS ))
  local shown=$name
  if [ "${BESIDE:-0}" = 1 ]; then shown="$name *"; fi
  if [ "$rc" != 0 ]; then shown="$shown (failed)"; fi
  printf '%-28s %5d s  cpu %6d s\n' "$shown" "$dt" "$cpu" >> "$STAGE_FILE"
  echo "=== stage done: $name in ${dt} s (cpu ${cpu} s)$([ "$rc" != 0 ] && echo ", failed")"
  return $rc
}
# slowest LOG LABEL: the 20 slowest tests of one ctest run, from its output.
slowest() {
  echo "=== the 20 slowest tests of the $2"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$1" \
    | sort -rn | head -20 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
}
summary() {
  local rc=$?
  local total=$(( $(date +%s) - RUN_START ))
  echo "=== stage times (* ran beside the optimised pass's tests and the Node.js 18 check, at a lower priority)"
  sed 's/^/  /' "$STAGE_FILE"
  printf '  %-28s %5d s (%d min %d s)\n' "total" "$total" $(( total / 60 )) $(( total % 60 ))
  if [ "$total" -gt 2700 ]; then
    local longest
    longest=$(sed -E 's/^(.*[^ ]) +([0-9]+) s  cpu.*/\2 \1/' "$STAGE_FILE" | sort -n -r | head -1 \
              | awk '{ m = int($1 / 60); $1 = ""; printf "%s (%d min)", substr($0, 2), m }')
    echo "WARNING: the test run took more than 45 minutes ($(( total / 60 )) min) on $(nproc) cores; CI allows 90." \
         "The longest stage is $longest."
  fi
  rm -f "$STAGE_FILE" "$SIDE_LOG" "${TEST_LOG:-}" "${ASAN_TEST_LOG:-}"
  return $rc
}
trap summary EXIT

stage dependencies bash scripts/install-deps.sh

# The map of the code: no lower layer includes a higher one, and every
# layer's top folders are areas of the README's table.
stage layer-check python3 scripts/check_layers.py

BUILD_DIR=${BUILD_DIR:-build}
ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
# GCC's heap may grow to 1 GB before it collects its garbage (a twentieth less
# compile time) where the memory available leaves 3 GB to each compile job.
GCC_HEAP_MB=0
MEM_AVAILABLE_KB=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
if [ "${MEM_AVAILABLE_KB:-0}" -ge $(( JOBS * 3 * 1024 * 1024 )) ]; then GCC_HEAP_MB=1024; fi
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi
SANITIZE=1
if [ "${QV_SKIP_SANITIZE:-0}" = "1" ]; then SANITIZE=0; fi
NODE18=1
if [ "${QV_SKIP_NODE18:-0}" = "1" ]; then NODE18=0; fi

# Without the sanitizer pass the optimised build runs every C++ case itself.
TEST_SET=timing
if [ "$SANITIZE" = 0 ]; then TEST_SET=all; fi
# The program's front end is built with Node.js 18, so that its one build also
# shows that the build tools work there; the Node.js 18 check after the tests
# then runs only the unit tests and the type check.
NODE_ARGS=()
if [ "$NODE18" = 1 ]; then
  stage node18-install bash scripts/frontend-node18.sh --install "$BUILD_DIR/node18"
  NODE_ARGS=(-DQV_NODE="$(realpath -m "$BUILD_DIR/node18")/node_modules/.bin/node")
fi
stage configure cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_WERROR="$WERROR" -DQV_BUILD_BENCH=OFF -DQV_DEBUG_INFO=lines -DQV_TEST_SET="$TEST_SET" -DQV_TEST_SHARDS=0 -DQV_GCC_HEAP_MB="$GCC_HEAP_MB" \
  "${NODE_ARGS[@]}"
if [ "$SANITIZE" = 1 ]; then
  # No window shell, no benchmarks, no fuzz build.
  stage sanitizer-configure cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
        -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF -DQV_FUZZ=OFF -DQV_WERROR="$WERROR" -DQV_TEST_SET=all \
        -DQV_TEST_SHARDS="${QV_SANITIZE_SHARDS:-24}" -DQV_DEBUG_INFO=lines -DQV_GCC_HEAP_MB="$GCC_HEAP_MB"
fi
if [ -d "$BUILD_DIR/src/shell" ]; then
  stage frontend-build cmake --build "$BUILD_DIR" -j "$JOBS" --target qv_frontend
fi
stage cxx-build cmake --build "$BUILD_DIR" -j "$JOBS"

# The side line: what runs beside the optimised build's tests, at a lower
# priority so that the window tests keep the processor they wait on. The
# sanitizer tests follow their build at once: their longest shard (one case
# of several minutes) then starts early instead of ending the run.
side_line() {
  BESIDE=1
  if [ "$SANITIZE" = 1 ]; then
    stage sanitizer-build nice -n 15 cmake --build "$ASAN_DIR" -j "$JOBS" --target quorvane_tests
    # glibc keeps the stacks of ended threads for new ones instead of
    # unmapping them: the sanitizer leaves an ended thread's stack marked in
    # its shadow, and a file SQLite maps later at that address (a log's index)
    # then reads as a bad stack write inside SQLite, in a test that forks after
    # earlier tests' threads have ended.
    # The sanitizer's allocator keeps the memory it freed instead of handing it
    # back to the system every few seconds: the tests' processes are short, and
    # taking the pages back cost a third of their system time.
    GLIBC_TUNABLES=glibc.pthread.stack_cache_size=4294967296 \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ASAN_OPTIONS=detect_leaks=1:allocator_release_to_os_interval_ms=-1 \
      LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
      stage sanitizer-tests nice -n 15 ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" \
      | tee "$ASAN_TEST_LOG"
    slowest "$ASAN_TEST_LOG" "sanitizer pass"
  fi
}
ASAN_TEST_LOG=$(mktemp)
side_line > "$SIDE_LOG" 2>&1 &
SIDE_PID=$!

EXCLUDE=()
if [ "$NODE18" = 1 ]; then EXCLUDE=(-E '^frontend\.(unit|typecheck)$'); fi
TEST_LOG=$(mktemp)
tests_rc=0
stage tests ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "${EXCLUDE[@]}" \
  | tee "$TEST_LOG" || tests_rc=$?
# The front end's tools must keep working on Debian 12's Node.js 18 even when
# this machine's own Node.js is newer.
if [ "$NODE18" = 1 ]; then
  NODE18_MODE=()
  if [ -d "$BUILD_DIR/src/shell" ]; then NODE18_MODE=(--built); fi
  stage frontend-node18 bash scripts/frontend-node18.sh "${NODE18_MODE[@]}" "$BUILD_DIR/node18" || tests_rc=$?
fi

side_rc=0
wait "$SIDE_PID" || side_rc=$?
echo "=== what ran beside the tests: the sanitizer build and the sanitizer tests"
cat "$SIDE_LOG"
slowest "$TEST_LOG" "optimised pass"
if [ "$tests_rc" != 0 ] || [ "$side_rc" != 0 ]; then
  echo "FAILED: $([ "$tests_rc" != 0 ] && echo "the optimised pass's tests or the Node.js 18 check ")$([ "$side_rc" != 0 ] && echo "what ran beside them (see above)")"
  exit 1
fi
