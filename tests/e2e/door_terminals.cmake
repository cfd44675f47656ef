# Callers' terminals found out: telnet callers in a terminal emulator (pyte)
# that answer the door's question as UTF-8 or CP437 terminals, late, or not.
add_test(NAME door_terminals
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_terminals.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> ${CMAKE_CURRENT_LIST_DIR}/door_terminal_caller.py)
set_tests_properties(door_terminals PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
