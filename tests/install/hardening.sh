#!/bin/sh
# Every binary of the Debian package passes hardening-check (fortify, stack
# protector, relro, bindnow, PIE, and control-flow protection where the
# system's own start files carry it), and lintian names no hardening tag.
# Usage: hardening.sh BUILD_DIR|PACKAGE.deb   (skips, code 77, without the tools)
set -u
for tool in hardening-check lintian cpack dpkg-deb readelf; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/test installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

case $1 in
  *.deb) deb=$1 ;;
  *)
    (cd "$1" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
    deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "cpack made no .deb" ;;
esac
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"

# Control-flow protection needs every object of a binary to carry the note,
# the C library's start files among them; where the system's do not (Debian
# 12), no program built here can have it, and hardening-check is told so.
skip=""
printf 'int main() { return 0; }\n' >"$work/probe.cpp"
if ${CXX:-c++} -fcf-protection "$work/probe.cpp" -o "$work/probe" 2>/dev/null &&
   ! readelf -n "$work/probe" | grep -q 'x86 feature: IBT, SHSTK'; then
  skip="--nocfprotection"
  echo "note: this system's start files lack control-flow protection; hardening-check leaves it out"
fi

fail=0
count=0
for binary in "$work"/root/usr/bin/*; do
  [ -f "$binary" ] || continue
  count=$((count + 1))
  hardening-check $skip "$binary" >"$work/check" 2>&1 || { fail=1; echo "FAIL: hardening-check $(basename "$binary")"; }
  sed "s|$work/root||" "$work/check"
done
[ $count -gt 0 ] || fail "no binary in usr/bin of $(basename "$deb")"

lintian --display-info "$deb" >"$work/lintian.out" 2>/dev/null
if grep -E '^[EWIX]: [^ ]+ hardening-' "$work/lintian.out"; then
  fail=1
  echo "FAIL: lintian names hardening tags"
fi
[ $fail -eq 0 ] && echo "hardening: all $count binaries pass hardening-check; lintian names no hardening tag"
exit $fail
