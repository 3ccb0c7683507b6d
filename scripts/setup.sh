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

missing=()
for p in "${packages[@]}"; do
  # A node of another origin (NodeSource's package brings its own npm and
  # conflicts with Debian's npm) serves as well.
  case "$p" in nodejs | npm) command -v "${p%js}" >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
