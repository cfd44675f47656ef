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
if "$mkboard" --users 0 "$work/b" 2>/dev/null; then echo "bad --users accepted"; exit 1; fi
echo "mkboard: 1 passed, 0 failed"
