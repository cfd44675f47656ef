#!/bin/sh
# vek_door with a caller who keeps the connection but stops reading, while
# the sysop (in tmux) starts a chat whose STARTCHT screen is far longer than
# the line holds: the door must not freeze. With an inactivity time of 2 s in
# CONFIG.RA (the door's prompts make anything under 15 s 15 s, so only the
# stuck write can end the call this soon) the call ends as on a lost
# carrier, EXITINFO.BBS written.
# Usage: door_stuck.sh VEK_DOOR VEK_MKBOARD DOOR_STUCK_CALLER
#   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2 caller=$3
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-stuck.XXXXXX")
sock="vek-stuck-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

board="$work/board"
"$mkboard" --port COM1 "$board" >/dev/null || { echo "FAIL: mkboard"; exit 1; }
# CONFIG.RA's inactivity time (a word at 1479): 2 seconds.
printf '\002\000' | dd of="$board/CONFIG.RA" bs=1 seek=1479 conv=notrunc 2>/dev/null
# Ctrl-E first: no page prompts, the whole screen goes out at once.
{ printf '\005'; yes 'A long chat screen, line after line, far more than the line takes at once.' | head -n 5000; } \
  >"$board/TEXT/STARTCHT.ASC"
cp "$board/NODE1/EXITINFO.BBS" "$work/exitinfo.before"

tmux -L "$sock" -f /dev/null new-session -d -s stuck -x 80 -y 25 \
  "cd '$board/NODE1' && env TERM=xterm-256color LANG=C.UTF-8 RA='$board' \
     '$caller' '$door' '$work/at-prompt' 2>'$work/door.err'; echo \$? > '$work/rc'; sleep 60"
for _ in $(seq 100); do [ -e "$work/at-prompt" ] && break; sleep 0.1; done
[ -e "$work/at-prompt" ] || { echo "FAIL: the door never reached its prompt"; cat "$work/door.err"; exit 1; }
tmux -L "$sock" send-keys -t stuck M-c

# The prompt's own time-out would take 15 s; ten are plenty for the stuck write.
for _ in $(seq 100); do [ -s "$work/rc" ] && break; sleep 0.1; done
if [ ! -s "$work/rc" ]; then
  echo "FAIL: the door froze on a caller who stopped reading"
  tmux -L "$sock" capture-pane -p -t stuck
  exit 1
fi
failures=0
rc=$(cat "$work/rc")
[ "$rc" = 0 ] || { echo "FAIL: exit code $rc"; cat "$work/door.err"; failures=1; }
cmp -s "$work/exitinfo.before" "$board/NODE1/EXITINFO.BBS" && { echo "FAIL: EXITINFO.BBS not written"; failures=1; }
[ "$failures" = 0 ] && echo "ok: a caller who stops reading ends the call"
[ "$failures" = 0 ]
