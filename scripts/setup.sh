#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package the project needs; quick when all are present.
# (qt6-charts-dev needs the OpenGL module's CMake files but does not pull them in.)
set -euo pipefail

packages=(
  g++ cmake make
  libgtest-dev libbenchmark-dev
  nlohmann-json3-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev fonts-dejavu-core
  qt6-tools-dev qt6-l10n-tools
  libsqlite3-dev
  xvfb xauth
  clang-format
  chromium
  pandoc desktop-file-utils appstream dpkg-dev file lintian x11-utils
  emscripten nodejs npm ccache
)

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"
