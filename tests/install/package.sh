#!/bin/sh
# The Debian package: built by CPack from this build tree, unpacked with
# dpkg-deb, and its programs run from the unpacked tree on a sample board
# made by its own vek_mkboard. Usage: package.sh BUILD_DIR
set -u
build=$1
for tool in dpkg-deb dpkg-shlibdeps cpack readelf; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

info=$(dpkg-deb -I "$deb")
echo "$info" | grep -q '^ Package: vekmark$' || fail "package name: $info"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for lib in libc6 libtelnet libncursesw6 libstdc++6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
echo "$info" | grep -q '^ Description: ' || fail "no description"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
bin="$root/usr/bin"
for program in vek_door vek_prg vek_mkboard vek_msgdump vek_render vek_console; do
  [ -x "$bin/$program" ] || fail "$program missing from the package"
  readelf -S "$bin/$program" | grep -q '\.symtab' && fail "$program is not stripped"
done
[ -f "$root/usr/share/man/man1/vek_prg.1.gz" ] || fail "no compressed man page in the package"
doc="$root/usr/share/doc/vekmark"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: ' "$doc/copyright" || fail "the copyright file names no licence"
# The changelog's latest entry is of the version packaged: a new version
# needs its entry in cmake/debian/changelog.in.
entry=$(gzip -dc "$doc/changelog.gz" | head -n 1)
echo "$info" | grep -q "^ Version: $(echo "$entry" | sed -n 's/^vekmark (\([^)]*\)).*/\1/p')$" ||
  fail "the changelog's latest entry is not of the package's version: $entry"
grep -q "/usr/bin/vek_prg /S" "$doc/examples/vekmark.crontab" || fail "the crontab example does not call /usr/bin/vek_prg"

version=$("$bin/vek_prg" --version) || fail "vek_prg --version"
echo "$info" | grep -q "^ Version: ${version##* }$" || fail "package version is not ${version##* }"
"$bin/vek_door" --help | grep -q '^Usage: vek_door' || fail "vek_door --help"
"$bin/vek_mkboard" --users 30 "$work/board" >/dev/null || fail "vek_mkboard"
(cd "$work/board" && RA="$work/board" timeout 60 "$bin/vek_prg" /S /L /M1 >"$work/run.out" 2>&1 </dev/null) || {
  cat "$work/run.out"; fail "vek_prg /S on the sample board"; }
# What cron mails: no control sequences, no empty lines.
grep -q "$(printf '\033')" "$work/run.out" && fail "/S output holds control sequences"
grep -q '^$' "$work/run.out" && fail "/S output holds empty lines"
[ -s "$work/board/VEK_PRG.LOG" ] || fail "no log"
echo "package $(basename "$deb"): Depends: $depends"
