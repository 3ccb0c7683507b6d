#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in the current
# directory (where the database file is looked for and written).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/build/bin/zorventala-cli" --help
