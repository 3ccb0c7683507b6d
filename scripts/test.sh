#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, runs
# every test, then runs the engine's tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh

echo "== formatting" >&2
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== sanitized engine tests" >&2
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_WERROR=ON -DZV_SANITIZE=ON \
  -DZV_WITH_WINDOW=OFF -DZV_WITH_BENCH=OFF >/dev/null
cmake --build build-sanitize --parallel "$jobs"
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs")

echo "== release build and all tests" >&2
ZV_WERROR=ON scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$jobs")
