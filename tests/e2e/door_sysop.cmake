# vek_door end to end with the sysop at the console in tmux and a telnet
# caller on a loopback socket: chat, security change, lock-out and shell.
add_executable(door_sysop_caller ${CMAKE_CURRENT_LIST_DIR}/door_sysop_caller.cpp)
target_link_libraries(door_sysop_caller PRIVATE vek_loopback)

add_test(NAME door_sysop_keys
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_sysop.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_sysop_caller> ${VEK_CORPUS_DIR})
set_tests_properties(door_sysop_keys PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
