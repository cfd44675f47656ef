#!/bin/sh
# vek_door with a remote telnet caller on a loopback tcp-listen endpoint and
# the sysop at the door's console in tmux: Alt-C chats (each side's text on
# both screens in its colour, ESC ends it), Alt-S changes the level that
# reaches EXITINFO.BBS, Alt-L locks the caller out at level 0, Alt-J runs
# the shell named by COMSPEC and gives the door's screen back.
# Usage: door_sysop.sh VEK_DOOR VEK_MKBOARD DOOR_SYSOP_CALLER [CORPUS_DIR]
#   (skips, code 77, without tmux)
set -u
door=$1 mkboard=$2 caller=$3 corpus=${4:-}
. "$(dirname "$0")/lib.sh"
need_tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-door-sysop.XXXXXX")
sock="vek-s-$$"
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
esc=$(printf '\033')


# wait_for SESSION TEXT: the text on the sysop's screen.
wait_for() { wait_screen "$1" "$2"; }

# start NAME [VAR=VALUE...]: a board in $work/NAME with the caller on COM1,
# the door started in tmux session NAME; sets $board and $port.
start() {
  name=$1
  shift
  board="$work/$name"
  "$mkboard" --port COM1 "$board" >/dev/null || { fail "$name: mkboard"; return 1; }
  tm new-session -d -s "$name" -x 80 -y 25 \
    "cd '$board/NODE1' && env TERM=xterm-256color LANG=C.UTF-8 RA='$board' \
       VEK_COM1=tcp-listen:127.0.0.1:0 $* '$door' 2>'$board/door.err'; echo \$? > '$board/rc'; sleep 60"
  wait_listening "$board/door.err" && return 0
  fail "$name: the door did not listen"; cat "$board/door.err"; return 1
}

# finish NAME CALLER-PID: the caller and the door must both end; the
# door's exit code in $rc.
finish() {
  wait "$2" || fail "$1: the caller's script failed"
  wait_filled "$board/rc"
  rc=$(cat "$board/rc" 2>/dev/null)
  [ -n "$rc" ] || { fail "$1: the door did not end"; screen "$1"; }
  tm kill-session -t "$1" 2>/dev/null
}

# The SGR sequence (ESC [ ... m) right before TEXT on the sysop's screen.
colour_before() {
  tm capture-pane -p -e -t "$1" |
    sed -n "s/.*$esc\[\([0-9;]*\)m$2.*/\1/p" | head -1
}

# --- Alt-C: a chat, typed on both sides -------------------------------
if start chat; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" \
    expect "\e[1;37;40mStart chatmode:" expect "\e[1;33;40mhello" \
    send "hi there" expect "\e[0;32;40mhi there" signal "$work/chat-typed" \
    expect "\e[1;37;40mSysop ended the chat" await "$work/chat-ended" send "\r\0" closed &
  pid=$!
  wait_for chat "Press [Enter] to continue:" &&
    tm send-keys -t chat M-c && wait_for chat "Start chatmode:" &&
    tm send-keys -t chat -l "hello" && wait_file "$work/chat-typed" &&
    wait_for chat "hellohi there" || fail "chat: no chat on the console"
  # The sysop's text in yellow, the caller's in green, on the console too.
  case ";$(colour_before chat hello);" in
    *";93;"* | *";38;5;11;"* | *";1;33;"*) ;;
    *) fail "chat: the sysop's text is not yellow: $(colour_before chat hello)" ;;
  esac
  case ";$(colour_before chat 'hi there');" in
    *";32;"* | *";38;5;2;"*) ;;
    *) fail "chat: the caller's text is not green: $(colour_before chat 'hi there')" ;;
  esac
  echo "colours: sysop $(colour_before chat hello), caller $(colour_before chat "hi there")"
  tm send-keys -t chat Escape
  wait_for chat "Sysop ended the chat" || fail "chat: ESC did not end it"
  touch "$work/chat-ended"
  finish chat $pid
  [ "${rc:-}" = 0 ] || fail "chat: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 20 ] || fail "chat: the call did not end normally"
  [ "$failures" = 0 ] && echo "ok: chat"
fi

# --- Alt-S: the new level reaches EXITINFO.BBS ------------------------
before=$failures
if start security; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" await "$work/security-set" \
    send "\r\0" closed save "$work/security.bytes" &
  pid=$!
  wait_for security "Press [Enter] to continue:" &&
    tm send-keys -t security M-s && wait_for security "Security:" &&
    wait_for security "════ Security: ═══" &&
    tm send-keys -t security BSpace BSpace BSpace 7 7 Enter &&
    wait_for security "Security: 77" || fail "security: no box or no new level"
  screen security | grep -qF "════ Security: ═══" && fail "security: the box stayed on the screen"
  touch "$work/security-set"
  finish security $pid
  [ "${rc:-}" = 0 ] || fail "security: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 77 ] || fail "security: level $(level "$board/NODE1/EXITINFO.BBS"), not 77"
  grep -qF "Security:" "$work/security.bytes" && fail "security: the box reached the caller"
  [ "$failures" = "$before" ] && echo "ok: security change"
fi

# --- Alt-L: locked out at level 0 -------------------------------------
before=$failures
if start lockout; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" \
    expect "\e[1;31;40m  ** LOCKING OUT USER **" expect "  ** SECURITY LOCK-OUT COMPLETE **" closed &
  pid=$!
  wait_for lockout "Press [Enter] to continue:" && tm send-keys -t lockout M-l
  finish lockout $pid
  [ "${rc:-}" = 0 ] || fail "lockout: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 0 ] || fail "lockout: level $(level "$board/NODE1/EXITINFO.BBS"), not 0"
  [ "$failures" = "$before" ] && echo "ok: lock-out"
fi

# --- Alt-J: the shell named by COMSPEC, then the door's screen --------
# The shell notes where it ran, waits (half a minute at most) until the
# caller has typed meanwhile and the test has seen its banner, and exits.
before=$failures
cat >"$work/shell.sh" <<EOF
#!/bin/sh
. "$(cd "$(dirname "$0")/../support" && pwd)/within.sh"
both_seen() { [ -e "$work/caller-sent" ] && [ -e "$work/banner-seen" ]; }
pwd > "$work/shell-ran"
within 30 both_seen
exit 0
EOF
chmod +x "$work/shell.sh"
if start shell "COMSPEC='$work/shell.sh'"; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" expect "Sysop shelled to DOS..." \
    await "$work/shell-ran" send "x" signal "$work/caller-sent" \
    expect "Sysop returned from DOS..." await "$work/shell-checked" send "\r\0" closed &
  pid=$!
  wait_for shell "Press [Enter] to continue:" && tm send-keys -t shell M-j
  wait_file "$work/shell-ran" || fail "shell: the shell did not run"
  [ "$(cat "$work/shell-ran" 2>/dev/null)" = "$board/NODE1" ] || fail "shell: not run in the door's directory"
  wait_for shell 'Type "EXIT" to return' || fail "shell: no banner on the handed-over terminal"
  touch "$work/banner-seen"
  # Back from the shell: the caller's screen and the status line again.
  wait_for shell "Sysop returned from DOS..." && wait_for shell "Press [Enter] to continue:" &&
    wait_for shell "Amount downloaded" && wait_for shell "[F9]=Help" && wait_for shell "Security: " ||
    fail "shell: the door's screen did not come back"
  touch "$work/shell-checked"
  finish shell $pid
  [ "${rc:-}" = 0 ] || fail "shell: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 20 ] || fail "shell: the call did not end normally"
  [ "$failures" = "$before" ] && echo "ok: shell"
fi

# --- The board's STARTCHT, ENDCHT and LOCKOUT, with macro codes ----------
# In the text-file directory: the caller sees the expanded texts instead of
# the fixed ones (Ctrl-F W the first name, Ctrl-F O the level, Ctrl-K W
# the line).
text_files() {
  printf '\033[1;36mChat with \006W on line \013W\r\n' >"$board/TEXT/STARTCHT.ANS"
  printf 'Bye \006A, level \006O\r\n' >"$board/TEXT/ENDCHT.ANS"
  printf '\006W is locked out at level \006O\r\n' >"$board/TEXT/LOCKOUT.ASC"
}
before=$failures
if start chatfiles && text_files; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" \
    expect "\e[1;36mChat with John on line 1" send "hi" \
    expect "Bye John Smith, level 20" await "$work/chatfiles-ended" send "\r\0" closed \
    save "$work/chatfiles.bytes" &
  pid=$!
  wait_for chatfiles "Press [Enter] to continue:" &&
    tm send-keys -t chatfiles M-c && wait_for chatfiles "Chat with John on line 1" &&
    wait_for chatfiles "hi" && tm send-keys -t chatfiles Escape &&
    wait_for chatfiles "Bye John Smith, level 20" || fail "chatfiles: the display files were not shown"
  touch "$work/chatfiles-ended"
  finish chatfiles $pid
  [ "${rc:-}" = 0 ] || fail "chatfiles: exit code ${rc:-none}"
  grep -qF -e "Start chatmode:" -e "Sysop ended the chat" "$work/chatfiles.bytes" 2>/dev/null &&
    fail "chatfiles: the fixed texts were shown as well"
  [ "$failures" = "$before" ] && echo "ok: chat with STARTCHT and ENDCHT"
fi

before=$failures
if start lockfiles && text_files; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" \
    expect "John is locked out at level 20" closed save "$work/lockfiles.bytes" &
  pid=$!
  wait_for lockfiles "Press [Enter] to continue:" && tm send-keys -t lockfiles M-l
  finish lockfiles $pid
  [ "${rc:-}" = 0 ] || fail "lockfiles: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 0 ] || fail "lockfiles: level not 0"
  grep -qF "LOCKING OUT USER" "$work/lockfiles.bytes" 2>/dev/null && fail "lockfiles: the fixed lines were shown as well"
  [ "$failures" = "$before" ] && echo "ok: lock-out with LOCKOUT"
fi

# --- A real ANSI screen as LOCKOUT, the caller leaving at its page prompt --
# The lock-out holds: the call ends at level 0 all the same.
art=$corpus/LD-AF1.ANS
before=$failures
if [ -r "$art" ] && start lockleave && cp "$art" "$board/TEXT/LOCKOUT.ANS"; then
  "$caller" --port "$port" expect "Press [Enter] to continue:" signal "$work/lockleave-ready" \
    expect "More ? [Y/n/=] :" &
  pid=$!
  wait_file "$work/lockleave-ready" && tm send-keys -t lockleave M-l
  finish lockleave $pid
  [ "${rc:-}" = 0 ] || fail "lockleave: exit code ${rc:-none}"
  [ "$(level "$board/NODE1/EXITINFO.BBS")" = 0 ] ||
    fail "lockleave: level $(level "$board/NODE1/EXITINFO.BBS") after hanging up during LOCKOUT, not 0"
  [ "$failures" = "$before" ] && echo "ok: lock-out holds when the caller leaves during LOCKOUT"
fi

[ "$failures" = 0 ]
