#!/usr/bin/env bash
# Configures and builds Kantrel. Usage: scripts/build.sh release|test|bench|setup
# (setup: the release build installed into build/setup, the folder setup installs from)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
"$here/scripts/install-deps.sh"
case "$kind" in
  release|setup) dir="$here/build/release"; opts=(-DCMAKE_BUILD_TYPE=Release -DKANTREL_TESTS=OFF) ;;
  test)    dir="$here/build/test";    opts=(-DCMAKE_BUILD_TYPE=Debug -DKANTREL_SANITIZE=ON -DKANTREL_TESTS=ON -DKANTREL_SHARED_LIBS=ON) ;;
  bench)   dir="$here/build/bench";   opts=(-DCMAKE_BUILD_TYPE=Release -DKANTREL_TESTS=OFF -DKANTREL_BENCH=ON) ;;
  *) echo "usage: $0 release|test|bench|setup" >&2; exit 2 ;;
esac
# ccache makes rebuilds in several checkouts of the same tree cheap
if command -v ccache >/dev/null; then
  opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$here")}"
  export CCACHE_NOHASHDIR=1
fi
cmake -S "$here" -B "$dir" "${opts[@]}" >/dev/null
cmake --build "$dir" -j"${KANTREL_JOBS:-$(nproc)}"
if [ "$kind" = setup ]; then
  rm -rf "$here/build/setup"
  cmake --install "$dir" --prefix "$here/build/setup" >/dev/null
  cmake --install "$dir" --prefix "$here/build/setup" --component setup >/dev/null
fi
