#!/bin/sh
# Regenerates data/opcodes.txt from the installed csound's own opcode listing.
# `csound -z` prints the opcode names in columns on its message stream,
# followed by a line "<n> opcodes". One name per line, in that order.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$here/data/opcodes.txt}"
csound_bin="${CSOUND:-csound}"

if ! command -v "$csound_bin" >/dev/null 2>&1; then
    echo "make-opcodes: csound not found (install the Debian package csound)" >&2
    exit 1
fi

tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.names"' EXIT

# csound ends with a non-zero status after the listing (no orchestra given).
"$csound_bin" -z </dev/null >"$tmp" 2>&1 || true

# Take the columns between the first empty line and the "<n> opcodes" line.
awk '
    /^[0-9]+ opcodes/ { exit }
    started { print }
    /^[[:space:]]*$/ && !started { started = 1 }
' "$tmp" | tr -s ' \t\r' '\n' | sed '/^$/d' >"$tmp.names"

count=$(wc -l <"$tmp.names")
expected=$(sed -n 's/^\([0-9][0-9]*\) opcodes.*/\1/p' "$tmp" | head -n 1)
if [ "$count" -eq 0 ]; then
    echo "make-opcodes: no opcode names in the output of $csound_bin -z" >&2
    exit 1
fi
if [ -n "$expected" ] && [ "$count" -ne "$expected" ]; then
    echo "make-opcodes: read $count names, csound reports $expected" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
cp "$tmp.names" "$out"
echo "make-opcodes: $count opcode names written to $out"
