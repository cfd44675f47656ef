# Shell tests' wait: within SECONDS COMMAND... runs the command a tenth of
# a second apart until it succeeds (0) or the seconds have passed by the
# clock (1). Deadlines are generous: other work may load the machine, and a
# test waits for what it expects, never for a fixed time.
within() {
  within_limit=$(($(date +%s) + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$(date +%s)" -ge "$within_limit" ] && return 1
    sleep 0.1
  done
}
