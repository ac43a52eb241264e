#!/usr/bin/env bash
# Builds every test with the sanitizers and runs them all.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" test
cd "$here/build/test"
ctest --output-on-failure -j"${KANTREL_JOBS:-$(nproc)}" "$@"
