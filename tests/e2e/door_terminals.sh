#!/bin/sh
# vek_door on a tcp-listen line and callers in a terminal emulator (pyte):
# a terminal that answers the cursor position request as a UTF-8 terminal
# gets the box characters in UTF-8; one that answers as a CP437 terminal
# gets CP437; one that does not answer, or answers after the second, gets
# CP437 after that second; ,utf8 and ,cp437 force either without asking.
# The sysop's status line says which. A caller whose record says plain text
# or AVATAR without ANSI is never asked: not one ESC byte reaches that
# caller in the whole call, and the line speaks CP437 (or what ,utf8 forces,
# whose clear is then the form feed alone).
# Usage: door_terminals.sh VEK_DOOR VEK_MKBOARD CALLER_PY
#        (skips, code 77, without a Python that has pyte)
set -u
door=$1 mkboard=$2 caller=$3
python=
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null 2>&1 && "$p" -c 'import pyte' 2>/dev/null; then python=$p; break; fi
done
[ -n "$python" ] || { echo "pyte (python3-pyte) not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-terms.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
. "$(dirname "$0")/lib.sh"

# call NAME MKBOARD-FLAGS ENDPOINT-FLAGS STATUS-FIELD CALLER-FLAGS...
call() {
  name=$1 board_flags=$2 flags=$3 field=$4
  shift 4
  board="$work/$name" before=$failures
  "$mkboard" --port COM1 $board_flags "$board" >/dev/null || { fail "$name: mkboard"; return; }
  door_listen "$board" VEK_COM1="tcp-listen:127.0.0.1:0$flags" VEK_SCREEN_DUMP="$board/door.dump" ||
    { fail "$name: the door did not listen"; cat "$board/door.err"; return; }
  "$python" "$caller" --port "$port" --save "$board/caller.raw" "$@" || fail "$name: caller"
  if ! wait_gone $pid; then
    kill -9 $pid; wait $pid 2>/dev/null; fail "$name: the door kept running"; return
  fi
  wait $pid; rc=$?
  [ "$rc" = 0 ] || fail "$name: exit code $rc"
  # The status line's last row, as the sysop saw it at the end.
  tail -n 1 "$board/door.dump" | grep -qF -- "$field" || { fail "$name: status line without $field"; tail -n 2 "$board/door.dump"; }
  [ "$failures" = "$before" ] && echo "ok: $name"
}

call utf8-terminal "" "" "[UTF-8]" --terminal utf8 --expect utf8
call cp437-terminal "" "" "[CP437]" --terminal cp437 --expect cp437
call silent-utf8-terminal "" "" "[CP437?]" --terminal utf8 --answer never --expect cp437
call silent-cp437-terminal "" "" "[CP437?]" --terminal cp437 --answer never --expect cp437
call late-terminal "" "" "[CP437?]" --terminal utf8 --answer late --expect cp437
# Not one ESC byte in what the caller of NAME got.
no_esc() {
  escs=$(tr -dc '\033' <"$work/$1/caller.raw" | wc -c)
  [ "$escs" = 0 ] || fail "$1: $escs ESC bytes to a caller the board marks without ANSI"
}
call plain-utf8-terminal "--plain" "" "[CP437]" --terminal utf8 --asked no --expect cp437
no_esc plain-utf8-terminal
call plain-cp437-terminal "--plain" "" "[CP437]" --terminal cp437 --answer never --asked no --expect cp437
no_esc plain-cp437-terminal
call avatar-terminal "--avatar" "" "[CP437]" --terminal utf8 --asked no --expect cp437
no_esc avatar-terminal
# The clears of a call on a ,utf8 line: WANT form-feed, the form feed alone
# (the call has some); WANT vt, a VT terminal's clear and home (ESC [2J
# ESC [H) as well, after every form feed, for a caller who takes ANSI.
clears() {
  WANT=$2 "$python" - "$work/$1/caller.raw" <<'PY' || fail "$1: clears not as $2"
import os, sys
raw = open(sys.argv[1], "rb").read()
feeds, vt = raw.count(b"\f"), raw.count(b"\x1b[2J\x1b[H")
if os.environ["WANT"] == "vt":
    ok = vt > 0 and raw.count(b"\f\x1b[2J\x1b[H") == feeds
else:
    ok = feeds > 0 and vt == 0
sys.exit(0 if ok else 1)
PY
}
call plain-forced-utf8 "--plain" ",utf8" "[UTF-8]" --terminal utf8 --answer never --asked no --expect utf8
no_esc plain-forced-utf8
clears plain-forced-utf8 "form-feed"
call avatar-forced-utf8 "--avatar" ",utf8" "[UTF-8]" --terminal utf8 --answer never --asked no --expect utf8
no_esc avatar-forced-utf8
clears avatar-forced-utf8 "form-feed"
call auto-named "" ",auto" "[UTF-8]" --terminal utf8 --expect utf8
call forced-utf8 "" ",utf8" "[UTF-8]" --terminal utf8 --answer never --asked no --expect utf8
clears forced-utf8 "vt"
call forced-cp437 "" ",cp437" "[CP437]" --terminal utf8 --asked no --expect cp437

[ "$failures" = 0 ]
