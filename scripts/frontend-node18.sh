#!/usr/bin/env bash
# Builds the front end and runs its unit tests and type check under Node.js 18,
# the oldest Node.js the front end supports (Debian 12's), whatever Node.js this
# machine has. Node.js 18 comes from the npm registry's `node@18` package,
# installed once into the folder given (default build/node18).
#   bash scripts/frontend-node18.sh [folder]            build, unit tests, type check
#   bash scripts/frontend-node18.sh --install [folder]  only install Node.js 18, as
#                                                       folder/node_modules/.bin/node
#   bash scripts/frontend-node18.sh --built [folder]    unit tests and type check: the
#       build already ran under that Node.js (the program's build was configured
#       with -DQV_NODE=<that path>, as the test run does)
set -euo pipefail
cd "$(dirname "$0")/.."
MODE=all
case "${1:-}" in
  --install) MODE=install; shift ;;
  --built) MODE=built; shift ;;
esac
DIR=$(realpath -m "${1:-build/node18}")
NODE18="$DIR/node_modules/.bin/node"

if [ ! -x "$NODE18" ] || ! "$NODE18" --version | grep -q '^v18\.'; then
  mkdir -p "$DIR"
  npm install --no-save --no-audit --no-fund --prefix "$DIR" node@18 >/dev/null
fi
if [ "$MODE" = install ]; then exit 0; fi
echo "front end under $("$NODE18" --version)"

cd frontend
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
# The tools are started with Node.js 18 directly, not through npm (whose own
# newest releases need a newer Node.js).
if [ "$MODE" = all ]; then
  OUT=$(mktemp -d)
  trap 'rm -rf "$OUT"' EXIT
  "$NODE18" node_modules/vite/bin/vite.js build --logLevel warn --outDir "$OUT" --emptyOutDir
fi
"$NODE18" node_modules/vitest/vitest.mjs run --reporter=dot
"$NODE18" node_modules/vue-tsc/bin/vue-tsc.js --noEmit -p tsconfig.json
if [ "$MODE" = all ]; then
  echo "front end under Node.js 18: build, unit tests and type check passed"
else
  echo "front end under Node.js 18: unit tests and type check passed (its build ran in the program's build)"
fi
