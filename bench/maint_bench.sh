#!/bin/sh
# vek_prg on a 30,000-user sample board: silent, with the window on a
# pseudo-terminal, and posting letters with the log; beside the minimal
# record loop. Prints users per second. The run's fixed pauses (800 ms at
# the end of the pass, the window's growing animation) are shown apart.
# Then the CPU per user of a run posting into a JAM area beside the same
# run posting into the Hudson base of the same board. Last, at 30,000 and
# 100,000 users (VEK_BENCH_SIZES), the runs at scale, each beside its
# reference from the same rounds: /S beside the bare loop, the first night
# of grace=7 on every rule beside /S without it, /S /L /M1 beside /S, and
# the peak memory of /S /L /M6 into a JAM area beside that of /S.
# VEK_BENCH_SCALE_ONLY=1 runs only that last part.
set -eu
prg=$1 mkboard=$2 loop=$3
users=${VEK_BENCH_USERS:-30000}
work=$(mktemp -d /tmp/vek-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# CPU time (user + system, from the shell's `times`) of a command's
# children, in ms.
cpu_ms() {
  ( "$@" >/dev/null 2>&1; times ) | tail -n 1 |
    awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); sub("s", "", a[2]); t += a[1] * 60 + a[2] }
           printf "%d\n", t * 1000 + 0.5 }'
}
best() { sort -n | head -n 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / (b > 0 ? b : 1) }'; }

# The runs at scale for N users, five rounds, the run and its reference in
# turn within each round, so that other work on the machine falls on both
# alike; each figure is the median of its five, and each ratio the median
# of the rounds' own.
scale() {
  n=$1 b="$work/s$1"
  rm -rf "$b" "$b.2x"
  "$mkboard" --users "$n" --seed 3 "$b" >/dev/null
  "$mkboard" --layout 2 --users "$n" --seed 3 "$b.2x" >/dev/null
  cp "$b/MSGBASE/USERS.BBS" "$b.users" && cp "$b.2x/MSGBASE/USERS.BBS" "$b.2x.users"
  cp "$b/VEK.CTL" "$b.ctl"
  # Every rule line (a line of three fields or more after the first two
  # lines that are no comment) with grace=7 after it.
  awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } /^;/ || NF == 0 { print; next }
       { k++; if (k > 2 && NF >= 3) print $0 " grace=7"; else print }' "$b.ctl" >"$b.grace.ctl"
  # CPU time in microseconds (the loop's --cpu: the shell's clock ticks are
  # too coarse for runs of a few tens of milliseconds).
  at() { (cd "$b" && RA="$b" "$loop" --cpu "$@") || true; }
  fresh_users() { cp "$b.users" "$b/MSGBASE/USERS.BBS" && rm -f "$b/MSGBASE/VEK_PRG.GRC" "$b/MSGBASE"/msg*.bbs; }
  : >"$b.r"
  for i in 1 2 3 4 5; do
    fresh_users; cp "$b.ctl" "$b/VEK.CTL"
    plain=$(at "$prg" /S)
    fresh_users; bare=$(at "$loop" "$b/MSGBASE/USERS.BBS")
    fresh_users; cp "$b.grace.ctl" "$b/VEK.CTL"
    grace=$(at "$prg" /S)
    warned=$(grep -c '^[0-9]' "$b/MSGBASE/VEK_PRG.GRC" || true)
    fresh_users; cp "$b.ctl" "$b/VEK.CTL"
    letters_ms=$(at "$prg" /S /L /M1)
    letters=$(od -An -tu2 -j2 -N2 "$b/MSGBASE/msginfo.bbs" | tr -d ' ')
    echo "$plain $bare $grace $letters_ms $letters $warned" >>"$b.r"
  done
  col() { awk -v c="$1" '{ print $c }' "$b.r" | median; }
  ms() { col "$1" | awk '{ printf "%.1f", $1 / 1000 }'; }
  rcol() { awk -v a="$1" -v c="$2" '{ printf "%.4f\n", $a / ($c > 0 ? $c : 1) }' "$b.r" | median; }
  echo "$n users, CPU ms (user + system), medians of five rounds:"
  echo "  /S                      $(ms 1) ms   bare read+write loop $(ms 2) ms   $(rcol 1 2 | xargs printf '%.2f') times"
  echo "  /S, grace=7 first night $(ms 3) ms   /S without grace=    $(ms 1) ms   $(rcol 3 1 | xargs printf '%.2f') times  ($(col 6) warned)"
  echo "  /S /L /M1               $(ms 4) ms   /S                   $(ms 1) ms   $(rcol 4 1 | xargs printf '%.2f') times  ($(col 5) letters)"
  # Peak memory (maximum resident set, GNU time) of letters and log into
  # the JAM area of the 2.x board, beside /S on the same board.
  if [ -x /usr/bin/time ]; then
    : >"$b.m"
    for i in 1 2 3 4 5; do
      cp "$b.2x.users" "$b.2x/MSGBASE/USERS.BBS" && rm -f "$b.2x/JAM/"*
      (cd "$b.2x" && RA="$b.2x" /usr/bin/time -f %M -o "$b.mem" "$prg" /S /L /M6 >/dev/null 2>&1)
      jam=$(tail -n 1 "$b.mem")
      cp "$b.2x.users" "$b.2x/MSGBASE/USERS.BBS"
      (cd "$b.2x" && RA="$b.2x" /usr/bin/time -f %M -o "$b.mem" "$prg" /S >/dev/null 2>&1)
      echo "$jam $(tail -n 1 "$b.mem")" >>"$b.m"
    done
    jam_kb=$(awk '{ print $1 }' "$b.m" | median) silent_kb=$(awk '{ print $2 }' "$b.m" | median)
    echo "  peak memory /S /L /M6 (JAM) $((jam_kb / 1024)).$(( (jam_kb % 1024) * 10 / 1024 )) MB   /S $((silent_kb / 1024)).$(( (silent_kb % 1024) * 10 / 1024 )) MB"
  else
    echo "  peak memory: skipped (no /usr/bin/time)"
  fi
  rm -rf "$b" "$b.2x" "$b".*
}

if [ "${VEK_BENCH_SCALE_ONLY:-0}" = 1 ]; then
  for n in ${VEK_BENCH_SIZES:-30000 100000}; do scale "$n"; done
  exit 0
fi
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

# CPU time of the silent pass and of the bare loop over the same
# USERS.BBS, each from the same first copy; the best of five runs each,
# since other work on the machine only adds.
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

for n in ${VEK_BENCH_SIZES:-30000 100000}; do scale "$n"; done
