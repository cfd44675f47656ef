#!/bin/sh
# Every program and tool prints one version line of one form, the
# project's version: "NAME (Vekmark) VERSION". Usage: version_lines.sh VERSION PROGRAM...
set -u
version=$1
shift
fail=0
for program in "$@"; do
  name=$(basename "$program")
  said=$("$program" --version) || { echo "FAIL: $name --version exits non-zero"; fail=1; }
  [ "$said" = "$name (Vekmark) $version" ] || { echo "FAIL: $name --version says \"$said\", not \"$name (Vekmark) $version\""; fail=1; }
done
[ $fail -eq 0 ] && echo "every --version says $version alike"
exit $fail
