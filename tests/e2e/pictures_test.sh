#!/bin/sh
# scripts/pictures run on a build's programs: both pictures are made, PNGs
# of 640 x 400, and the README shows the ones kept in doc/, which are the
# same kind of picture. Usage: pictures_test.sh SOURCE_DIR BUILD_DIR
set -u
src=$1 build=$2
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
"$src/scripts/pictures" --build "$build" --out "$out" || { echo "FAIL: scripts/pictures"; exit 1; }
# Width and height: the IHDR chunk's first eight bytes, after the 16 of the
# signature and the chunk's length and type.
size() { od -An -tx1 -j16 -N8 "$1" | tr -d ' \n'; }
for name in vek_door vek_prg; do
  for picture in "$out/$name.png" "$src/doc/$name.png"; do
    [ -s "$picture" ] || { echo "FAIL: no $picture"; fail=1; continue; }
    [ "$(size "$picture")" = 0000028000000190 ] || { echo "FAIL: $picture is not 640 x 400"; fail=1; }
  done
  grep -qF "(doc/$name.png)" "$src/README.md" || { echo "FAIL: the README does not show doc/$name.png"; fail=1; }
done
[ $fail -eq 0 ] && echo "the README's pictures are made by scripts/pictures"
exit $fail
