# The door's console from elsewhere: vek_console in tmux attached to a
# headless door with a telnet caller, the refusals, the socket's life, and
# a UTF-8 caller.
add_executable(console_caller ${CMAKE_CURRENT_LIST_DIR}/console_caller.cpp)
target_link_libraries(console_caller PRIVATE vek_loopback)

add_test(NAME console_attach
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/console_tmux.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_console> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:console_caller>)
set_tests_properties(console_attach PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
