#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   bash scripts/test.sh
# Environment: BUILD_DIR (default build), JOBS (default: all cores),
# QV_SKIP_SANITIZE=1 leaves out the sanitizer pass, QV_SKIP_NODE18=1 the
# front-end check under Node.js 18, QV_SANITIZE_SHARDS (default 24) the number
# of processes the sanitizer pass runs the C++ cases in.
# Each stage prints its elapsed and CPU time; the run ends with a summary of
# all of them and a warning naming the longest stage when the whole run took
# longer than 45 minutes, so a growing stage shows before CI's 90 run out.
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
STAGE_LINES=()
LONGEST_STAGE=""
LONGEST_SECONDS=-1
CLOCK_TICKS=$(getconf CLK_TCK)
# CPU seconds (user + system) of every child this shell has waited for; a
# stage's CPU time is the difference around it. Fields 16 and 17 of
# /proc/<pid>/stat count in clock ticks.
children_cpu_ticks() {
  local stat; stat=$(< "/proc/$$/stat")
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( ${14} + ${15} ))
}
stage() {
  local name=$1; shift
  local t0; t0=$(date +%s)
  local c0; c0=$(children_cpu_ticks)
  echo "=== stage: $name"
  "$@"
  local dt=$(( $(date +%s) - t0 ))
  local cpu=$(( ($(children_cpu_ticks) - c0) / CLOCK_TICKS ))
  STAGE_LINES+=("$(printf '%-28s %5d s  cpu %6d s' "$name" "$dt" "$cpu")")
  if [ "$dt" -gt "$LONGEST_SECONDS" ]; then LONGEST_SECONDS=$dt; LONGEST_STAGE=$name; fi
  echo "=== stage done: $name in ${dt} s (cpu ${cpu} s)"
}
summary() {
  local rc=$?
  local total=$(( $(date +%s) - RUN_START ))
  echo "=== stage times"
  for l in "${STAGE_LINES[@]}"; do echo "  $l"; done
  printf '  %-28s %5d s (%d min %d s)\n' "total" "$total" $(( total / 60 )) $(( total % 60 ))
  if [ "$total" -gt 2700 ]; then
    echo "WARNING: the test run took more than 45 minutes ($(( total / 60 )) min) on $(nproc) cores; CI allows 90." \
         "The longest stage is $LONGEST_STAGE ($(( LONGEST_SECONDS / 60 )) min)."
  fi
  return $rc
}
trap summary EXIT

stage dependencies bash scripts/install-deps.sh

# The map of the code: no lower layer includes a higher one, and every
# layer's top folders are areas of the README's table.
stage layer-check python3 scripts/check_layers.py

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi

stage configure cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_WERROR="$WERROR" -DQV_BUILD_BENCH=OFF -DQV_DEBUG_INFO=lines
if [ -d "$BUILD_DIR/src/shell" ]; then
  stage frontend-build cmake --build "$BUILD_DIR" -j "$JOBS" --target qv_frontend
fi
stage cxx-build cmake --build "$BUILD_DIR" -j "$JOBS"
stage tests ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"

# The front end's tools must keep working on Debian 12's Node.js 18 even when
# this machine's own Node.js is newer.
if [ "${QV_SKIP_NODE18:-0}" != "1" ]; then
  stage frontend-node18 bash scripts/frontend-node18.sh "$BUILD_DIR/node18"
fi

# The same C++ suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (no window shell, no benchmarks, no fuzz build). Skip with QV_SKIP_SANITIZE=1.
if [ "${QV_SKIP_SANITIZE:-0}" != "1" ]; then
  ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
  stage sanitizer-configure cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
        -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF -DQV_FUZZ=OFF -DQV_WERROR="$WERROR" \
        -DQV_TEST_SHARDS="${QV_SANITIZE_SHARDS:-24}" -DQV_DEBUG_INFO=lines
  stage sanitizer-build cmake --build "$ASAN_DIR" -j "$JOBS" --target quorvane_tests
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
    stage sanitizer-tests ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS"
fi
