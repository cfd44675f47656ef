#!/bin/sh
# vek_prg on a 30,000-user sample board: silent, with the window on a
# pseudo-terminal, and posting letters with the log; beside the minimal
# record loop. Prints users per second. The run's fixed pauses (800 ms at
# the end of the pass, the window's growing animation) are shown apart.
set -eu
prg=$1 mkboard=$2 loop=$3
users=${VEK_BENCH_USERS:-30000}
work=$(mktemp -d /tmp/vek-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
# CONFIG.RA names the board's own directories, so each run gets a board
# made afresh in the same place rather than a copy.
fresh() { rm -rf "$work/b" && "$mkboard" --users "$users" --seed 3 "$work/b" >/dev/null; }

now_ms() { date +%s%3N; }

# run LABEL FIXED_MS COMMAND...: on a fresh copy of the board
run() {
  label=$1 fixed=$2
  shift 2
  fresh
  start=$(now_ms)
  (cd "$work/b" && RA="$work/b" "$@" >/dev/null 2>&1)
  end=$(now_ms)
  total=$((end - start))
  net=$((total - fixed))
  [ "$net" -gt 0 ] || net=1
  echo "$label: $total ms in all, $net ms without the fixed pauses, $((users * 1000 / net)) users/s"
}

# What the pseudo-terminal wrapper itself costs, taken off the window runs.
pty=0
if command -v script >/dev/null 2>&1; then
  start=$(now_ms)
  for i in 1 2 3 4 5; do script -qfec true /dev/null >/dev/null 2>&1; done
  pty=$(( ($(now_ms) - start) / 5 ))
fi

run "silent (/S)                " 800 "$prg" /S
if [ "$pty" -gt 0 ] || command -v script >/dev/null 2>&1; then
  run "window on a pty            " $((970 + pty)) script -qfec "TERM=xterm-256color $prg" /dev/null
  run "window, /L /M2 on a pty    " $((970 + pty)) script -qfec "TERM=xterm-256color $prg /L /M2" /dev/null
else
  echo "window on a pty: skipped (no script command)"
fi
run "letters and log (/S /L /M2)" 800 "$prg" /S /L /M2
letters=$(od -An -tu2 -j2 -N2 "$work/b/MSGBASE/msginfo.bbs" | tr -d ' ')
echo "  ($letters letters posted; the pty wrapper costs $pty ms a run)"
fresh
"$loop" "$work/b/MSGBASE/USERS.BBS"

# CPU time (user + system, from the shell's `times`) of the silent pass and
# of the bare loop over the same USERS.BBS, each from the same first copy;
# the best of five runs each, since other work on the machine only adds.
cpu_ms() {
  ( "$@" >/dev/null 2>&1; times ) | tail -n 1 |
    awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); sub("s", "", a[2]); t += a[1] * 60 + a[2] }
           printf "%d\n", t * 1000 + 0.5 }'
}
best() { sort -n | head -n 1; }
fresh
cp "$work/b/MSGBASE/USERS.BBS" "$work/users.first"
pass=$(for i in 1 2 3 4 5; do
  cp "$work/users.first" "$work/b/MSGBASE/USERS.BBS"
  (cd "$work/b" && RA="$work/b" cpu_ms "$prg" /S)
done | best)
bare=$(for i in 1 2 3 4 5; do
  cp "$work/users.first" "$work/b/MSGBASE/USERS.BBS"
  cpu_ms "$loop" "$work/b/MSGBASE/USERS.BBS"
done | best)
[ "$bare" -gt 0 ] || bare=1
echo "CPU time over $users users: silent pass $pass ms, bare loop $bare ms," \
  "$(awk -v p="$pass" -v b="$bare" 'BEGIN { printf "%.2f", p / b }') times the loop"
