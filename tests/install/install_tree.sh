#!/bin/sh
# `cmake --install` into a DESTDIR puts exactly the listed files there, and
# nothing outside the prefix; the man pages are the source's, compressed;
# the nightly-run examples call vek_prg where this install put it, for any
# prefix. Usage: install_tree.sh BUILD_DIR EXPECTED_LIST MAN_DIR
set -eu
build=$1 expected=$2 man_dir=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# examples_call ROOT PREFIX: every example that runs vek_prg runs PREFIX/bin/vek_prg.
examples_call() {
  for example in vekmark-maint.service vekmark.crontab; do
    file="$1$2/share/doc/vekmark/examples/$example"
    grep -q "$2/bin/vek_prg /S" "$file" || fail "$example does not call $2/bin/vek_prg: $(grep vek_prg "$file")"
    grep vek_prg "$file" | grep -v '^#' | grep -v "$2/bin/vek_prg" && fail "$example calls another vek_prg"
    grep -q '@' "$file" && fail "$example keeps a placeholder: $(grep '@' "$file")"
  done
  return 0
}

DESTDIR="$stage/usr-root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage/usr-root" && find . \( -type f -o -type l \) | sed 's#^\./#/#' | sort) > "$stage/got"
grep -v '^#' "$expected" | sed '/^$/d' | sort > "$stage/want"
if ! diff -u "$stage/want" "$stage/got"; then
  fail "the installed files differ from $expected (- expected, + installed)"
fi
for page in "$man_dir"/*.1 "$man_dir"/*.5; do
  name=$(basename "$page")
  section=man${name##*.}
  gzip -dc "$stage/usr-root/usr/share/man/$section/$name.gz" | cmp -s - "$page" || fail "$name.gz is not $page"
done
examples_call "$stage/usr-root" /usr

# Another prefix than the one the build tree was configured with.
DESTDIR="$stage/opt-root" cmake --install "$build" --prefix /opt/vekmark >/dev/null
examples_call "$stage/opt-root" /opt/vekmark
echo "install tree as listed; the examples call vek_prg under each prefix"
