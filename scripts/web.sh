#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition: installs what is missing (emscripten, chromium and node
# from Debian, the page's packages from its lock file), builds the engine's
# WebAssembly and the page into web/dist, and serves it on
# http://127.0.0.1:8080 with the headers for cross-origin isolation.
#   scripts/web.sh           build and serve (PORT chooses another port)
#   scripts/web.sh --build   only build
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
case "${1:-}" in
  --build) serve=0 ;;
  "") ;;
  *)
    echo "usage: scripts/web.sh [--build]" >&2
    exit 2
    ;;
esac

scripts/install-missing.sh emscripten chromium nodejs npm

# The engine compiled to WebAssembly (into web/public/wasm), when its script
# is there.
if [ -x scripts/web-wasm.sh ]; then
  scripts/web-wasm.sh
fi

cd web
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
npm run --silent build

[ "$serve" -eq 1 ] || exit 0
echo "Serving web/dist; stop with Ctrl+C." >&2
exec node scripts/serve.mjs
