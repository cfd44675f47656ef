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
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-stuck.XXXXXX")
base="vek-stuck-$$"
sock=$base
trap 'for sock in "$base" "$base-SIGTERM" "$base-terminal-gone"; do tm kill-server 2>/dev/null; done; rm -rf "$work"' EXIT

board="$work/board"
"$mkboard" --port COM1 "$board" >/dev/null || { echo "FAIL: mkboard"; exit 1; }
# CONFIG.RA's inactivity time (a word at 1479): 2 seconds.
printf '\002\000' | dd of="$board/CONFIG.RA" bs=1 seek=1479 conv=notrunc 2>/dev/null
# Ctrl-E first: no page prompts, the whole screen goes out at once.
{ printf '\005'; yes 'A long chat screen, line after line, far more than the line takes at once.' | head -n 5000; } \
  >"$board/TEXT/STARTCHT.ASC"
cp "$board/NODE1/EXITINFO.BBS" "$work/exitinfo.before"

tm new-session -d -s stuck -x 80 -y 25 \
  "cd '$board/NODE1' && env TERM=xterm-256color LANG=C.UTF-8 RA='$board' \
     '$caller' '$door' '$work/at-prompt' 2>'$work/door.err'; echo \$? > '$work/rc'; sleep 60"
wait_file "$work/at-prompt" >/dev/null || { echo "FAIL: the door never reached its prompt"; cat "$work/door.err"; exit 1; }
tm send-keys -t stuck M-c

# The prompt's own time-out would take 15 s; ten are plenty for the stuck
# write (a limit the door is held to, not a wait for the machine).
if ! within 10 test -s "$work/rc"; then
  echo "FAIL: the door froze on a caller who stopped reading"
  screen stuck
  exit 1
fi
failures=0
rc=$(cat "$work/rc")
[ "$rc" = 0 ] || { fail "exit code $rc"; cat "$work/door.err"; }
cmp -s "$work/exitinfo.before" "$board/NODE1/EXITINFO.BBS" && fail "EXITINFO.BBS not written"
[ "$failures" = 0 ] && echo "ok: a caller who stops reading ends the call"

# The same stuck write with the board's inactivity time of 120 s: a stop
# (SIGTERM from the board or a watchdog) and the sysop's terminal going
# away each end the call within a second or so, not at the inactivity
# time: EXITINFO.BBS written, exit code 0.
printf '\170\000' | dd of="$board/CONFIG.RA" bs=1 seek=1479 conv=notrunc 2>/dev/null
printf '#!/bin/sh\necho $$ >"%s/door.pid"\nexec "%s"\n' "$work" "$door" >"$work/door-wrapper"
chmod +x "$work/door-wrapper"
tm kill-server 2>/dev/null
for how in SIGTERM terminal-gone; do
  before=$failures
  rm -f "$work/at-prompt" "$work/rc" "$work/door.pid"
  cp "$work/exitinfo.before" "$board/NODE1/EXITINFO.BBS"
  # A server of its own each time: a name taken again right after its
  # server was killed can meet that server still going away.
  sock="$base-$how"
  tm new-session -d -s stuck -x 80 -y 25 \
    "cd '$board/NODE1' && env TERM=xterm-256color LANG=C.UTF-8 RA='$board' \
       '$caller' '$work/door-wrapper' '$work/at-prompt' 2>'$work/door.err'; echo \$? > '$work/rc'; sleep 60"
  wait_file "$work/at-prompt" >/dev/null || { fail "$how: the door never reached its prompt"; cat "$work/door.err"; continue; }
  pid=$(cat "$work/door.pid")
  tm send-keys -t stuck M-c
  # The chat screen on the sysop's terminal: the door writes the screen
  # that is far more than the line holds, and so waits for room.
  wait_screen stuck "A long chat screen" >/dev/null
  kill -0 "$pid" 2>/dev/null || { fail "$how: the door ended before the stop"; continue; }
  if [ "$how" = SIGTERM ]; then
    kill -TERM "$pid"
  else
    tm kill-server
  fi
  # Within a second or so; ten leave a loaded machine its time.
  if ! within 10 gone "$pid"; then
    fail "$how: the door still waits for room on a caller who reads nothing"
    kill -KILL "$pid" 2>/dev/null
    continue
  fi
  if [ "$how" = SIGTERM ]; then
    within 5 test -s "$work/rc"
    [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "$how: exit code $(cat "$work/rc" 2>/dev/null)"
  fi
  cmp -s "$work/exitinfo.before" "$board/NODE1/EXITINFO.BBS" && fail "$how: EXITINFO.BBS not written"
  grep -qF "Call ended: " "$board/NODE1/VEK_DOOR.LOG" || fail "$how: the log does not say how the call ended"
  [ "$failures" = "$before" ] && echo "ok: $how while the output waits for room ends the call at once"
done
[ "$failures" = 0 ]
