#!/bin/sh
# vek_door with a telnet caller on a loopback tcp-listen endpoint: an ANSI,
# an AVATAR and a plain caller are raised and end with exit code 0, and a
# caller who hangs up at the prompt still gets EXITINFO.BBS written. The
# door keeps its pauses for the eye here: the ANSI caller holds the raise's
# five dots to their two seconds.
# Usage: door_tcp.sh VEK_DOOR VEK_MKBOARD DOOR_CALLER
set -u
door=$1 mkboard=$2 caller=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-tcp.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

. "$(dirname "$0")/lib.sh"
# The pauses for the eye are the door's own here, whatever the caller of
# the test has set.
unset VEK_TEST_NO_PAUSES

# run NAME MKBOARD-FLAGS CALLER-FLAGS
run() {
  name=$1 board_flags=$2 caller_flags=$3
  board="$work/$name"
  "$mkboard" --port COM1 $board_flags "$board" >/dev/null || { fail "$name: mkboard"; return; }
  cp "$board/NODE1/EXITINFO.BBS" "$board/exitinfo.before"
  door_listen "$board" || { fail "$name: the door did not listen"; cat "$board/door.err"; return; }
  "$caller" --port "$port" $caller_flags || fail "$name: caller"
  # The door must end by itself, soon.
  if ! wait_gone $pid; then
    kill -9 $pid; wait $pid 2>/dev/null; fail "$name: the door kept running"; return
  fi
  wait $pid; rc=$?
  [ "$rc" = 0 ] || fail "$name: exit code $rc"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 20 ] || fail "$name: level $(level "$board/NODE1/EXITINFO.BBS"), not 20"
  cmp -s "$board/exitinfo.before" "$board/NODE1/EXITINFO.BBS" && fail "$name: EXITINFO.BBS not written"
  echo "ok: $name"
}

run ansi "" "--mode ansi --timed-dots"
run avatar "--avatar" "--mode avatar"
run plain "--plain" "--mode plain"
run dropped "" "--mode ansi --drop"

# A caller on standard input and output who goes away without a key: the
# end of input is a lost carrier, so the door ends at once through EndCall.
board="$work/stdio"
"$mkboard" --port COM2 "$board" >/dev/null || fail "stdio: mkboard"
cp "$board/NODE1/EXITINFO.BBS" "$board/exitinfo.before"
(cd "$board/NODE1" && RA="$board" VEK_COM2=stdio exec "$door" </dev/null >"$board/door.out" 2>"$board/door.err") &
pid=$!
if ! wait_gone $pid; then
  kill -9 $pid; fail "stdio: the door kept running after its caller left"
else
  wait $pid; rc=$?
  [ "$rc" = 0 ] || fail "stdio: exit code $rc"
  grep -q "VEK_DOOR" "$board/door.out" || fail "stdio: no banner on standard output"
  cmp -s "$board/exitinfo.before" "$board/NODE1/EXITINFO.BBS" && fail "stdio: EXITINFO.BBS not written"
  echo "ok: stdio caller who left"
fi

# A hang-up signal while the door waits at the prompt is a lost carrier too.
board="$work/hangup"
"$mkboard" --port COM2 "$board" >/dev/null || fail "hangup: mkboard"
cp "$board/NODE1/EXITINFO.BBS" "$board/exitinfo.before"
mkfifo "$board/in"
(cd "$board/NODE1" && RA="$board" VEK_COM2=stdio exec "$door" <"$board/in" >"$board/door.out" 2>"$board/door.err") &
pid=$!
exec 3>"$board/in"
within 30 grep -q "continue:" "$board/door.out" 2>/dev/null || fail "hangup: no prompt"
kill -HUP $pid
if ! wait_gone $pid; then
  kill -9 $pid; fail "hangup: the door kept running after SIGHUP"
else
  wait $pid; rc=$?
  [ "$rc" = 0 ] || fail "hangup: exit code $rc"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 20 ] || fail "hangup: level not 20"
  echo "ok: hang-up signal"
fi
exec 3>&-

"$door" --help | grep -q "Usage: vek_door" || fail "--help"
"$door" --version | grep -q "vek_door" || fail "--version"

[ "$failures" = 0 ]
