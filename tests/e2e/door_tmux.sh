#!/bin/sh
# vek_door on a real terminal (tmux): a local call (COM0) shows the banner,
# the report and the status line; F2 shows page 1; Enter ends with code 0.
# Usage: door_tmux.sh VEK_DOOR VEK_MKBOARD   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-tmux.XXXXXX")
sock="vek-c-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
"$mkboard" "$work/board" >/dev/null || exit 1

tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work/board/NODE1' && TERM=xterm-256color LANG=C.UTF-8 RA='$work/board' '$door'; echo \$? > '$work/rc'; sleep 60"

screen() { tmux -L "$sock" capture-pane -p; }
# wait_for TEXT: up to ten seconds for the text to be on the screen.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: never saw: $1"; screen; return 1
}

wait_for "VEK_DOOR" || exit 1
wait_for "Amount downloaded" || exit 1
wait_for "Press [Enter] to continue:" || exit 1
wait_for "[F9]=Help" || exit 1
wait_for "[Local]" || exit 1
tmux -L "$sock" send-keys F2
wait_for "Voice#:" || exit 1
wait_for "Times called :" || exit 1
tmux -L "$sock" send-keys Enter
for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.1; done
[ -s "$work/rc" ] || { echo "FAIL: the door did not end"; screen; exit 1; }
rc=$(cat "$work/rc")
[ "$rc" = 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
echo "ok"
