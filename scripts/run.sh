#!/usr/bin/env bash
# Builds Kantrel (Release) and starts it; arguments are passed to the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" release
exec "$here/build/release/kantrel" "$@"
