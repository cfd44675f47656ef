#!/bin/sh
# vek_door on a node as EleBBS on Linux leaves it: the 2.x files, the drop
# files in lower case with LF line ends, DOOR32.SYS naming type 1 (or 2,
# with EleBBS's -XT switch) and handle -1, nothing set but ELEBBS; the caller
# on a pseudo-terminal that is the door's standard input, output and error.
# The call must complete and raise the caller with nothing else set; the
# door's own words (a VEK.CTL warning among them) must never reach the
# caller's screen and go to VEK_DOOR.LOG in the node directory instead, a
# speaker VEK_SPEAKER names but the door cannot have among them.
# A local call (a speed of 0) on such a node shows on that terminal, which
# is then the sysop's console.
# Usage: door_elebbs.sh VEK_DOOR VEK_MKBOARD DOOR_PTY_CALLER
set -u
door=$1 mkboard=$2 caller=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-ele.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The 2.x user record sits at 241, its security word at 450 of it.
level2() { od -An -tu2 -j691 -N2 "$1" | tr -d ' '; }

# An EleBBS node: TYPE is DOOR32.SYS's line 1.
make_node() {
  dir=$1 type=$2
  "$mkboard" --layout 2 --port COM1 --baud 38400 "$dir" >/dev/null || fail "mkboard"
  mv "$dir/CONFIG.RA" "$dir/config.ra"
  tr -d '\r' <"$dir/NODE1/DORINFO1.DEF" >"$dir/NODE1/dorinfo1.def" && rm "$dir/NODE1/DORINFO1.DEF"
  mv "$dir/NODE1/EXITINFO.BBS" "$dir/NODE1/exitinfo.bbs"
  printf '%s\n-1\n38400\nEleBBS 0.12\n1\nJohn Smith\nJohnny\n10\n55\n1\n1\n' "$type" >"$dir/NODE1/door32.sys"
}

# The caller at the door: ACTION enter or hangup, after TEXT when given;
# $rc and DIR/caller.bytes. $speaker is the sysop's VEK_SPEAKER (empty:
# none); VEK_COM1 is $com1 when that is not empty.
speaker= com1=
call() {
  dir=$1 action=$2
  shift 2
  env -u RA -u VEK_COM1 -u VEK_COM2 -u VEK_COM3 -u VEK_COM4 -u VEK_CONSOLE_SOCKET ${com1:+VEK_COM1=$com1} \
    ELEBBS="$dir" LC_ALL=C.UTF-8 VEK_SPEAKER="$speaker" "$caller" "$door" "$dir/NODE1" "$dir/caller.bytes" "$action" "$@"
  rc=$?
}

# What the door says for the sysop never reaches the caller.
no_door_words() {
  name=$1 bytes=$2
  for word in "Warning" "error" "ERROR" "vek_door" "VEK.CTL" "VEK_SPEAKER"; do
    grep -qaF "$word" "$bytes" && fail "$name: the caller got the door's own words ($word)"
  done
}

# 1 and 2: DOOR32.SYS as EleBBS writes it, serial and -XT telnet.
for type in 1 2; do
  node="$work/type$type"
  make_node "$node" "$type"
  call "$node" enter
  [ "$rc" = 77 ] && { echo "no pseudo-terminal: skipped"; exit 77; }
  [ "$rc" = 0 ] || { fail "type $type, handle -1: exit code $rc"; cat "$node/NODE1/VEK_DOOR.LOG" 2>/dev/null; }
  [ "$(level2 "$node/NODE1/exitinfo.bbs")" = 20 ] || fail "type $type: level $(level2 "$node/NODE1/exitinfo.bbs"), not 20"
  grep -qaF "Press [Enter] to continue:" "$node/caller.bytes" || fail "type $type: the caller never saw the prompt"
  grep -qaF "Now returning to " "$node/caller.bytes" && grep -qaF "Vekmark Sample BBS" "$node/caller.bytes" ||
    fail "type $type: no closing line"
  no_door_words "type $type" "$node/caller.bytes"
  log="$node/NODE1/VEK_DOOR.LOG"
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Call of ' "$log" || fail "type $type: no dated call start in the log"
  grep -qF "COM1 on stdio" "$log" || fail "type $type: the log does not name the line"
  grep -qF "Level raised from 10 to 20" "$log" || fail "type $type: the log does not say the raise"
  grep -qF "Call ended: the caller pressed Enter" "$log" || fail "type $type: the log does not say how the call ended"
  grep -qF "EXITINFO.BBS written: $node/NODE1/exitinfo.bbs" "$log" || fail "type $type: the log does not say EXITINFO.BBS was written"
  # --check in the node says which line a call opens, and why.
  (cd "$node/NODE1" && env -u RA -u VEK_COM1 ELEBBS="$node" "$door" --check >"$node/check.out" 2>&1)
  grep -qF "COM1 on stdio, the caller on the door's standard input and output" "$node/check.out" ||
    { fail "type $type: --check does not say the line"; cat "$node/check.out"; }
  [ "$failures" = 0 ] && echo "ok: EleBBS node, DOOR32.SYS type $type handle -1"
done

# 3. A VEK.CTL typo: the warning goes to VEK_DOOR.LOG, never to the caller,
# whose screen starts with the door's own first bytes.
node="$work/typo"
make_node "$node" 1
sed 's/^10 20 3/10 2O 3/' "$node/VEK.CTL" >"$node/vek.ctl.new" && mv "$node/vek.ctl.new" "$node/VEK.CTL"
before=$failures
call "$node" enter
[ "$rc" = 0 ] || fail "typo: exit code $rc"
no_door_words "typo" "$node/caller.bytes"
grep -qF "Warning: VEK.CTL line" "$node/NODE1/VEK_DOOR.LOG" || { fail "typo: the warning is not in the log"; cat "$node/NODE1/VEK_DOOR.LOG"; }
grep -qF '`2O` is not a number' "$node/NODE1/VEK_DOOR.LOG" || fail "typo: the log lacks the warning's text"
[ $failures -eq $before ] && echo "ok: a VEK.CTL warning stays off the caller's screen, in VEK_DOOR.LOG"

# 4. The caller hangs up at the prompt: the call ends, EXITINFO.BBS written
# with the raised level, and the log says so.
node="$work/hangup"
make_node "$node" 1
before=$failures
call "$node" hangup
[ "$rc" = 0 ] || fail "hang-up: exit code $rc"
[ "$(level2 "$node/NODE1/exitinfo.bbs")" = 20 ] || fail "hang-up: level $(level2 "$node/NODE1/exitinfo.bbs"), not 20"
grep -qF "Call ended: the caller hung up" "$node/NODE1/VEK_DOOR.LOG" || { fail "hang-up: not in the log"; cat "$node/NODE1/VEK_DOOR.LOG"; }
grep -qF "EXITINFO.BBS written" "$node/NODE1/VEK_DOOR.LOG" || fail "hang-up: the log does not say EXITINFO.BBS was written"
[ $failures -eq $before ] && echo "ok: a hang-up at the prompt, said in the log"

# 5. A VEK_SPEAKER the door cannot use: its words go to VEK_DOOR.LOG, never
# to the caller. An inactivity time of 2 s (CONFIG.RA's word at 1479) has the
# warning's bell sound at the prompt, so the speaker is wanted in the call.
for setting in "beeper" "wav:$work/missing/tune.wav"; do
  node="$work/speaker-${setting%%:*}"
  make_node "$node" 1
  printf '\002\000' | dd of="$node/config.ra" bs=1 seek=1479 conv=notrunc 2>/dev/null
  before=$failures
  speaker=$setting
  call "$node" enter
  speaker=
  [ "$rc" = 0 ] || fail "speaker $setting: exit code $rc"
  no_door_words "speaker $setting" "$node/caller.bytes"
  grep -qaF "You are about to disconnected for inactivity!" "$node/caller.bytes" ||
    fail "speaker $setting: no inactivity warning, so no bell"
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} VEK_SPEAKER: .*; the speaker stays silent' "$node/NODE1/VEK_DOOR.LOG" ||
    { fail "speaker $setting: the speaker's problem is not in the log"; cat "$node/NODE1/VEK_DOOR.LOG"; }
  [ $failures -eq $before ] && echo "ok: VEK_SPEAKER=$setting is said in VEK_DOOR.LOG, not to the caller"
done

# 6. A local call (EXITINFO.BBS gives a speed of 0) on the same node, the
# line stdio by DOOR32.SYS or by VEK_COM1: the terminal that runs the door
# is the sysop's console, as in any local call. It shows the banner and the
# prompt, and Enter ends the call.
export TERM=xterm-256color  # the sysop terminal draws with it
for named in door32 vek_com1; do
  node="$work/local-$named"
  make_node "$node" 1
  printf '\000\000' | dd of="$node/NODE1/exitinfo.bbs" bs=1 conv=notrunc 2>/dev/null
  com1=
  [ "$named" = vek_com1 ] && { rm "$node/NODE1/door32.sys"; com1=stdio; }
  before=$failures
  call "$node" enter "continue:"
  log="$node/NODE1/VEK_DOOR.LOG"
  [ "$rc" = 0 ] || { fail "local call ($named): exit code $rc"; cat "$log" 2>/dev/null; }
  grep -qaF "VEK_DOOR" "$node/caller.bytes" || fail "local call ($named): the banner never reached the terminal"
  [ "$(level2 "$node/NODE1/exitinfo.bbs")" = 20 ] ||
    fail "local call ($named): level $(level2 "$node/NODE1/exitinfo.bbs"), not 20"
  grep -qF "a local call on the console" "$log" || fail "local call ($named): the log does not say a local call"
  grep -qF "Call ended: the caller pressed Enter" "$log" || fail "local call ($named): Enter did not end the call"
  grep -qF "EXITINFO.BBS written: $node/NODE1/exitinfo.bbs" "$log" ||
    fail "local call ($named): the log does not say EXITINFO.BBS was written"
  (cd "$node/NODE1" && env -u RA -u VEK_COM1 ${com1:+VEK_COM1=$com1} ELEBBS="$node" "$door" --check >"$node/check.out" 2>&1)
  grep -qF "but EXITINFO.BBS gives a speed of 0: a local call on the console" "$node/check.out" ||
    { fail "local call ($named): --check does not say a local call on the console"; cat "$node/check.out"; }
  [ $failures -eq $before ] && echo "ok: a local call ($named) shows on the terminal that runs the door, Enter ends it"
done

[ "$failures" = 0 ] || exit 1
echo "EleBBS node: all passed"
