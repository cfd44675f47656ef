#!/bin/sh
# vek_prg on a 30,000-user sample board: silent, with the window on a
# pseudo-terminal, and posting letters with the log; beside the minimal
# record loop. Prints users per second. The run's fixed pauses (800 ms at
# the end of the pass, the window's growing animation) are shown apart.
# Last, the CPU per user of a run posting into a JAM area beside the same
# run posting into the Hudson base of the same board.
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

# A run posting into a JAM area beside the same run posting into the Hudson
# base, on one board: the 2.x layout, whose board 6 is a JAM area and board 2
# a Hudson one. Each round starts from the same USERS.BBS and no message
# files, so both post the same letters; the two take turns, so that other
# work on the machine falls on both alike, and the best of five counts.
"$mkboard" --layout 2 --users "$users" --seed 3 "$work/j" >/dev/null
cp "$work/j/MSGBASE/USERS.BBS" "$work/users.2x"
# round FILES OPTION...: the run from the first USERS.BBS, FILES (the base it
# posts into) taken away first
round() {
  files=$1
  shift
  cp "$work/users.2x" "$work/j/MSGBASE/USERS.BBS"
  # shellcheck disable=SC2086 # FILES is a pattern
  rm -f $files
  (cd "$work/j" && RA="$work/j" cpu_ms "$prg" "$@")
}
per_user() { awk -v t="$1" -v u="$users" 'BEGIN { printf "%.1f", t * 1000 / u }'; }
for options in "/S /M" "/S /L /M"; do
  : >"$work/hudson" && : >"$work/jam"
  for i in 1 2 3 4 5; do
    # shellcheck disable=SC2086 # the options are words
    round "$work/j/MSGBASE/msg*.bbs" $options"2" >>"$work/hudson"
    # shellcheck disable=SC2086
    round "$work/j/JAM/*" $options"6" >>"$work/jam"
  done
  hudson=$(best <"$work/hudson") jam=$(best <"$work/jam")
  [ "$hudson" -gt 0 ] || hudson=1
  echo "CPU per user, $options<n> over $users users: Hudson $(per_user "$hudson") us," \
    "JAM $(per_user "$jam") us, JAM $(awk -v j="$jam" -v h="$hudson" 'BEGIN { printf "%.2f", j / h }') times Hudson"
done
jam_letters=$(($(wc -c <"$work/j/JAM/RATIO.jdx") / 8))
hudson_letters=$(od -An -tu2 -j2 -N2 "$work/j/MSGBASE/msginfo.bbs" | tr -d ' ')
echo "  ($jam_letters letters posted into JAM, $hudson_letters into Hudson, a run)"
