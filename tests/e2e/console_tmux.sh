#!/bin/sh
# The door's console from elsewhere. A headless vek_door with a telnet
# caller on a loopback tcp-listen endpoint; vek_console in tmux attaches,
# shows the banner, the report and the status line as the door's own
# screen has them (cell for cell against VEK_SCREEN_DUMP), F2 changes the
# page, the arrows the time, Alt-H hangs up; a detach leaves the call
# going, and the caller's Enter still ends it with EXITINFO.BBS written.
# A door on its own terminal offers the console too. The first frame
# clears what the terminal showed before.
# Refusals: a second console, another user, no door. The socket is gone
# after a normal end, a caller's hang-up, a fatal error and SIGTERM; a
# kill -9's stale socket is replaced by the next door. A ,utf8 caller gets
# UTF-8 text, and an AVATAR one its attribute bytes as they are and no ESC
# byte.
# Usage: console_tmux.sh VEK_DOOR VEK_CONSOLE VEK_MKBOARD CONSOLE_CALLER
#        (skips, code 77, without tmux)
set -u
door=$1 console=$2 mkboard=$3 caller=$4
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-console.XXXXXX")
sock="vek-console-$$"
pids=
cleanup() {
  tm kill-server 2>/dev/null
  for p in $pids; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# start_door NAME ENDPOINT-FLAGS MKBOARD-FLAGS [CALLER-FLAGS]: a door with no
# terminal (its own session) and a caller who waits at the Enter prompt
# until $board/go appears. Sets board, node, pid, caller_pid.
start_door() {
  name=$1 flags=$2 board_flags=$3 caller_flags=${4:-}
  board="$work/$name" node="$work/$name/NODE1"
  [ -d "$board" ] || "$mkboard" --port COM1 $board_flags "$board" >/dev/null || { fail "$name: mkboard"; return 1; }
  cp "$node/EXITINFO.BBS" "$board/exitinfo.before"
  rm -f "$board/ready" "$board/go" "$board/door.err"
  (cd "$node" && RA="$board" VEK_COM1="tcp-listen:127.0.0.1:0$flags" VEK_SCREEN_DUMP="$board/door.dump" \
      exec setsid "$door" </dev/null >"$board/door.out" 2>"$board/door.err") &
  pid=$!
  pids="$pids $pid"
  wait_listening "$board/door.err" 60 || { fail "$name: the door did not listen"; cat "$board/door.err"; return 1; }
  "$caller" --port "$port" --save "$board/caller.raw" --ready "$board/ready" --go "$board/go" $caller_flags \
    >"$board/caller.err" 2>&1 &
  caller_pid=$!
  pids="$pids $caller_pid"
  within 60 test -f "$board/ready" && return 0
  fail "$name: the caller never saw the Enter prompt"; cat "$board/caller.err"; return 1
}

# door_ended: the door has ended by itself with code 0.
door_ended() {
  wait_gone "$pid" 60 || { fail "$name: the door kept running"; return 1; }
  wait "$pid"; rc=$?
  [ "$rc" = 0 ] || { fail "$name: door exit code $rc"; cat "$board/door.err"; return 1; }
}

socket_gone() {
  [ -e "$node/vek_door.sock" ] && { fail "$name: the socket is still there after $1"; return 1; }
  return 0
}

exitinfo_written() {
  cmp -s "$board/exitinfo.before" "$node/EXITINFO.BBS" && fail "$name: EXITINFO.BBS not written"
  [ "$(level "$node/EXITINFO.BBS")" = 20 ] || fail "$name: level $(level "$node/EXITINFO.BBS"), not 20"
}

# attach SESSION: vek_console on $node in a tmux window of 80 x 27 (the
# screen and the lines vek_console says after it).
attach() {
  tm new-session -d -s "$1" -x 80 -y 27 \
    "cd '$node' && TERM=xterm-256color LANG=C.UTF-8 VEK_SCREEN_DUMP='$board/$1.dump' '$console'; echo \$? > '$board/$1.rc'; sleep 60"
}
pane() { screen "$1"; }
keys() { s=$1; shift; tm send-keys -t "$s" "$@"; }
# seen SESSION TEXT [SECONDS]: whether the text comes on the screen within
# the seconds (a minute by default: the machine may be loaded).
seen() { within "${3:-60}" on_screen "$1" "$2"; }
# wait_for SESSION TEXT: the text on the screen, or the test fails.
wait_for() {
  seen "$1" "$2" && return 0
  fail "$1: never saw: $2"; pane "$1"; return 1
}
# time_key SESSION KEY DELTA: the key moves the minutes left by DELTA. The
# door's own minute may pass between the look before and the key's effect,
# so a miss is tried once more; a key that does nothing misses twice.
time_key() {
  for _ in 1 2; do
    was=$(minutes "$1")
    keys "$1" "$2"
    seen "$1" "Time: $((was + $3)) mins" 10 && return 0
  done
  fail "$1: $2 did not move the minutes left by $3"; pane "$1"; return 1
}
# shows_minutes SESSION N: N minutes left, or one fewer where the door's
# minute passed meanwhile.
shows_minutes() {
  within 60 minutes_are "$1" "$2" && return 0
  fail "$1: the minutes left are not $2 (or one fewer)"; pane "$1"; return 1
}
minutes_are() {
  now=$(minutes "$1")
  [ "$now" = "$2" ] || [ "$now" = "$(($2 - 1))" ]
}
console_rc() {
  wait_filled "$board/$1.rc" 60
  cat "$board/$1.rc" 2>/dev/null
}
minutes() { pane "$1" | sed -n 's/.*Time: \(-*[0-9]*\) mins.*/\1/p' | head -n 1; }

# --- Attach, look, keys, refusals, detach, attach again, the caller's Enter.
if start_door main "" ""; then
  [ "$(stat -c %a "$node/vek_door.sock")" = 600 ] || fail "main: socket mode $(stat -c %a "$node/vek_door.sock")"
  attach c1
  for text in "VEK_DOOR" "Amount downloaded" "Press [Enter] to continue:" "at 38400 baud" "[Line: 1]" "[F9]=Help"; do
    wait_for c1 "$text"
  done
  # The status line in colour, as the local console draws it.
  tm capture-pane -p -e -t c1 | sed -n 25p | grep -q "$(printf '\033')\[" || fail "c1: status line without colour"
  keys c1 F2
  wait_for c1 "Voice#:" && wait_for c1 "Times called :"
  keys c1 F1
  wait_for c1 "[F9]=Help"
  time_key c1 Up 1
  time_key c1 Down -1
  time_key c1 Down -1
  before=$(minutes c1)

  "$console" "$node" </dev/null >"$board/second.out" 2>&1; rc=$?
  [ "$rc" = 1 ] || fail "second console: exit code $rc"
  grep -q "another console is already attached" "$board/second.out" || { fail "second console not refused"; cat "$board/second.out"; }

  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$console" "$node" </dev/null >"$board/other.out" 2>&1; }
    # The socket's mode keeps another user out ...
    as_nobody; rc=$?
    [ "$rc" = 1 ] || fail "other user: exit code $rc"
    grep -q "belongs to another user" "$board/other.out" || { fail "other user (mode) not refused"; cat "$board/other.out"; }
    # ... and where the mode was loosened, the door's check of the peer does.
    chmod 755 "$work" "$board" "$node"
    chmod 666 "$node/vek_door.sock"
    as_nobody; rc=$?
    [ "$rc" = 1 ] || fail "other user: exit code $rc"
    grep -q "you are user id 65534" "$board/other.out" || { fail "other user (peer) not refused"; cat "$board/other.out"; }
    chmod 600 "$node/vek_door.sock"
  else
    echo "SKIP: the other-user refusal needs root and setpriv to run vek_console as another user"
  fi

  keys c1 C-]
  [ "$(console_rc c1)" = 0 ] || fail "detach: exit code $(cat "$board/c1.rc" 2>/dev/null)"
  wait_for c1 "vek_console: detached; the door on node"
  kill -0 "$pid" 2>/dev/null || fail "main: the door ended at the detach"
  kill -0 "$caller_pid" 2>/dev/null || fail "main: the caller's line ended at the detach"

  attach c2
  wait_for c2 "[F9]=Help"
  shows_minutes c2 "$before"
  touch "$board/go"
  wait "$caller_pid" || { fail "main: caller"; cat "$board/caller.err"; }
  door_ended && socket_gone "the normal end" && exitinfo_written
  [ "$(console_rc c2)" = 0 ] || fail "door end: vek_console exit code $(cat "$board/c2.rc" 2>/dev/null)"
  wait_for c2 "vek_console: the door on node"
  wait_for c2 "has ended"
  wait_for c2 "Now returning to"
  # What the console showed last is the door's screen, cell for cell.
  if ! cmp -s "$board/door.dump" "$board/c2.dump"; then
    fail "the console's last screen is not the door's"; diff "$board/door.dump" "$board/c2.dump"
  fi
  pane c2 | head -n 25 | sed 's/ *$//' >"$board/pane.txt"
  if ! cmp -s "$board/door.dump" "$board/pane.txt"; then
    fail "the console's terminal does not show the door's screen"; diff "$board/door.dump" "$board/pane.txt"
  fi
  echo "ok: attach, keys, refusals, detach, the caller's Enter"
fi

# --- The first frame on a terminal that shows text already: a pane of
# 80 x 25 whose first row has the shell's text and whose cursor is below
# it, on tmux's own terminal type (no back-colour erase): the whole of
# row 1 is the door's, nothing of the shell's text is left.
before=$failures
if start_door firstframe "" ""; then
  tm new-session -d -s c9 -x 80 -y 25 \
    "printf 'left-behind shell text\n'; cd '$node' && TERM=tmux-256color LANG=C.UTF-8 '$console'; sleep 60"
  wait_for c9 "[F9]=Help"
  pane c9 | grep -q "left-behind" && fail "firstframe: the shell's text stays under the first frame"
  pane c9 | head -n 1 | grep -q "^   ┌" || fail "firstframe: row 1 is not the door's: $(pane c9 | head -n 1)"
  touch "$board/go"
  door_ended && [ "$failures" = "$before" ] && echo "ok: the first frame clears the terminal"
fi

# --- The sysop hangs up through the console.
if start_door hangup "" ""; then
  attach c3
  wait_for c3 "[F9]=Help"
  keys c3 M-h
  door_ended && socket_gone "Alt-H" && exitinfo_written
  wait "$caller_pid" || fail "hangup: the caller was not hung up on"
  [ "$(console_rc c3)" = 0 ] || fail "Alt-H: vek_console exit code $(cat "$board/c3.rc" 2>/dev/null)"
  echo "ok: Alt-H from the console"
fi

# --- The caller hangs up.
if start_door dropped "" "" --hangup; then
  touch "$board/go"
  door_ended && socket_gone "the caller's hang-up" && exitinfo_written
  echo "ok: socket gone after the caller's hang-up"
fi

# --- SIGTERM.
if start_door term "" ""; then
  kill -TERM "$pid"
  wait_gone "$pid" 60 || fail "term: the door kept running after SIGTERM"
  socket_gone "SIGTERM"
  echo "ok: socket gone after SIGTERM"
fi

# --- A fatal error (no VEK.CTL) on a local call: the socket goes with it.
fatal="$work/fatal"
"$mkboard" "$fatal" >/dev/null || fail "fatal: mkboard"
rm -f "$fatal/VEK.CTL"
(cd "$fatal/NODE1" && RA="$fatal" exec setsid "$door" </dev/null >"$fatal/door.out" 2>"$fatal/door.err"); rc=$?
[ "$rc" = 1 ] || fail "fatal: exit code $rc"
grep -q "vek.ctl not found" "$fatal/door.err" || { fail "fatal: not the error the test means"; cat "$fatal/door.err"; }
grep -q "^vek_door: .*console" "$fatal/door.err" && { fail "fatal: the console was not offered"; cat "$fatal/door.err"; }
[ -e "$fatal/NODE1/vek_door.sock" ] && fail "fatal: the socket is still there after a fatal error"
echo "ok: socket gone after a fatal error"

# --- No door; a kill -9 leaves a stale socket, which the next door replaces.
"$console" "$work" </dev/null >"$work/none.out" 2>&1; rc=$?
[ "$rc" = 1 ] || fail "no door: exit code $rc"
grep -q "no door is running on node" "$work/none.out" || { fail "no door: no clear error"; cat "$work/none.out"; }
if start_door stale "" ""; then
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  [ -S "$node/vek_door.sock" ] || fail "stale: kill -9 left no socket (the test proves nothing)"
  "$console" "$node" </dev/null >"$board/stale.out" 2>&1; rc=$?
  [ "$rc" = 1 ] || fail "stale socket: exit code $rc"
  grep -q "left over from a door that has ended" "$board/stale.out" || { fail "stale: no clear error"; cat "$board/stale.out"; }
  kill "$caller_pid" 2>/dev/null
  if start_door stale "" ""; then
    attach c5
    wait_for c5 "[F9]=Help"
    touch "$board/go"
    door_ended && socket_gone "the normal end"
    echo "ok: a stale socket is replaced"
  fi
fi

# --- A local call on the door's own terminal: the door keeps its terminal
# and offers the console all the same; keys from either act on both screens.
board="$work/local" node="$work/local/NODE1" name=local
"$mkboard" "$board" >/dev/null || fail "local: mkboard"
tm new-session -d -s door -x 80 -y 25 \
  "cd '$node' && TERM=xterm-256color LANG=C.UTF-8 RA='$board' '$door'; echo \$? > '$board/door.rc'; sleep 60"
if wait_for door "[Local]"; then
  attach c8
  wait_for c8 "[Local]"
  keys c8 F2
  wait_for door "Voice#:"
  keys door F3
  wait_for c8 "Downloads:"
  keys c8 Enter
  wait_filled "$board/door.rc" 60
  [ "$(cat "$board/door.rc" 2>/dev/null)" = 0 ] || fail "local: door exit code $(cat "$board/door.rc" 2>/dev/null)"
  socket_gone "a local call"
  echo "ok: a local call's console, on its own terminal and attached"
fi

# --- UTF-8 callers. The banner's box characters and the report arrive as
# UTF-8, as the console (CP437 shown as Unicode) has them; no CP437 box byte
# is left; a clear is followed by the cursor home, and on a VT terminal the
# closing line's form feed clears the report away.
if start_door utf8 ",utf8" ""; then
  attach c6
  wait_for c6 "Press [Enter] to continue:"
  pane c6 >"$board/utf8-pane.txt"
  for row in 1 3 4 5 7 8; do
    # The text between the frame's sides, as the door writes it in one piece.
    piece=$(sed -n "${row}p" "$board/utf8-pane.txt" | sed 's/^ *//; s/^│//; s/ *│ *$//; s/ *$//')
    [ -n "$piece" ] || { fail "utf8: empty banner row $row"; continue; }
    grep -qF -- "$piece" "$board/caller.raw" || fail "utf8: banner row $row not in the caller's UTF-8: $piece"
  done
  for text in "Amount downloaded ..................... :" "Still available"; do
    grep -qF -- "$text" "$board/caller.raw" || fail "utf8: report line missing: $text"
  done
  LC_ALL=C grep -q "$(printf '\304')" "$board/caller.raw" && fail "utf8: a CP437 box byte reached the caller"
  LC_ALL=C grep -qF "$(printf '\033[2J\033[H')" "$board/caller.raw" || fail "utf8: the clear is not followed by ESC [H"
  touch "$board/go"
  door_ended && socket_gone "the normal end"
  # The caller's bytes on a VT terminal: the form feed before the closing
  # line must have cleared the report away, not only homed the cursor.
  tm new-session -d -s vt6 -x 80 -y 25 "LANG=C.UTF-8 cat '$board/caller.raw'; sleep 60"
  wait_for vt6 "Thank you for using"
  pane vt6 | head -n 1 | grep -q "^Thank you for using" || fail "utf8: the closing line is not on row 1 of a VT terminal"
  pane vt6 | grep -q "Amount downloaded" && fail "utf8: the report stays under the closing line on a VT terminal"
  echo "ok: a UTF-8 caller"
fi

# An AVATAR caller on ,utf8: the sysop chats from the console and types
# an "é"; the colour codes arrive as Ctrl-V Ctrl-A and the attribute byte
# as it is (15 for the chat's white, 14 for the sysop's yellow), the "é"
# right after the yellow as UTF-8, the box characters as UTF-8 too.
if start_door avatar ",utf8" "--avatar"; then
  attach c7
  wait_for c7 "[F9]=Help"
  keys c7 M-c
  wait_for c7 "Start chatmode:"
  keys c7 -l "é"
  wait_for c7 "é"
  keys c7 Escape
  wait_for c7 "Sysop ended the chat"
  touch "$board/go"; door_ended
  bytes=$(od -An -tx1 -v "$board/caller.raw" | tr -s ' \n' '  ')
  for piece in "16 01 0f" "16 01 0e c3 a9"; do
    echo "$bytes" | grep -q "$piece" || fail "avatar: $piece did not arrive"
  done
  grep -qF "┌" "$board/caller.raw" || fail "avatar: the banner's box characters are not UTF-8"
  # The record has no ANSI: the form feed is the whole clear, no ESC byte.
  LC_ALL=C grep -qF "$(printf '\014')" "$board/caller.raw" || fail "avatar: no form feed"
  escs=$(tr -dc '\033' <"$board/caller.raw" | wc -c)
  [ "$escs" = 0 ] || fail "avatar: $escs ESC bytes to a caller the board marks without ANSI"
  echo "ok: an AVATAR caller on ,utf8"
fi

[ "$failures" = 0 ]
