#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and opens the window in the current
# directory: the database file is looked for there, and written there when the
# program computes it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
program="$root/build/bin/zorventala"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MESSAGE
There is no display (DISPLAY and WAYLAND_DISPLAY are empty), so the window
cannot open here. On a machine without a screen, run it on a virtual one:

  xvfb-run -a -s "-screen 0 1024x768x24" "$program"

(xvfb-run comes with the xvfb package, which setup.sh installs).
MESSAGE
  exit 1
fi
exec "$program" "$@"
