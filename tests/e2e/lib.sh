# What the end-to-end scripts share: a failure counted, waits by the clock
# for what a test expects (a screen, a file, a port, a process's end), the
# script's own tmux server, vek_door started for a telnet caller on a
# tcp-listen line, and the caller's level in EXITINFO.BBS. A script sources
# it after reading its arguments (door=... for door_listen, sock=... for
# tm):
#   . "$(dirname "$0")/lib.sh"
# Deadlines are generous, for a loaded machine: a test that passes never
# sits them out, and none of them is a time the test holds a program to.

. "$(dirname "$0")/../support/within.sh"

# fail TEXT...: says what failed and counts it in $failures, which the
# script starts at 0 and ends by.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# need_tmux: skips the test (exit code 77) on a machine without tmux.
need_tmux() {
  command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
}

# tm ARGS...: tmux on the script's own server, $sock, without the user's
# configuration.
tm() { tmux -L "$sock" -f /dev/null "$@"; }

# screen [SESSION]: the text of the session's pane (the only session's
# without one, or with "").
screen() {
  if [ -n "${1:-}" ]; then tm capture-pane -p -t "$1"; else tm capture-pane -p; fi
}

# on_screen SESSION TEXT: the text is on the session's pane now ("" for the
# only session).
on_screen() { screen "$1" | grep -qF -- "$2"; }

# wait_screen SESSION TEXT [SECONDS]: the text comes on the pane; when it
# does not, what the pane shows is printed and the answer is 1.
wait_screen() {
  within "${3:-30}" on_screen "$1" "$2" && return 0
  echo "never saw on the screen: $2"
  screen "$1"
  return 1
}

# wait_file FILE [SECONDS]: the file is there (-e).
wait_file() {
  within "${2:-30}" test -e "$1" && return 0
  echo "never appeared: $1"
  return 1
}

# wait_filled FILE [SECONDS]: the file is there and not empty (-s), as an
# exit code a wrapper shell writes.
wait_filled() { within "${2:-30}" test -s "$1"; }

# wait_gone PID [SECONDS]: the process has ended.
wait_gone() { within "${2:-30}" gone "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# listening ERRFILE: sets $port to the port vek_door says, on its standard
# error, that it waits for a caller on; 1 while it has not said so.
listening() {
  port=$(sed -n 's/.*waiting for a caller on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" 2>/dev/null)
  [ -n "$port" ]
}

# wait_listening ERRFILE [SECONDS]: sets $port once the door listens.
wait_listening() { port=; within "${2:-30}" listening "$1"; }

# door_listen BOARD [VAR=VALUE...]: $door in BOARD's node directory, RA the
# board and a telnet caller on COM1 (tcp-listen, any free loopback port),
# the settings given added (a later VEK_COM1 wins), its output in
# BOARD/door.out and BOARD/door.err. Sets $pid, and $port once the door
# listens; when it never does, the door is stopped and the answer is 1.
door_listen() {
  dl_board=$1
  shift
  (cd "$dl_board/NODE1" && exec env RA="$dl_board" VEK_COM1=tcp-listen:127.0.0.1:0 "$@" "$door" \
    </dev/null >"$dl_board/door.out" 2>"$dl_board/door.err") &
  pid=$!
  wait_listening "$dl_board/door.err" && return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 1
}

# level FILE: the caller's security level in a 1.x EXITINFO.BBS (the user
# record at 241, its security at 132).
level() { od -An -tu2 -j373 -N2 "$1" | tr -d ' '; }
