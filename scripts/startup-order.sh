#!/usr/bin/env bash
# Writes cmake/startup-order.txt: the program's own functions that a start
# with no file runs, until the window is shown and the program is quiet, for
# the Release link to put together (see kantrel_program_link in
# CMakeLists.txt). Functions a settled user's start runs come first, then
# those only a first start (an empty home) adds; each part in name order.
# Each kind of start is profiled on the offscreen platform and on an X
# display of the script's own (Xvfb), where the program draws its buttons'
# images and meets a real clipboard as it does on a desktop.
#
# Run it after changes to what the start does: it needs the bench build
# (scripts/build.sh bench) and valgrind. A stale list costs memory at start,
# never correctness, but soon: each function a start runs that the list lacks
# may keep another 64 KB of code resident (bench_startup's "own code
# resident" line shows it). Rebuild with scripts/build.sh bench or release
# after it.
#
# Usage: scripts/startup-order.sh [seconds to let each start run, default 30]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="$here/build/bench/bench_startup"
wait="${1:-30}"
out="$here/cmake/startup-order.txt"
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }
[ -x "$program" ] || { echo "needs $program: run scripts/build.sh bench first" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
xpid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT

# The X server: it picks a free display itself and writes its number.
command -v Xvfb >/dev/null || { echo "needs Xvfb (scripts/install-deps.sh installs it)" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

# The environment bench_startup gives the editor: a home of its own, on
# the platform given (offscreen or xcb).
use_home() {
  local home="$1"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  export HOME="$home" KANTREL_SETTINGS="$home/Kantrel.ini" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM="$2" DISPLAY="$display"
  unset WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORMTHEME SESSION_MANAGER
}

# The program's functions with instructions of their own in a callgrind
# profile, in the order the profile names them.
own_functions() {
  awk -v program="$(readlink -f "$program")" '
    function name(kind, text,   id) {
      if (match(text, /^\([0-9]+\)/)) {
        id = substr(text, 2, RLENGTH - 2)
        if (RLENGTH < length(text)) names[kind, id] = substr(text, RLENGTH + 2)
        return names[kind, id]
      }
      return text
    }
    /^ob=/ { object = name("ob", substr($0, 4)); next }
    /^cob=/ { name("ob", substr($0, 5)); next }
    /^fn=/ { function_ = name("fn", substr($0, 4)); next }
    /^cfn=/ { name("fn", substr($0, 5)); next }
    /^calls=/ { call = 1; next }
    /^[0-9+*-]/ {
      if (call) { call = 0; next }
      if (object == program && $2 > 0 && !(function_ in seen)) {
        seen[function_] = 1
        sub(/'"'"'[0-9]+$/, "", function_)
        if (function_ ~ /^[A-Za-z_][A-Za-z0-9_.$]*$/) print function_
      }
    }' "$1"
}

# One start under callgrind, profiled until now and then ended at once (the
# work of ending is no part of a start).
profile() {
  local name="$1"
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name.%p" \
    "$program" --editor >/dev/null 2>&1 &
  pid=$!
  sleep "$wait"
  callgrind_control -d "$pid" >/dev/null 2>&1
  sleep 2
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  local profiled
  profiled="$(ls "$work/$name".*.1)"
  # What the start cost, for whoever compares starts.
  echo "$name: $(awk '/^(summary|totals):/ { print $2; exit }' "$profiled") instructions" >&2
  own_functions "$profiled"
}

for platform in offscreen xcb; do
  use_home "$work/settled-$platform" "$platform"
  printf '[Options]\nUsed=2\n' >"$HOME/Kantrel.ini"
  "$program" --editor >/dev/null 2>&1 &
  pid=$!
  sleep 5
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  profile "settled-$platform" >>"$work/settled.txt"
  use_home "$work/first-$platform" "$platform"
  profile "first-$platform" >>"$work/first.txt"
done

# Name order keeps a remade list's changes to what changed.
LC_ALL=C sort -u "$work/settled.txt" >"$work/settled-sorted.txt"
LC_ALL=C sort -u "$work/first.txt" | LC_ALL=C comm -23 - "$work/settled-sorted.txt" >"$work/first-only.txt"
cat "$work/settled-sorted.txt" "$work/first-only.txt" >"$out"
echo "$(wc -l <"$out") functions in $out"
