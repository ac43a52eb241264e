#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; they report figures, never pass or fail.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" bench
# The benches find the source tree's data relative to their own build folder.
cd "$here/build/bench"
for b in "$here"/build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$b"
done
