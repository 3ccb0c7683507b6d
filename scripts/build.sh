#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Release build of everything into build/; binaries land in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZV_WERROR="${ZV_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
