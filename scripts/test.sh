#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
#   bash scripts/test.sh
# Environment: BUILD_DIR (default build), JOBS (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR="$WERROR"
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (no window shell, no benchmarks). Skip with QV_SKIP_SANITIZE=1.
if [ "${QV_SKIP_SANITIZE:-0}" != "1" ]; then
  ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
        -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF -DQV_WERROR="$WERROR"
  cmake --build "$ASAN_DIR" -j "$JOBS"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS"
fi
