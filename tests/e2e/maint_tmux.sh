#!/bin/sh
# vek_prg's run window in a real terminal (tmux): the space bar pauses the
# run at its first user, so the window can be read; then the run finishes and
# its end screen stays after the program ended. Skips without tmux.
set -u
prg=$1 mkboard=$2 hold=${3:-}
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d /tmp/vek-tmux-XXXXXX)
# One tmux server per part: a new server on the name of one just killed
# can find it still going away.
sock=vek-maint-$$
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; for s in "vek-maint-$$" "vek-maint-$$-25" "vek-maint-$$-error-vek.ctl" "vek-maint-$$-error-RA" "vek-maint-$$-lock"; do sock=$s; tm kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
"$mkboard" --users 50 --seed 5 "$work/b" >/dev/null || exit 1

fail() { echo "FAIL: $1"; screen 2>/dev/null; exit 1; }
# wait_for TEXT: the text on the pane, with a generous deadline.
wait_for() { within 90 on_screen "" "$1"; }
# wait_code: the exit code the pane's shell noted.
wait_code() { within 90 test -s "$work/code"; }

tm -u new-session -d -x 80 -y 30 \
  "cd '$work/b' && LANG=C.UTF-8 TERM=xterm-256color RA='$work/b' '$prg' /L /M2; echo EXIT=\$?; sleep 600" || exit 1
tm send-keys -t 0 ' '
wait_for "Press the long one to pause/delay" || fail "no run window"
s=$(screen)
row() { echo "$s" | sed -n "$1p"; }
row 2 | grep -q '^  ┌─*┐$' || fail "top frame line"
row 3 | grep -qF '│                      - THE VEKMARK SYSTEM  v2.51 -' || fail "banner"
row 14 | grep -qF '│  Press the long one to pause/delay' || fail "pause notice"
row 16 | grep -qF 'External Msg' || fail "External Msg"
row 17 | grep -qF 'Loglist' || fail "Loglist"
row 18 | grep -qF 'Posting Msg' || fail "Posting Msg"
row 19 | grep -qF '│ 100%              0%' || fail "bar labels"
row 19 | grep -qF 'Upgraded   : 0 │' || fail "upgraded counter"
row 20 | grep -qF '│ ████████████████████' || fail "full bar"
row 20 | grep -qF 'Downgraded : 0 │' || fail "downgraded counter"
row 22 | grep -q '^  └─*┘$' || fail "bottom frame line"

tm send-keys -t 0 'x'
wait_for "EXIT=0" || fail "the run did not end with 0"
screen | grep -qF "Thank you for using The Vekmark System." || fail "end screen gone after exit"
[ -f "$work/b/VEK_PRG.LOG" ] || fail "no log"
tm kill-server 2>/dev/null

# On a terminal of exactly 80x25 the end screen stays where it is drawn:
# nothing after it scrolls it up.
sock=vek-maint-$$-25
tm -u new-session -d -x 80 -y 25 \
  "cd '$work/b' && LANG=C.UTF-8 TERM=xterm-256color RA='$work/b' '$prg' /L; echo \$? >'$work/code'; sleep 600" || exit 1
wait_code
[ "$(cat "$work/code" 2>/dev/null)" = 0 ] || fail "the 80x25 run did not end with 0"
s=$(screen)
row 2 | grep -qF 'The Vekmark System v2.51' || fail "80x25: banner not on row 2"
row 5 | grep -qF 'Every user has been weighed' || fail "80x25: row 5"
row 6 | grep -qF 'Lowered and raised users' || fail "80x25: row 6"
row 8 | grep -qF 'Thank you for using The Vekmark System.' || fail "80x25: row 8"
tm kill-server 2>/dev/null

# No fatal error clears the terminal: the run's own errors and the board's
# alike stand below what was there, also with /S, each followed by what to do.
for what in vek.ctl RA; do
  rm -f "$work/code"
  if [ "$what" = RA ]; then
    ra= said='■ ERROR: RA environment variable not found' next="set RA to the board's system directory, where CONFIG.RA is"
  else
    mv "$work/b/VEK.CTL" "$work/b/VEK.CTL.kept"
    ra="$work/b" said='Error: vek.ctl not found !' next='VEK.CTL is looked for in the current directory, then in'
  fi
  sock=vek-maint-$$-error-$what
  tm -u new-session -d -x 80 -y 25 \
    "cd '$work/b' && for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo earlier output \$i; done; LANG=C.UTF-8 TERM=xterm-256color RA='$ra' '$prg' /S; echo \$? >'$work/code'; sleep 600" || exit 1
  wait_code
  [ "$(cat "$work/code" 2>/dev/null)" = 1 ] || fail "$what: the run did not end with 1"
  s=$(screen)
  row 12 | grep -qx 'earlier output 12' || fail "$what: what was on the terminal is gone"
  row 13 | grep -qxF "$said" || fail "$what: the error is not right below what was there"
  row 14 | grep -qF "$next" || fail "$what: no next step after the error"
  tm kill-server 2>/dev/null
  [ -f "$work/b/VEK.CTL.kept" ] && mv "$work/b/VEK.CTL.kept" "$work/b/VEK.CTL"
done

# The message base held by another program while the run posts: a second
# into the wait the window's last row says so, and once the other program
# lets go the run goes on. The run is paused at its first user (the space
# bar) while the other program takes the base's lock.
if [ -n "$hold" ]; then
  "$mkboard" --users 50 --seed 5 "$work/c" >/dev/null || exit 1
  : >"$work/c/MSGBASE/msginfo.bbs"
  sock=vek-maint-$$-lock
  tm -u new-session -d -x 80 -y 30 \
    "cd '$work/c' && LANG=C.UTF-8 TERM=xterm-256color RA='$work/c' '$prg' /L /M2; echo EXIT=\$?; sleep 600" || exit 1
  tm send-keys -t 0 ' '
  wait_for "Press the long one to pause/delay" || fail "lock: no run window"
  mkfifo "$work/hold"
  "$hold" --hold "$work/c/MSGBASE" "$work/held" <"$work/hold" &
  holder=$!
  exec 3>"$work/hold"
  within 90 test -f "$work/held"
  [ -f "$work/held" ] || fail "lock: the other program has no lock"
  tm send-keys -t 0 'x'
  wait_for "Waiting: message base held by another program" || fail "lock: the wait is not said"
  s=$(screen)
  row 21 | grep -q '^  │  Waiting: message base held by another program .*│$' ||
    fail "lock: the wait is not said on the window's last row"
  exec 3>&-
  wait "$holder"
  holder=
  wait_for "EXIT=0" || fail "lock: the run did not go on once the base was free"
fi
echo "maint_tmux: window, end screen at 80x25, the error screens and the wait for the base as expected"
