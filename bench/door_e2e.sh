#!/bin/sh
# The real vek_door end to end: a caller on a loopback tcp-listen line is
# shown a large display file (the LOCKOUT file, which the sysop's Alt-L
# shows), once with the sysop's screen mirrored in a terminal (tmux) and
# once headless (the sysop's console attached for the key, then detached);
# each beside a plain loopback copy of the same bytes made by the same
# caller right after. Then, in each mode, the sysop's Alt-R pressed during
# such a display: the time until the call has ended.
# `cmake --build . --target bench_door_e2e` (with -DVEK_BENCH=ON), or
# Usage: door_e2e.sh VEK_DOOR VEK_MKBOARD DOOR_E2E_CALLER [--megabytes N] [--rounds R] [ART...]
#   ART  ANSI files the display is made of (default: two static pieces of
#        the corpus beside this checkout)
# VEK_E2E_MODES picks the modes ("mirror headless"); VEK_E2E_WRAPPER, when
# set, is put before the door's command (VEK_E2E_WRAPPER="strace -c -f -o F").
set -u
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: door_e2e.sh VEK_DOOR VEK_MKBOARD DOOR_E2E_CALLER [--megabytes N] [--rounds R] [ART...]"
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
door=$(absolute "$1") mkboard=$(absolute "$2") caller=$(absolute "$3")
shift 3
megabytes=32 rounds=3
while [ $# -gt 0 ]; do
  case $1 in
    --megabytes) megabytes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  corpus="$here/../../shared/corpus"
  set -- "$corpus/LD-AF1.ANS" "$corpus/Members01.ans"
fi
for f in "$door" "$mkboard" "$caller"; do
  [ -x "$f" ] || { echo "door_e2e.sh: $f is missing" >&2; exit 2; }
done
command -v tmux >/dev/null 2>&1 || { echo "door_e2e.sh: needs tmux" >&2; exit 2; }
command -v setsid >/dev/null 2>&1 || { echo "door_e2e.sh: needs setsid" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-e2e.XXXXXX")
sock="vek-e2e-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
"$caller" --make "$work/display" --megabytes "$megabytes" "$@" || { echo "door_e2e.sh: no display made" >&2; exit 1; }

# door MODE NAME: starts the door on a fresh board, leaves its port in $port.
door() {
  mode=$1 board="$work/$2"
  "$mkboard" --port COM1 "$board" >/dev/null || exit 1
  cp "$work/display" "$board/NODE1/LOCKOUT.ASC"
  node="$board/NODE1"
  if [ "$mode" = mirror ]; then
    tmux -L "$sock" kill-server 2>/dev/null
    tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
      "cd '$node' && TERM=xterm-256color LANG=C.UTF-8 RA='$board' VEK_COM1=tcp-listen:127.0.0.1:0 ${VEK_E2E_WRAPPER:-} '$door' 2>'$board/door.err'"
  else
    # setsid: no controlling terminal, so the door is headless even when
    # this script runs in one.
    (cd "$node" && RA="$board" VEK_COM1=tcp-listen:127.0.0.1:0 exec setsid ${VEK_E2E_WRAPPER:-} "$door" \
        </dev/null >"$board/door.out" 2>"$board/door.err") &
  fi
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*waiting for a caller on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$board/door.err" 2>/dev/null)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "door_e2e.sh: the door did not listen" >&2
  cat "$board/door.err" >&2
  exit 1
}

# call MODE NAME [CALLER-FLAGS]: one call; prints the caller's figures.
call() {
  mode=$1 name=$2
  shift 2
  door "$mode" "$name"
  if [ "$mode" = mirror ]; then how="--tmux $sock"; else how="--console $work/$name/NODE1/vek_door.sock"; fi
  "$caller" --port "$port" --file "$work/display" $how "$@" || { cat "$work/$name/door.err" >&2; exit 1; }
  # The call ends by itself (the lock-out hangs up); the next one may start.
  for _ in $(seq 100); do
    [ -e "$work/$name/NODE1/vek_door.sock" ] || break
    sleep 0.1
  done
  [ "$mode" = mirror ] && tmux -L "$sock" kill-server 2>/dev/null
  wait 2>/dev/null
}

field() { echo "$1" | sed -n "s/.*$2=\([0-9.]*\).*/\1/p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

size=$(wc -c <"$work/display")
echo "display: $(echo "$size" | awk '{ printf "%.1f", $1 / 1048576 }') MB made of: $*"
for mode in ${VEK_E2E_MODES:-mirror headless}; do
  : >"$work/$mode.runs"
  for r in $(seq "$rounds"); do
    line=$(call "$mode" "$mode-$r" --raw-rounds 3) || exit 1
    echo "  $mode round $r: $line"
    echo "$line" >>"$work/$mode.runs"
  done
  key=$(call "$mode" "$mode-key" --key-after $((size / 4)) --raw-rounds 1) || exit 1
  door_mb=$(while read -r l; do field "$l" door_mb_s; done <"$work/$mode.runs" | median)
  raw_mb=$(while read -r l; do field "$l" raw_mb_s; done <"$work/$mode.runs" | median)
  ratio=$(while read -r l; do field "$l" ratio; done <"$work/$mode.runs" | median)
  printf '%-9s door %8s MB/s   raw copy %8s MB/s   ratio %s (medians of %s)   Alt-R during the display: call ended after %s ms\n' \
    "$mode" "$door_mb" "$raw_mb" "$ratio" "$rounds" "$(field "$key" key_ms)"
done
