#!/bin/sh
# Two boards from one seed in one directory name must be identical; the
# help must say how to use the tool.
set -eu
mkboard=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$mkboard" --help | grep -q "Usage: vek_mkboard"
"$mkboard" --users 25 --seed 9 --dos-drive C "$work/a" >/dev/null
mv "$work/a" "$work/first"
"$mkboard" --users 25 --seed 9 --dos-drive C "$work/a" >/dev/null
diff -r "$work/first" "$work/a"
[ "$(wc -c < "$work/a/MSGBASE/USERS.BBS")" -eq $((25 * 158)) ]
[ "$(wc -c < "$work/a/CONFIG.RA")" -eq 3186 ]
[ "$(wc -c < "$work/a/NODE1/EXITINFO.BBS")" -eq 1493 ]
# The 2.x board: its files at the 2.x lengths, deterministic too.
"$mkboard" --users 25 --seed 9 --layout 2 "$work/c" >/dev/null
"$mkboard" --users 25 --seed 9 --layout 2 "$work/d" >/dev/null
cmp "$work/c/MSGBASE/USERS.BBS" "$work/d/MSGBASE/USERS.BBS"
[ "$(wc -c < "$work/c/MSGBASE/USERS.BBS")" -eq $((25 * 1016)) ]
[ "$(wc -c < "$work/c/CONFIG.RA")" -eq 6331 ]
[ "$(wc -c < "$work/c/NODE1/EXITINFO.BBS")" -eq 2363 ]
[ "$(wc -c < "$work/c/USERON.BBS")" -eq $((2 * 214)) ]
[ "$(wc -c < "$work/c/MESSAGES.RA")" -eq $((6 * 224)) ]
[ "$(od -A n -t x2 -N 2 "$work/c/CONFIG.RA" | tr -d ' ')" = "0250" ]
if "$mkboard" --layout 3 "$work/e" 2>/dev/null; then echo "bad --layout accepted"; exit 1; fi
if "$mkboard" --users 0 "$work/b" 2>/dev/null; then echo "bad --users accepted"; exit 1; fi
echo "mkboard: 1 passed, 0 failed"
