#!/usr/bin/env bash
# Installs what is needed, builds the desktop program and starts it on the
# active company in the data directory ($XDG_DATA_HOME/quorvane, else
# ~/.local/share/quorvane; a first company is created on the first start).
#   bash scripts/run.sh [program arguments]
# Environment: BUILD_DIR (default build), JOBS (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_GUI=ON
cmake --build "$BUILD_DIR" -j "$JOBS" --target quorvane
exec "$BUILD_DIR/src/shell/quorvane" "$@"
