#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvane needs.
# Idempotent and non-interactive; runs `apt-get update` once per call.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache mold pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libfmt-dev libssl-dev libargon2-dev
  libcurl4-openssl-dev libgdk-pixbuf-2.0-dev libharfbuzz-dev libpoppler-cpp-dev libzip-dev zlib1g-dev libpugixml-dev
  libfreexl-dev libbrotli-dev brotli uuid-dev libre2-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth
  tesseract-ocr
  nodejs
  python3 curl
  # The Web Connector tests make a self-signed certificate for their local HTTPS stand-in.
  openssl
  # The dialog and print tests run a private session bus with a stand-in desktop
  # portal; the print window test reads the printed page with pdftotext.
  dbus-daemon python3-dbus python3-gi poppler-utils
  # Every PDF embeds Liberation Sans (Helvetica's metrics), with Droid Sans
  # Fallback for the letters it lacks (Chinese, Japanese, Korean), Noto Sans
  # Arabic, Hebrew and Devanagari for those scripts, DejaVu Sans where Noto is
  # missing; the letters of every other script are set in the installed font
  # fontconfig finds for them (Noto Sans Thai, Khmer, Georgian, Ethiopic and
  # the other scripts of fonts-noto-core).
  fonts-liberation2 fonts-droid-fallback fonts-noto-core fonts-dejavu-core
  fontconfig libfontconfig-dev
  # The document tests check every PDF with qpdf and draw the font files'
  # own letters with FreeType beside the rendered pages.
  qpdf libfreetype-dev
  # Benchmarks only (bench/ledger_vs_plaintext): the plain-text ledger tool as the reference.
  ledger
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Debian's nodejs ships npm separately; other node builds bundle it.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The front end's build tools need Node.js 18.19 or later (package.json
# "engines"; Debian 12 ships 18.19). Say so plainly instead of letting the
# build fail later with a module error.
NODE_MIN=18.19.0
if ! command -v node >/dev/null 2>&1; then
  echo "Node.js is missing: install Debian's nodejs package (Node.js $NODE_MIN or later)." >&2
  exit 1
fi
node_version=$(node --version | sed 's/^v//')
if [ "$(printf '%s\n%s\n' "$NODE_MIN" "$node_version" | sort -V | head -1)" != "$NODE_MIN" ]; then
  echo "Node.js $node_version is too old for the front end's build tools: Node.js $NODE_MIN or later is needed (Debian 12's nodejs package is new enough)." >&2
  exit 1
fi
