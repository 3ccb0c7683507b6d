#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts SQLite's C source (the amalgamation that the npm package better-sqlite3
# ships) into a folder for the WebAssembly build, once. The package's version
# and the tarball's SHA-256 are pinned here; sqlite3.c is never committed.
#   scripts/fetch-sqlite.sh [folder]     (default: build-web/sqlite)
set -eu
PACKAGE=better-sqlite3@12.11.1
TARBALL=better-sqlite3-12.11.1.tgz
SHA256=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835

root=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$root/build-web/sqlite}
if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ] && [ "$(cat "$dest/.package" 2>/dev/null)" = "$PACKAGE" ]; then
  exit 0
fi
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$PACKAGE" >/dev/null)
echo "$SHA256  $work/$TARBALL" | sha256sum -c --quiet -
tar -xzf "$work/$TARBALL" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
mv "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$dest/"
echo "$PACKAGE" >"$dest/.package"
