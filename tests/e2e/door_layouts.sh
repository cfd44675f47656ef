#!/bin/sh
# vek_door on a RemoteAccess 2.x board: the worked call raises the caller and
# writes a 2363-byte EXITINFO.BBS in which only the bytes the call owns
# differ; an EXITINFO.BBS of the other layout than CONFIG.RA's is refused and
# left as it was; and an EleBBS-style node (ELEBBS, lower-case drop files,
# EXITINFO.BBS in the system directory, DOOR32.SYS naming handle 0, the
# caller on a pseudo-terminal as standard input and output) completes and
# hands the level back in the file where it was found; a local call on the
# 2.x board shows the 2.x fields on the sysop's pages. The last two parts
# need tmux for their terminal and are skipped without it.
# Usage: door_layouts.sh VEK_DOOR VEK_MKBOARD DOOR_CALLER
set -u
door=$1 mkboard=$2 caller=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-lay.XXXXXX")
sock_ele="vek-l-$$"
# The local call gets a server of its own: a name taken again right after its
# server was killed can meet that server still going away.
sock_local="vek-l-$$-local"
sock=$sock_ele
trap 'tmux -L "$sock_ele" kill-server 2>/dev/null; tmux -L "$sock_local" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
. "$(dirname "$0")/lib.sh"

# The 2.x user record sits at 241, its security word at 450 of it.
level2() { od -An -tu2 -j691 -N2 "$1" | tr -d ' '; }

# 1. The worked call, a telnet caller on a loopback socket.
board="$work/two"
"$mkboard" --layout 2 --port COM1 "$board" >/dev/null || fail "mkboard --layout 2"
cp "$board/NODE1/EXITINFO.BBS" "$board/exitinfo.before"
if ! door_listen "$board"; then
  fail "2.x: the door did not listen"; cat "$board/door.err"
else
  "$caller" --port "$port" --mode ansi || fail "2.x: caller"
  wait_gone $pid || { kill -9 $pid; fail "2.x: the door kept running"; }
  wait $pid; rc=$?
  [ "$rc" = 0 ] || fail "2.x: exit code $rc"
  after="$board/NODE1/EXITINFO.BBS"
  [ "$(wc -c <"$after")" -eq 2363 ] || fail "2.x: EXITINFO.BBS is $(wc -c <"$after") bytes"
  [ "$(level2 "$after")" = 20 ] || fail "2.x: level $(level2 "$after"), not 20"
  # cmp -l counts from 1: Security 692-693, Elapsed 722-723, TimeLimit
  # 1294-1295, CreationTime 1308-1313.
  for at in $(cmp -l "$board/exitinfo.before" "$after" | awk '{print $1}'); do
    case $at in
      692|693|722|723|1294|1295|1308|1309|1310|1311|1312|1313) ;;
      *) fail "2.x: byte $at changed, which the call does not own" ;;
    esac
  done
  echo "ok: 2.x worked call"
fi

# 2. EXITINFO.BBS of the other layout: exit code 1, a line naming the file,
# its size and the layout, and the file left alone.
"$mkboard" --port COM0 "$work/one" >/dev/null || fail "mkboard 1.x"
check_mixed() {
  name=$1 board=$2 exitinfo=$3 expect=$4
  cp "$exitinfo" "$board/NODE1/EXITINFO.BBS"
  cp "$exitinfo" "$board/exitinfo.mixed"
  (cd "$board/NODE1" && RA="$board" LC_ALL=C exec "$door" </dev/null >"$board/mixed.out" 2>"$board/mixed.err")
  rc=$?
  [ "$rc" = 1 ] || fail "$name: exit code $rc, not 1"
  grep -qF "$expect" "$board/mixed.err" "$board/mixed.out" || { fail "$name: no message"; cat "$board/mixed.err"; }
  cmp -s "$board/exitinfo.mixed" "$board/NODE1/EXITINFO.BBS" || fail "$name: EXITINFO.BBS changed"
  echo "ok: $name"
}
"$mkboard" --layout 2 --port COM0 "$work/twomix" >/dev/null || fail "mkboard 2.x"
"$mkboard" --port COM0 "$work/onemix" >/dev/null || fail "mkboard 1.x"
check_mixed "1.x EXITINFO.BBS on a 2.x board" "$work/twomix" "$work/one/NODE1/EXITINFO.BBS" \
  "EXITINFO.BBS is 1493 bytes, not the 2363 of the RemoteAccess 2.x layout that CONFIG.RA (version 0250h) names"
check_mixed "2.x EXITINFO.BBS on a 1.x board" "$work/onemix" "$work/two/exitinfo.before" \
  "EXITINFO.BBS is 2363 bytes, not the 1493 of the RemoteAccess 1.x layout"

# 3. The EleBBS node.
if command -v tmux >/dev/null 2>&1; then
  ele="$work/ele"
  "$mkboard" --layout 2 --port COM1 --baud 38400 "$ele" >/dev/null || fail "mkboard EleBBS"
  mv "$ele/CONFIG.RA" "$ele/config.ra"
  mv "$ele/NODE1/EXITINFO.BBS" "$ele/exitinfo.bbs"
  mv "$ele/NODE1/DORINFO1.DEF" "$ele/NODE1/dorinfo1.def"
  printf '2\r\n0\r\n38400\r\nEleBBS\r\n1\r\nJohn Smith\r\nJohnny\r\n10\r\n55\r\n1\r\n1\r\n' >"$ele/NODE1/door32.sys"
  tm new-session -d -x 80 -y 25 \
    "cd '$ele/NODE1' && env -u RA -u VEK_COM1 TERM=xterm LANG=C.UTF-8 ELEBBS='$ele' '$door' 2>'$ele/door.err'; echo \$? > '$ele/rc'; sleep 60"
  within 30 on_screen "" "Press [Enter] to continue:" ||
    { fail "EleBBS: never saw the prompt"; screen; cat "$ele/door.err"; }
  tm send-keys Enter
  wait_filled "$ele/rc"
  [ "$(cat "$ele/rc" 2>/dev/null)" = 0 ] || fail "EleBBS: exit code $(cat "$ele/rc" 2>/dev/null)"
  [ "$(level2 "$ele/exitinfo.bbs")" = 20 ] || fail "EleBBS: level $(level2 "$ele/exitinfo.bbs") in the system directory"
  [ -e "$ele/NODE1/EXITINFO.BBS" ] && fail "EleBBS: an EXITINFO.BBS appeared in the node directory"
  # The door's last line can still be on its way through tmux when the shell
  # has written the exit code: poll for it as for any screen.
  within 30 on_screen "" "Now returning to Vekmark Sample BBS" || { fail "EleBBS: no closing line"; screen; }
  echo "ok: EleBBS node"

  # 4. A local call on the 2.x board: the sysop's pages show the 2.x fields
  # (the handle and dates of the 2.x user record, its 15-character phones).
  loc="$work/local2"
  "$mkboard" --layout 2 "$loc" >/dev/null || fail "mkboard local 2.x"
  tm kill-server 2>/dev/null
  sock=$sock_local
  before=$failures
  tm new-session -d -x 80 -y 25 \
    "cd '$loc/NODE1' && TERM=xterm-256color LANG=C.UTF-8 RA='$loc' '$door'; echo \$? > '$loc/rc'; sleep 60"
  wait_for() { within 30 on_screen "" "$1" || { fail "local 2.x: never saw: $1"; screen; return 1; }; }
  wait_for "[F9]=Help"
  tm send-keys F5
  wait_for "Handle   : Johnny"
  tm send-keys F2
  wait_for "First Call : 15-Jan-93"
  wait_for "Birthdate  : 04-Jul-70"
  tm send-keys F6
  wait_for "Sample caller of the Vekmark board"
  wait_for "Press [Enter] to continue:"
  tm send-keys Enter
  wait_filled "$loc/rc"
  [ "$(cat "$loc/rc" 2>/dev/null)" = 0 ] || fail "local 2.x: exit code $(cat "$loc/rc" 2>/dev/null)"
  [ $failures -eq $before ] && echo "ok: local call on a 2.x board, its status pages"
else
  echo "tmux not installed: the EleBBS node and the local 2.x call skipped"
fi

[ "$failures" = 0 ] || exit 1
echo "door layouts: all passed"
