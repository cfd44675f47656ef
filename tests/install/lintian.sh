#!/bin/sh
# lintian on the Debian package built by CPack from this build tree: not a
# single E: line. Its output (E: and W: lines) is shown.
# Usage: lintian.sh BUILD_DIR   (skips, code 77, without lintian or cpack)
set -u
build=$1
for tool in lintian cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/test installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
lintian "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
rc=$?
cat "$work/lintian.out"
grep -q '^E: ' "$work/lintian.out" && fail "lintian reports errors on $(basename "$deb")"
# Without an E: line a failure is lintian's own: it could not look at it.
[ $rc -eq 0 ] || { cat "$work/lintian.err"; fail "lintian could not check $(basename "$deb") (exit code $rc)"; }
echo "lintian: no errors on $(basename "$deb") ($(grep -c '^W: ' "$work/lintian.out") warnings)"
