#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Each man page given renders without a groff warning, paginated as lintian
# renders it (wide) and at the widths terminals give: a warning can depend on
# where a table falls on a page, so several widths are tried.
# Exit 77 (skipped) without man(1).
command -v man >/dev/null || exit 77
status=0
for page in "$@"; do
  for width in 80 90 100 110 120 140; do
    warnings=$(env -i PATH="$PATH" LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=$width \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "$page at $width columns: $warnings"
      status=1
    fi
  done
done
exit $status
