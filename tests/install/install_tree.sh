#!/bin/sh
# `cmake --install` into a DESTDIR puts exactly the listed files there, and
# nothing outside the prefix. Usage: install_tree.sh BUILD_DIR EXPECTED_LIST
set -eu
build=$1 expected=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage" && find . \( -type f -o -type l \) | sed 's#^\./#/#' | sort) > "$stage.got"
grep -v '^#' "$expected" | sed '/^$/d' | sort > "$stage.want"
if ! diff -u "$stage.want" "$stage.got"; then
  echo "FAIL: the installed files differ from $expected (- expected, + installed)"
  rm -f "$stage.got" "$stage.want"
  exit 1
fi
rm -f "$stage.got" "$stage.want"
echo "install tree as listed"
