#!/bin/sh
# vek_door's sysop keys and screen on a real terminal (tmux), where keys
# come as the terminal sends them: two arrows or function keys in one write
# each act once, and a terminal smaller than 80x25 says so on its last row
# until it is made big enough, when the whole screen comes back.
# Usage: door_keys_tmux.sh VEK_DOOR VEK_MKBOARD   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-keys.XXXXXX")
sock="vek-k-$$"
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
"$mkboard" "$work/board" >/dev/null || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# start NAME WIDTH HEIGHT: a local call in a session of that size.
start() {
  rm -f "$work/$1.rc"
  tm new-session -d -s "$1" -x "$2" -y "$3" \
    "cd '$work/board/NODE1' && TERM=xterm-256color LANG=C.UTF-8 RA='$work/board' '$door'; echo \$? > '$work/$1.rc'; sleep 60"
}
# wait_for SESSION TEXT: the text comes on the screen.
wait_for() {
  within 30 on_screen "$1" "$2" && return 0
  fail "$1: never saw: $2"
  screen "$1"
  return 1
}
# wait_off SESSION TEXT: the text leaves the screen.
wait_off() {
  within 30 off_screen "$1" "$2" && return 0
  fail "$1: still there: $2"
  screen "$1"
  return 1
}
off_screen() { ! on_screen "$1" "$2"; }
# finish SESSION: Enter ends the call with code 0.
finish() {
  tm send-keys -t "$1" Enter
  wait_filled "$work/$1.rc"
  rc=$(cat "$work/$1.rc" 2>/dev/null)
  [ "$rc" = 0 ] || fail "$1: exit code ${rc:-none}"
}

# --- keys that come together -------------------------------------------
start keys 80 25
wait_for keys "Press [Enter] to continue:" || exit 1
wait_for keys "Time: " || exit 1
minutes=$(screen keys | sed -n 's/.*Time: \([0-9]*\) mins.*/\1/p' | head -1)
[ -n "$minutes" ] || { fail "no time on the status line"; exit 1; }
tm send-keys -t keys Down Down
wait_for keys "Time: $((minutes - 2)) mins"
tm send-keys -t keys Up Up Up Up
wait_for keys "Time: $((minutes + 2)) mins"
tm send-keys -t keys F2 F3
wait_for keys "Uploads:"
screen keys | grep -qF "Voice#:" && fail "F2 F3 left page F2"
# Nothing of the keys reached the prompt as text ("P" is Down's scan code,
# "=" F3's).
screen keys | grep -F "Press [Enter] to continue:" | grep -q '[P=H]$' && fail "a scan code reached the prompt"
finish keys

# --- a terminal too small, then big enough --------------------------------
start small 80 24
wait_for small "Amount downloaded" || exit 1
wait_for small "The screen needs a terminal of 80x25; this one is 80x24."
tm resize-window -t small -x 80 -y 25
wait_for small "[F9]=Help"
wait_off small "The screen needs a terminal"
wait_for small "Amount downloaded"
finish small

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
