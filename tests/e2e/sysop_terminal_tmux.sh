#!/bin/sh
# Runs the terminal demo in a private tmux server: the box must show as
# Unicode box characters, F2, Alt-H and ESC must come out as 0 60, 0 35 and
# 27, and the final screen must stay after the end only in leave mode.
set -eu
demo=$1
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d)
socket=vek-test-$$
# The script's own server with a configuration of its own (the default
# terminal), in place of lib.sh's.
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
socket_path=
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  [ -z "$socket_path" ] || rm -f "$socket_path"
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g default-terminal tmux-256color\n' >"$work/tmux.conf"
passed=0
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

# wait_for COMMAND...: the command succeeds, its output unseen.
wait_for() { within 30 quietly "$@"; }
quietly() { "$@" >/dev/null 2>&1; }
pane_has() { tm capture-pane -p -t "$1" | grep -qF "$2"; }
lines_in() { [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; }

# One run: mode is "leave" or "door".
run() {
  mode=$1
  session=$mode
  keys="$work/$mode.keys"
  flag=
  [ "$mode" = leave ] && flag=--leave
  tm new-session -d -s "$session" -x 100 -y 30 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color VEK_SCREEN_DUMP=$work/$mode.dump $demo $flag $keys 3; echo after-exit; sleep 10"
  [ -n "$socket_path" ] || socket_path=$(tm display-message -p '#{socket_path}')
  if ! wait_for pane_has "$session" "Ready"; then
    fail "$mode: the screen never showed"
    tm capture-pane -p -t "$session" | head -10
    return
  fi
  if pane_has "$session" "╔════════════════════╗" && pane_has "$session" "║  Vekmark demo ■    ║" &&
    pane_has "$session" "╚════════════════════╝"; then
    passed=$((passed + 1))
  else
    fail "$mode: box characters are not Unicode boxes"
    tm capture-pane -p -t "$session" | head -5
  fi
  if tm capture-pane -p -e -t "$session" | grep -q "$(printf '\033')\[[0-9;]*44"; then
    passed=$((passed + 1))
  else
    fail "$mode: no blue background"
  fi
  tm send-keys -t "$session" F2
  wait_for lines_in "$keys" 1 || fail "$mode: F2 not read"
  tm send-keys -t "$session" M-h
  wait_for lines_in "$keys" 2 || fail "$mode: Alt-H not read"
  tm send-keys -t "$session" Escape
  wait_for lines_in "$keys" 3 || fail "$mode: ESC not read"
  if [ "$(tr '\n' ',' <"$keys")" = "0 60,0 35,27," ]; then
    passed=$((passed + 1))
  else
    fail "$mode: keys decoded as $(tr '\n' ',' <"$keys")"
  fi
  # The shell's sleep keeps the pane as the program left it.
  if ! wait_for pane_has "$session" after-exit; then
    fail "$mode: the demo did not end"
    return
  fi
  if grep -q "Vekmark demo" "$work/$mode.dump" && grep -q "^Done$" "$work/$mode.dump"; then
    passed=$((passed + 1))
  else
    fail "$mode: screen dump missing or wrong"
  fi
  if [ "$mode" = leave ]; then
    if pane_has "$session" "Vekmark demo" && pane_has "$session" "Done"; then
      passed=$((passed + 1))
    else
      fail "leave: the final screen did not stay"
      tm capture-pane -p -t "$session" | head -12
    fi
    # The shell's next output goes right below the 25 drawn rows.
    if [ "$(tm capture-pane -p -t "$session" | sed -n 26p)" = after-exit ] &&
      [ "$(tm capture-pane -p -t "$session" | sed -n 1p)" = "╔════════════════════╗" ]; then
      passed=$((passed + 1))
    else
      fail "leave: the output after the end is not below the screen"
      tm capture-pane -p -t "$session" | cat -n | sed -n '1p;24,28p'
    fi
  else
    if pane_has "$session" "Vekmark demo"; then
      fail "door: the screen stayed after the end"
    else
      passed=$((passed + 1))
    fi
  fi
}

# A signal must give the terminal back: echo and line mode on again.
signalled() {
  sig=$1
  session=sig$sig
  keys="$work/$session.keys"
  tm new-session -d -s "$session" -x 100 -y 30 \
    "env LANG=C.UTF-8 TERM=tmux-256color $demo $keys 1; stty -a >$work/$session.stty; echo after-exit; sleep 10"
  if ! wait_for pane_has "$session" "Ready" || ! wait_for test -s "$keys.pid"; then
    fail "$sig: the demo did not start"
    return
  fi
  kill "-$sig" "$(cat "$keys.pid")"
  if ! wait_for pane_has "$session" after-exit; then
    fail "$sig: the demo did not end"
    return
  fi
  if ! grep -q "icanon" "$work/$session.stty" || grep -q -- "-echo " "$work/$session.stty" ||
    grep -q -- "-icanon" "$work/$session.stty"; then
    fail "$sig: terminal left without echo or line mode"
  else
    passed=$((passed + 1))
  fi
}

# The terminal handed to a command and taken back: the command sees a sane
# terminal, and afterwards the whole screen is drawn again and keys still come.
shell() {
  session=shell
  keys="$work/shell.keys"
  tm new-session -d -s "$session" -x 100 -y 30 \
    "env LANG=C.UTF-8 TERM=tmux-256color $demo --shell 'stty -a >$work/shell.stty; echo in-the-shell; sleep 0.3' $keys 2; sleep 10"
  wait_for pane_has "$session" "Ready" || { fail "shell: the demo did not start"; return; }
  tm send-keys -t "$session" a
  if ! wait_for pane_has "$session" in-the-shell; then
    fail "shell: the command did not get the terminal"
    return
  fi
  if grep -q "icanon" "$work/shell.stty" && ! grep -q -- "-echo " "$work/shell.stty"; then
    passed=$((passed + 1))
  else
    fail "shell: the command got a terminal without echo or line mode"
  fi
  if wait_for pane_has "$session" "Key 1: 97" && ! pane_has "$session" in-the-shell &&
    pane_has "$session" "Vekmark demo"; then
    passed=$((passed + 1))
  else
    fail "shell: the screen was not drawn again"
    tm capture-pane -p -t "$session" | head -10
  fi
  tm send-keys -t "$session" Up
  if wait_for lines_in "$keys" 2 && [ "$(tr '\n' ',' <"$keys")" = "97,0 72," ]; then
    passed=$((passed + 1))
  else
    fail "shell: keys after the command decoded as $(tr '\n' ',' <"$keys")"
  fi
}

run leave
run door
shell
signalled TERM
signalled HUP
signalled INT
echo "sysop terminal: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
