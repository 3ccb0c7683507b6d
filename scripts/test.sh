#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The everyday test run: installs what is missing, checks the formatting,
# builds everything in release with warnings as errors, and runs every test
# with CTest. The sanitizer stages are in .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
start=$SECONDS

scripts/setup.sh

echo "== formatting" >&2
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== release build" >&2
ZV_WERROR=ON scripts/build.sh
built=$SECONDS

echo "== every test" >&2
(cd build && ctest --output-on-failure --parallel "$jobs")
echo "== the web page in Chromium" >&2
web_start=$SECONDS
scripts/web.sh --build
# The page is given a full database; one is computed here when none is at hand.
database="$(realpath -m "${ZV_DATABASE:-build/web-db/Зорвентала.dat}")"
if [ ! -f "$database" ]; then
  mkdir -p "$(dirname "$database")"
  build/bin/zorventala-cli build --dir "$(dirname "$database")" >/dev/null
fi
(cd web && ZV_DATABASE="$database" node --test --test-concurrency=1 tests/)
echo "== web tests $((SECONDS - web_start)) s" >&2

echo "== test.sh: build $((built - start)) s, tests $((SECONDS - built)) s" >&2
