#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web edition's WebAssembly modules with Debian's emscripten into
# web/public/wasm/ (see docs/web.md):
#   zv-page.js/.wasm       the page's module (analysis, controller, record)
#   zv-build.js/.wasm      the database's build, one thread
#   zv-build-mt.js/.wasm/.worker.js   the same with two threads (cross-origin isolated pages)
#   scripts/web-wasm.sh [--test]   --test: then the node smoke test
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/web/public/wasm
work=${ZV_WEB_BUILD_DIR:-$root/build-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
test_after=no
for arg in "$@"; do
  case $arg in
    --test) test_after=yes ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done
if ! command -v emcmake >/dev/null; then
  echo "emscripten is missing: sudo apt-get install emscripten" >&2
  exit 1
fi
"$root/scripts/fetch-sqlite.sh" "$work/sqlite"
launcher=
command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
jobs=${JOBS:-2}
# Three configurations, the presets of CMakePresets.json: the build modules
# for speed (st without threads, mt with them), the page module for size
# (page: the code every visit downloads; its own code's work per click is
# tiny, and it catches no exception).
# Presets are read from the current folder.
for kind in st mt page; do
  (cd "$root" && cmake --preset $kind -B "$work/$kind" -DZV_SQLITE_SOURCE_DIR="$work/sqlite" $launcher \
    ${ZV_WERROR:+-DZV_WERROR=$ZV_WERROR} >/dev/null)
done
cmake --build "$work/st" --target zv-build -j"$jobs"
cmake --build "$work/mt" --target zv-build-mt -j"$jobs"
cmake --build "$work/page" --target zv-page -j"$jobs"
mkdir -p "$out"
cp "$work/st/bin/zv-build.js" "$work/st/bin/zv-build.wasm" "$work/page/bin/zv-page.js" "$work/page/bin/zv-page.wasm" \
  "$work/mt/bin/zv-build-mt.js" "$work/mt/bin/zv-build-mt.wasm" "$work/mt/bin/zv-build-mt.worker.js" "$out/"
# The loaders are CommonJS scripts, in a folder of web/, whose package.json
# makes .js files ES modules for node: node would load them (and the thread
# module's worker) as ES modules, without the factory they export.
printf '{ "type": "commonjs" }\n' >"$out/package.json"
echo "WebAssembly modules in $out"
if [ $test_after = yes ]; then
  node --no-experimental-fetch "$root/web/bindings/smoke_test.mjs" "$out" "${ZV_DATABASE:-}"
fi
