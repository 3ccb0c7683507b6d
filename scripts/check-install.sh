#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what `cmake --install` and `cpack -G DEB` give, from a build that is
# already made (default build/, as scripts/build.sh leaves it; the man pages
# need pandoc, which setup.sh installs):
#   every file in its place under a temporary prefix, the desktop entry and
#   the metainfo valid, the installed programs running, the window known to
#   the desktop by its entry's StartupWMClass and an icon (under Xvfb), one
#   database for the window and the command line, the Debian package built
#   with its dependencies taken from the binaries, the same files in it, and
#   lintian finding no error and no warning in it.
# Usage: scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
id=io.github.zorventala.Zorventala
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

expected=(
  bin/zorventala
  bin/zorventala-cli
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/64x64/apps/$id.png
  share/icons/hicolor/128x128/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/metainfo/$id.metainfo.xml
  share/man/man1/zorventala-cli.1.gz
  share/man/man1/zorventala.1.gz
  share/doc/zorventala/changelog.Debian.gz
  share/doc/zorventala/copyright
  share/lintian/overrides/zorventala
)

# Every expected file, and nothing else.
check_tree() {
  local root="$1" what="$2"
  for f in "${expected[@]}"; do
    [ -s "$root/$f" ] || fail "$what lacks $f"
  done
  local listed found
  listed="$(printf '%s\n' "${expected[@]}" | sort)"
  found="$(cd "$root" && find . -type f | sed 's|^\./||' | sort)"
  [ "$listed" = "$found" ] || fail "$what holds other files than expected:
$(diff <(echo "$listed") <(echo "$found") || true)"
}

echo "== install into a temporary prefix" >&2
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_tree "$prefix" "the install"
file "$prefix/bin/zorventala" | grep -q ELF || fail "bin/zorventala is not a program"
# A query is a whole process: the command line loads no shared library.
file "$prefix/bin/zorventala-cli" | grep -Eq 'static-pie linked|statically linked' ||
  fail "bin/zorventala-cli is not linked statically: $(file -b "$prefix/bin/zorventala-cli")"
file "$prefix/share/icons/hicolor/48x48/apps/$id.png" | grep -q "PNG image data, 48 x 48" ||
  fail "the 48x48 icon is not a 48x48 PNG"

echo "== desktop entry and metainfo" >&2
desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'Exec=zorventala --user-data' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not start the program with --user-data"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")"
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

echo "== the installed programs" >&2
index="$("$prefix/bin/zorventala-cli" index h5 g6 h6 f7 g7 h7 e8 f8 g8 h8)"
[ "$index" = 44989 ] || fail "installed zorventala-cli index printed '$index', not 44989"
version="$(sed -n 's/^project(Zorventala VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$("$prefix/bin/zorventala-cli" --version)" = "zorventala-cli $version" ] || fail "zorventala-cli --version"
[ "$("$prefix/bin/zorventala" --version)" = "zorventala $version" ] || fail "zorventala --version"
# Started as the menu entry starts it, the window makes its data directory
# and asks there for the database; the question stays open until timeout.
status=0
XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/zorventala" --user-data \
  >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "zorventala --user-data ended with status $status before its question"
[ -d "$work/data/zorventala" ] || fail "zorventala --user-data did not make \$XDG_DATA_HOME/zorventala"

echo "== one database for the window and the command line" >&2
XDG_DATA_HOME="$work/data" "$prefix/bin/zorventala-cli" build --user-data >/dev/null 2>&1 ||
  fail "zorventala-cli build --user-data failed"
[ -s "$work/data/zorventala/Зорвентала.dat" ] || fail "build --user-data wrote no \$XDG_DATA_HOME/zorventala/Зорвентала.dat"
mkdir "$work/empty"
goal="h5 g6 h6 f7 g7 h7 e8 f8 g8 h8"
distance="$(cd "$work/empty" && XDG_DATA_HOME="$work/data" "$prefix/bin/zorventala-cli" analyze "$goal" 2>"$work/note" |
  head -n 1)"
[ "$distance" = 0 ] || fail "zorventala-cli analyze in an empty directory did not find the data directory's database"
grep -q "using $work/data/zorventala/Зорвентала.dat" "$work/note" || fail "zorventala-cli did not say which file it used"

echo "== the window on an X display: WM_CLASS and icon" >&2
# The window finds the database just built, so no question stands in front
# of it; its class and icon are read from the X server.
XDG_DATA_HOME="$work/data" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" --user-data >/dev/null 2>&1 &
  program=$!
  window=""
  for _ in $(seq 100); do
    window="$(xwininfo -root -children 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \":)\".*/\1/p" | head -n 1)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
  xprop -id "$window" WM_CLASS _NET_WM_ICON | head -n 2 >"$2"
  kill "$program"
' check "$prefix/bin/zorventala" "$work/xprop" || fail "the window could not be read under Xvfb"
grep -qx "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" "$work/xprop" ||
  fail "the window's WM_CLASS is not the desktop entry's StartupWMClass '$wm_class': $(head -n 1 "$work/xprop")"
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$work/xprop" || fail "the window sets no _NET_WM_ICON"

echo "== Debian package" >&2
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/zorventala_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libqt6core6 libstdc++6 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "the package's Depends lacks $library: $depends"
done
dpkg-deb -x "$deb" "$work/unpacked"
check_tree "$work/unpacked/usr" "the package"
index="$("$work/unpacked/usr/bin/zorventala-cli" index h5 g6 h6 f7 g7 h7 e8 f8 g8 h8)"
[ "$index" = 44989 ] || fail "the packaged zorventala-cli index printed '$index', not 44989"

echo "== lintian" >&2
# Every finding is shown; errors and warnings fail the check.
lintian -I --pedantic --fail-on error,warning "$deb" >&2 || fail "lintian finds errors or warnings in the package"

echo "check-install: all files installed and packaged, entries valid ($(basename "$deb"); Depends: $depends)" >&2
