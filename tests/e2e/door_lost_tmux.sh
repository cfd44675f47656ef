#!/bin/sh
# How a call ends when the sysop or the board goes away, vek_door in tmux
# under a wrapper shell as a board runs it (sh -c 'vek_door; echo $? > rc'),
# the caller on a loopback tcp-listen endpoint:
# - the sysop's terminal killed (tmux kill-session) with the security box
#   open, during the shell, and in the box of a local call: the door ends
#   within seconds (no spinning on the dead terminal), the caller is hung up
#   on, EXITINFO.BBS is written;
# - the caller hangs up while the box is open: the call ends at once, with
#   the level as before the box;
# - Ctrl-C and Ctrl-Z in the Alt-J shell, one after the other or back to
#   back in any order, reach the shell only, never the door or the wrapper,
#   and the door comes back from the shell;
# - SIGTERM and SIGINT from the board, and SIGHUP of a local call, end the
#   call as a hang-up does: exit code 0, EXITINFO.BBS written.
# Usage: door_lost_tmux.sh VEK_DOOR VEK_MKBOARD DOOR_SYSOP_CALLER
#   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2 caller=$3
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-lost.XXXXXX")
sock="vek-l-$$"
# The doors of this test, found by their node directory (through /proc, as
# a machine may have no procps).
doors_of() {
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = vek_door ] && [ "$(readlink "$d/cwd" 2>/dev/null)" = "$1" ] && echo "${d#/proc/}"
  done
}
# The sleep of the test's shell in a node directory, found as doors_of finds doors.
sleep_of() {
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = sleep ] && [ "$(readlink "$d/cwd" 2>/dev/null)" = "$1" ] && echo "${d#/proc/}"
  done
}
# The door's shell, the parent of that sleep: the one the door waits on.
sleeping_shell_found() {
  sleeper=$(sleep_of "$node")
  [ -n "$sleeper" ] || return 1
  shell=$(awk '{ print $4 }' "/proc/$sleeper/stat" 2>/dev/null)
  [ -n "$shell" ] && [ -n "$(switches_of "$shell")" ]
}
# How often a process has left its CPU (each stop and each wake is one).
switches_of() { awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { if (NR) print n }' "/proc/$1/status" 2>/dev/null; }
# stopped_and_going PID SWITCHES: the process was stopped and woken since it
# had made SWITCHES, and runs or sleeps now.
stopped_and_going() {
  now=$(switches_of "$1")
  [ -n "$now" ] && [ "$now" -ge $(($2 + 2)) ] && ! awk '{ exit $3 != "T" }' "/proc/$1/stat" 2>/dev/null
}
# tstp_ignored PID: the process ignores SIGTSTP (signal 20, bit 19 of SigIgn).
tstp_ignored() {
  mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && [ $(((0x$mask >> 19) & 1)) = 1 ]
}
# The state of a process and the CPU ticks it has used (user and system).
cpu_of() { awk '{ print "state " $3 ", " $14 + $15 " ticks of CPU" }' "/proc/$1/stat" 2>/dev/null; }
cleanup() {
  tm kill-server 2>/dev/null
  for node in "$work"/*/NODE1; do
    for p in $(doors_of "$node"); do kill -9 "$p" 2>/dev/null; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# wait_for SESSION TEXT: the text on the sysop's screen.
wait_for() { wait_screen "$1" "$2" 60; }

# start NAME PORT [VAR=VALUE...]: a board in $work/NAME whose caller is on
# PORT (COM1: a telnet caller on tcp-listen; COM0: a local call), the door
# started in tmux session NAME under a wrapper shell that notes the door's
# exit code in $board/rc and any SIGINT it gets in $board/sigint. Sets
# board, node, port and door_pid.
start() {
  name=$1 line=$2
  shift 2
  board="$work/$name" node="$work/$name/NODE1"
  "$mkboard" --port "$line" "$board" >/dev/null || { fail "$name: mkboard"; return 1; }
  tm new-session -d -s "$name" -x 80 -y 25 \
    "sh -c 'trap \"echo INT >> $board/sigint\" INT; cd $node && env TERM=xterm-256color LANG=C.UTF-8 RA=$board \
       VEK_COM1=tcp-listen:127.0.0.1:0 $* $door 2>$board/door.err; echo \$? > $board/rc'"
  door_pid= port=
  within 60 door_started || { fail "$name: the door did not start"; return 1; }
  [ "$line" = COM0 ] && return 0
  wait_listening "$board/door.err" 60 && return 0
  fail "$name: the door did not listen"; cat "$board/door.err"; return 1
}
door_started() {
  door_pid=$(doors_of "$node")
  [ -n "$door_pid" ]
}

# door_gone WHY: the door has ended. A door spinning on a dead terminal
# never does; the deadline leaves a loaded machine its time.
door_gone() {
  within 60 door_ended && return 0
  fail "$name: the door still runs $1 ($(cpu_of "$door_pid"))"
  kill -9 "$door_pid" 2>/dev/null
  return 1
}
door_ended() { ! kill -0 "$door_pid" 2>/dev/null; }
# ended_with CODE: the wrapper noted the door's exit code.
ended_with() {
  within 60 test -s "$board/rc"
  rc=$(cat "$board/rc" 2>/dev/null)
  [ "$rc" = "$1" ] || fail "$name: exit code ${rc:-none}, not $1"
}
written_at() {
  [ "$(level "$node/EXITINFO.BBS")" = "$1" ] || fail "$name: EXITINFO.BBS has level $(level "$node/EXITINFO.BBS"), not $1"
}

# --- The terminal killed with the security box open ------------------
before=$failures
if start boxkill COM1; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" closed &
  pid=$!
  wait_for boxkill "Press [Enter] to continue:" && tm send-keys -t boxkill M-s &&
    wait_for boxkill "════ Security: ═══" || fail "boxkill: no box"
  tm kill-session -t boxkill
  door_gone "after its terminal was killed in the security box"
  wait "$pid" || fail "boxkill: the caller was not hung up on"
  written_at 20
  [ "$failures" = "$before" ] && echo "ok: terminal killed in the security box"
fi

# --- The terminal killed during the shell ---------------------------
# An interactive shell, as a sysop has it, at its prompt.
before=$failures
if start shellkill COM1 "COMSPEC=/bin/sh" "ENV=/dev/null" "PS1=shell-prompt:"; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" closed &
  pid=$!
  wait_for shellkill "Press [Enter] to continue:" && tm send-keys -t shellkill M-j &&
    wait_for shellkill "shell-prompt:" || fail "shellkill: no shell"
  tm kill-session -t shellkill
  door_gone "after its terminal was killed during the shell"
  wait "$pid" || fail "shellkill: the caller was not hung up on"
  written_at 20
  [ "$failures" = "$before" ] && echo "ok: terminal killed during the shell"
fi

# --- A local call: the terminal killed with the box open -------------
before=$failures
if start localkill COM0; then
  wait_for localkill "Press [Enter] to continue:" && tm send-keys -t localkill M-s &&
    wait_for localkill "════ Security: ═══" || fail "localkill: no box"
  tm kill-session -t localkill
  door_gone "after the terminal of a local call was killed in the security box"
  written_at 20
  [ "$failures" = "$before" ] && echo "ok: local call, terminal killed in the security box"
fi

# --- The caller hangs up while the box is open ------------------------
before=$failures
if start boxhangup COM1; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" await "$work/box-open" &
  pid=$!
  wait_for boxhangup "Press [Enter] to continue:" && tm send-keys -t boxhangup M-s &&
    wait_for boxhangup "════ Security: ═══" && tm send-keys -t boxhangup BSpace BSpace 7 ||
    fail "boxhangup: no box"
  touch "$work/box-open"
  wait "$pid"
  door_gone "after the caller hung up in the security box"
  ended_with 0
  written_at 20
  [ "$failures" = "$before" ] && echo "ok: caller hangs up while the security box is open"
fi

# --- Ctrl-C in the shell reaches the shell only ----------------------
before=$failures
cat >"$work/sleeping-shell.sh" <<EOF
#!/bin/sh
touch "$work/sleep-started"
sleep 30
EOF
chmod +x "$work/sleeping-shell.sh"
if start ctrlc COM1 "COMSPEC=$work/sleeping-shell.sh"; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" expect "Sysop returned from DOS..." \
    send "\r\0" closed &
  pid=$!
  wait_for ctrlc "Press [Enter] to continue:" && tm send-keys -t ctrlc M-j &&
    wait_file "$work/sleep-started" 60 || fail "ctrlc: no shell"
  # A shell without job control, and what it runs, cannot be stopped by
  # Ctrl-Z: they ignore it, as a DOS shell knew no such key. A stop from
  # outside still cannot stop the shell for good (before, it stopped the
  # door and the wrapper with it): the door sets it going again, seen as
  # the shell stopped and woken (two more switches, and not stopped now).
  # The Ctrl-C then ends the shell.
  within 60 sleeping_shell_found || fail "ctrlc: no sleep in the shell"
  tstp_ignored "$shell" || fail "ctrlc: the shell does not ignore Ctrl-Z"
  switches=$(switches_of "$shell")
  kill -STOP "$shell"
  within 60 stopped_and_going "$shell" "$switches" || fail "ctrlc: the shell was not set going after a stop"
  tm send-keys -t ctrlc C-z C-c
  # The shell is interrupted and the door comes back; the caller ends it.
  wait "$pid" || fail "ctrlc: the door did not come back from the interrupted shell"
  door_gone "after the call"
  ended_with 0
  [ -e "$board/sigint" ] && fail "ctrlc: the shell's Ctrl-C reached the wrapper shell"
  [ "$failures" = "$before" ] && echo "ok: Ctrl-Z, a stop and Ctrl-C in the shell reach the shell only"
fi

# --- Ctrl-Z and Ctrl-C back to back in the shell -----------------------
# The sysop's keys come as fast as they come: they reach a shell that is
# starting a program, while it stops, while the door sets it going again
# or after. The shell starts programs without end and gets many Ctrl-Z
# one after the other, so that some meet it in the middle of starting one
# (a narrow window), then the keys of each case in one write. Whatever the
# order, the door comes back from the shell.
cat >"$work/forking-shell.sh" <<EOF
#!/bin/sh
touch "$work/loop-started"
while :; do /bin/true; done
EOF
chmod +x "$work/forking-shell.sh"
n=0
for keys in "C-z C-c" "C-z C-c C-z" "C-c C-z" "C-c C-z C-c"; do
  n=$((n + 1))
  before=$failures
  rm -f "$work/loop-started"
  if start "keys$n" COM1 "COMSPEC=$work/forking-shell.sh"; then
    "$caller" --port "$port" expect "Press [Enter] to continue:" expect "Sysop returned from DOS..." \
      send "\r\0" closed &
    pid=$!
    wait_for "keys$n" "Press [Enter] to continue:" && tm send-keys -t "keys$n" M-j &&
      wait_file "$work/loop-started" 60 || fail "keys$n: no shell"
    for _ in $(seq 40); do tm send-keys -t "keys$n" C-z; done
    # shellcheck disable=SC2086 # one key a word
    tm send-keys -t "keys$n" $keys
    wait "$pid" || fail "keys$n: the door did not come back from the shell after $keys ($(cpu_of "$door_pid"))"
    door_gone "after the call"
    ended_with 0
    [ -e "$board/sigint" ] && fail "keys$n: the shell's Ctrl-C reached the wrapper shell"
    [ "$failures" = "$before" ] && echo "ok: $keys at once in the shell"
  fi
done

# --- Stops from the board ---------------------------------------------
for stop in TERM INT; do
  before=$failures
  name=sig$stop
  if start "$name" COM1; then
    "$caller" --port "$port" expect "Press [Enter] to continue:" closed &
    pid=$!
    wait_for "$name" "Press [Enter] to continue:" && kill -"$stop" "$door_pid"
    door_gone "after SIG$stop"
    wait "$pid" || fail "$name: the caller was not hung up on"
    ended_with 0
    written_at 20
    [ "$failures" = "$before" ] && echo "ok: SIG$stop ends the call as a hang-up"
  fi
done
before=$failures
if start sighup COM0; then
  wait_for sighup "Press [Enter] to continue:" && kill -HUP "$door_pid"
  door_gone "after SIGHUP"
  ended_with 0
  written_at 20
  [ "$failures" = "$before" ] && echo "ok: SIGHUP ends a local call as a hang-up"
fi

[ "$failures" = 0 ]
