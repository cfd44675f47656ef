#!/bin/sh
# The commands vek_mkboard prints for the board it made run as printed, in a
# shell with nothing set: the maintenance run, the door as a local call for
# COM0 (in tmux), as a telnet call for COM1 to COM4 (never a local call that
# would open /dev/ttyS<n-1>), on a DOS drive and in a directory with a blank
# and a quote in its name; the programs are named where they are.
# Usage: mkboard_hints.sh VEK_MKBOARD VEK_PRG VEK_DOOR DOOR_CALLER
set -u
mkboard=$1 prg=$2 door=$3 caller=$4
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-mkboard-hints.XXXXXX")
sock="vek-hints-$$"
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0

# hint FILE LABEL: the command of the hint line that begins with LABEL.
hint() { sed -n "s/^$2[^:]*: *//p" "$1"; }
# clean CMD: runs CMD as a pasted line in a shell with no RA, VEK_* or PATH
# to the programs, as a newcomer's shell has.
clean() { env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 sh -c "$1"; }

# maintenance NAME BOARD_DIR HINTS: the printed run ends with code 0 and a log.
maintenance() {
  cmd=$(hint "$3" "Maintenance run")
  [ -n "$cmd" ] || { fail "$1: no maintenance hint"; return; }
  clean "$cmd" </dev/null >"$work/$1.prg" 2>&1 || { fail "$1: '$cmd' failed"; cat "$work/$1.prg"; return; }
  [ -s "$2/VEK_PRG.LOG" ] || fail "$1: '$cmd' wrote no VEK_PRG.LOG"
}

# local_call NAME HINTS: the printed local call shows the door in a terminal
# and ends with code 0 on Enter.
local_call() {
  cmd=$(hint "$2" "Door (local call)")
  [ -n "$cmd" ] || { fail "$1: no local call hint"; return; }
  rm -f "$work/rc"
  printf '%s\n' "$cmd" >"$work/hint.sh"
  tm new-session -d -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 sh '$work/hint.sh'; echo \$? > '$work/rc'; sleep 60"
  within 30 on_screen "" "[Local]" || { fail "$1: '$cmd' showed no local call"; screen; }
  tm send-keys Enter
  wait_filled "$work/rc"
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "$1: '$cmd' did not end with code 0"
  tm kill-server 2>/dev/null
}

# telnet_call NAME PORT HINTS: the printed door command waits for a telnet
# caller (on any free port here) on the VEK_COMn of the board's port, and a
# caller gets through to the end.
telnet_call() {
  grep -q "local call" "$3" && fail "$1: a local call hint for $2"
  cmd=$(hint "$3" "Door (telnet call on $2)")
  [ -n "$cmd" ] || { fail "$1: no telnet hint for $2"; cat "$3"; return; }
  case $cmd in *"VEK_COM${2#COM}=tcp-listen:127.0.0.1:2323"*) ;; *) fail "$1: '$cmd' sets no VEK_${2}";; esac
  grep -q "telnet 127.0.0.1 2323" "$3" || fail "$1: no telnet command for the door's port"
  clean "$(echo "$cmd" | sed 's/:2323/:0/')" </dev/null >"$work/$1.out" 2>"$work/$1.err" &
  pid=$!
  if ! wait_listening "$work/$1.err"; then
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
    fail "$1: '$cmd' did not listen"; cat "$work/$1.err"; return
  fi
  "$caller" --port "$port" --mode ansi >/dev/null 2>"$work/$1.caller" || { fail "$1: the caller"; cat "$work/$1.caller"; }
  wait $pid || fail "$1: '$cmd' ended with code $?"
}

# The build tree: the programs are named by their paths in it.
b="$work/build-tree"
"$mkboard" "$b" >"$work/h1" || fail "mkboard $b"
grep -qF "$prg /L /M2" "$work/h1" || fail "the maintenance hint does not name $prg: $(cat "$work/h1")"
maintenance build-tree "$b" "$work/h1"
local_call build-tree "$work/h1"

# A remote port, the 2.x layout, a DOS drive, a name that needs quotes.
b="$work/it's a board"
"$mkboard" --port COM3 --layout 2 --dos-drive d "$b" >"$work/h2" || fail "mkboard $b"
maintenance quoted "$b" "$work/h2"
telnet_call quoted COM3 "$work/h2"

b="$work/com1"
"$mkboard" --port COM1 "$b" >"$work/h3" || fail "mkboard $b"
telnet_call com1 COM1 "$work/h3"

# Installed in one bin/: named by their paths there; found on PATH: by name.
mkdir "$work/bin"
cp "$mkboard" "$prg" "$door" "$work/bin/"
"$work/bin/vek_mkboard" "$work/inst" >"$work/h4" || fail "installed mkboard"
grep -qF "$work/bin/vek_prg /L /M2" "$work/h4" || fail "installed: $(cat "$work/h4")"
maintenance installed "$work/inst" "$work/h4"
PATH="$work/bin:$PATH" vek_mkboard "$work/path" >"$work/h5" || fail "mkboard on PATH"
grep -q "&& RA=[^ ]* vek_prg /L /M2$" "$work/h5" || fail "on PATH: $(cat "$work/h5")"
grep -q "&& RA=[^ ]* vek_door$" "$work/h5" || fail "on PATH: $(cat "$work/h5")"

# A port line or a speed the door could not take makes no board.
for bad in "--port COM5" "--port /dev/ttyS0" "--baud 70000" "--baud 9600x"; do
  # shellcheck disable=SC2086
  if "$mkboard" $bad "$work/bad" >/dev/null 2>&1; then fail "mkboard accepted $bad"; fi
done

[ $failures -eq 0 ] || exit 1
echo "mkboard hints: every printed command ran"
