#!/bin/sh
# The man pages render without warnings, and say what --help and the
# README say: every option and setting named in a program's --help is in
# its man page, and every setting and vek_prg option of the README's tables
# is in a man page. Usage: man_pages.sh MAN_DIR README PROGRAM...
set -u
man_dir=$1 readme=$2
shift 2
command -v mandoc >/dev/null 2>&1 || { echo "SKIP: mandoc is not installed"; exit 77; }
fail=0
rendered=$(mktemp -d)
trap 'rm -rf "$rendered"' EXIT
for page in "$man_dir"/*.1 "$man_dir"/*.5; do
  if ! mandoc -T lint -W warning "$page"; then
    echo "FAIL: $page has lint warnings"; fail=1
  fi
  mandoc -T ascii "$page" | sed 's/.\x08//g' > "$rendered/$(basename "$page" | sed 's/\.[15]$//').txt"
done

# The names --help mentions: options (--word, /X, ,flag) and settings.
names_in() {
  grep -oE '(^|[][ (|])(--[a-z][a-z0-9-]*|/[A-Z]|,[a-z][a-z0-9]*)' "$1" | sed 's/^[][ (|]//'
  grep -oE '\b(RA|ELEBBS|COMSPEC|SHELL|VEK_[A-Z][A-Z0-9_]*[A-Z0-9])\b' "$1"
}

for program in "$@"; do
  name=$(basename "$program")
  page="$rendered/$name.txt"
  if [ ! -f "$page" ]; then echo "FAIL: no man page for $name"; fail=1; continue; fi
  "$program" --help > "$rendered/help" 2>&1 || { echo "FAIL: $name --help exits non-zero"; fail=1; }
  for word in $(names_in "$rendered/help" | sort -u); do
    grep -qF -- "$word" "$page" || { echo "FAIL: $name --help names $word, its man page does not"; fail=1; }
  done
  version=$("$program" --version) || { echo "FAIL: $name --version exits non-zero"; fail=1; }
  grep -qF -- "${version##* }" "$page" || { echo "FAIL: $name man page is not of version ${version##* }"; fail=1; }
done

# The README's settings table and vek_prg's options table.
sed -n '/^## Settings/,/^## /p' "$readme" | grep -oE '^\| `[^`]+`' | grep -oE '`[^`]+`' | tr -d '`' |
  sed 's/X$//; s/n$//' | while read -r setting; do
    cat "$rendered"/*.txt | grep -qF -- "$setting" || { echo "FAIL: README setting $setting is in no man page"; echo x >> "$rendered/failed"; }
  done
sed -n '/^## The maintenance run/,/^## /p' "$readme" | grep -oE '^\| `/[A-Z]' | grep -oE '/[A-Z]' | while read -r option; do
  grep -qF -- "$option" "$rendered/vek_prg.txt" || { echo "FAIL: README option $option is not in vek_prg(1)"; echo x >> "$rendered/failed"; }
done
# The control file's page: every rule setting of the README's table and
# every letter code the README names, and the programs' pages point to it.
ctl="$rendered/vek.ctl.txt"
if [ ! -f "$ctl" ]; then
  echo "FAIL: no vek.ctl(5)"; fail=1
else
  sed -n '/^### Rule settings/,/^### /p' "$readme" | grep -oE '^\| `[a-z]+=' | grep -oE '[a-z]+=' | while read -r setting; do
    grep -qF -- "$setting" "$ctl" || { echo "FAIL: README setting $setting is not in vek.ctl(5)"; echo x >> "$rendered/failed"; }
  done
  for code in $(grep -oE '@[A-Z]' "$readme" | sort -u); do
    grep -qE -- "^ *$code " "$ctl" || { echo "FAIL: the letter code $code is not in vek.ctl(5)"; echo x >> "$rendered/failed"; }
  done
  for page in vek_prg vek_door; do
    sed -n '/^SEE ALSO/,$p' "$rendered/$page.txt" | grep -qF 'vek.ctl(5)' ||
      { echo "FAIL: $page(1) does not name vek.ctl(5) under SEE ALSO"; fail=1; }
  done
fi
[ -f "$rendered/failed" ] && fail=1
[ $fail -eq 0 ] && echo "man pages agree with --help and the README"
exit $fail
