#!/bin/sh
# A caller on line while the nightly run goes: the caller waits at the
# door's Enter prompt (tcp-listen) with a level the run would lower; the run
# leaves that user alone ("On line now"), then the call ends, the board's
# log-off writes the record back from EXITINFO.BBS and clears USERON.BBS,
# and the next run lowers the user with one letter. The letter and the
# level agree all along, on a 1.x and on a 2.x board.
# Usage: maint_online.sh VEK_PRG VEK_DOOR VEK_MKBOARD VEK_MSGDUMP ONLINE_CALLER
set -u
prg=$1 door=$2 mkboard=$3 msgdump=$4 caller=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-online.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
. "$(dirname "$0")/lib.sh"

# u16 FILE OFFSET
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
letters_to() { "$msgdump" --board 2 "$1/MSGBASE" | grep -c "^To:   $2\$"; }

for layout in 1 2; do
  if [ $layout = 1 ]; then size=158 level_at=132; else size=1016 level_at=450; fi
  board="$work/board$layout"
  # User 2 of the sample board is Mary Jones at level 20, whose ratio slipped.
  "$mkboard" --layout $layout --port COM1 --caller 2 "$board" >/dev/null || { fail "$layout: mkboard"; continue; }
  users="$board/MSGBASE/USERS.BBS"
  door_listen "$board" || { fail "$layout: the door did not listen"; continue; }
  "$caller" "$port" "$board/at_prompt" "$board/go" &
  cpid=$!
  wait_file "$board/at_prompt" || fail "$layout: the caller never reached the prompt"
  grep -q "lowered tomorrow" "$board/at_prompt" || fail "$layout: the door did not foretell the lowering"

  # The run while she is on line.
  (cd "$board" && RA="$board" "$prg" /S /L /M2 >"$board/run1.out" 2>&1) || fail "$layout: first run's exit code"
  [ "$(u16 "$users" $((size + level_at)))" = 20 ] || fail "$layout: an on-line user was lowered"
  grep -q "On line now: left for the next run" "$board/VEK_PRG.LOG" || fail "$layout: the log does not say so"
  grep -q "Total on line   : 1" "$board/VEK_PRG.LOG" || fail "$layout: the totals do not count her"
  [ "$(letters_to "$board" "Mary Jones")" = 0 ] || fail "$layout: an on-line user got a letter"

  # She logs off: the door writes EXITINFO.BBS, the board copies its user
  # record back into USERS.BBS and clears her line.
  touch "$board/go"
  wait $cpid || fail "$layout: caller"
  wait $pid || fail "$layout: door exit code"
  dd if="$board/NODE1/EXITINFO.BBS" of="$users" bs=1 skip=241 seek=$size count=$size conv=notrunc 2>/dev/null
  : >"$board/USERON.BBS"
  [ "$(u16 "$users" $((size + level_at)))" = 20 ] || fail "$layout: the write-back"
  [ "$(letters_to "$board" "Mary Jones")" = 0 ] || fail "$layout: a letter that the level does not match"

  # The next run finds her off line: lowered, one letter.
  (cd "$board" && RA="$board" "$prg" /S /L /M2 >"$board/run2.out" 2>&1) || fail "$layout: second run's exit code"
  [ "$(u16 "$users" $((size + level_at)))" = 10 ] || fail "$layout: not lowered after the call"
  [ "$(letters_to "$board" "Mary Jones")" = 1 ] || fail "$layout: not exactly one letter after the call"
  grep -q "Total on line" "$board/VEK_PRG.LOG" && fail "$layout: a run with nobody on line counts them"
  echo "ok: layout $layout"
done
[ "$failures" = 0 ]
