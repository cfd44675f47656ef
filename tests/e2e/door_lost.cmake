# vek_door in tmux under a wrapper shell: the sysop's terminal killed in
# the security box, during the shell and in a local call, the caller gone
# while the box is open, Ctrl-C and Ctrl-Z in the shell (back to back
# too), and SIGTERM, SIGINT and
# SIGHUP from the board.
add_test(NAME door_lost_console_and_stops
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_lost_tmux.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_sysop_caller>)
set_tests_properties(door_lost_console_and_stops PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
