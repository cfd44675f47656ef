#!/bin/sh
# vek_door on a real terminal (tmux): a local call (COM0) shows the banner,
# the report and the status line; F2 shows page 1; Enter ends with code 0.
# Usage: door_tmux.sh VEK_DOOR VEK_MKBOARD   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-tmux.XXXXXX")
sock="vek-c-$$"
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
"$mkboard" "$work/board" >/dev/null || exit 1

tm new-session -d -x 80 -y 25 \
  "cd '$work/board/NODE1' && TERM=xterm-256color LANG=C.UTF-8 RA='$work/board' '$door'; echo \$? > '$work/rc'; sleep 60"

# wait_for TEXT: the text on the screen.
wait_for() { wait_screen "" "$1" || { echo "FAIL: never saw: $1"; return 1; }; }

wait_for "VEK_DOOR" || exit 1
wait_for "Amount downloaded" || exit 1
wait_for "Press [Enter] to continue:" || exit 1
wait_for "[F9]=Help" || exit 1
wait_for "[Local]" || exit 1
tm send-keys F2
wait_for "Voice#:" || exit 1
wait_for "Times called :" || exit 1
tm send-keys Enter
wait_filled "$work/rc" || { echo "FAIL: the door did not end"; screen; exit 1; }
rc=$(cat "$work/rc")
[ "$rc" = 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
echo "ok"
