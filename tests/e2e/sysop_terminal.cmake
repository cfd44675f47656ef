# The sysop's terminal in a real terminal (tmux): box characters as Unicode
# boxes, keys decoded as a PC's, and the final screen left or taken away.
add_executable(terminal_demo ${CMAKE_SOURCE_DIR}/tests/platform/terminal_demo.cpp)
target_link_libraries(terminal_demo PRIVATE vek_platform_terminal)
add_test(NAME sysop_terminal_in_tmux
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/sysop_terminal_tmux.sh $<TARGET_FILE:terminal_demo>)
set_tests_properties(sysop_terminal_in_tmux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
