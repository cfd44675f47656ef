# vek_door end to end: a telnet caller on a loopback socket, and a local call
# in a real terminal (tmux).
add_executable(door_caller ${CMAKE_CURRENT_LIST_DIR}/door_caller.cpp)
target_link_libraries(door_caller PRIVATE vek_loopback)

add_test(NAME door_tcp_caller
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_tcp.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_caller>)
set_tests_properties(door_tcp_caller PROPERTIES TIMEOUT 120)

add_test(NAME door_tmux_local_call
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_tmux.sh $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>)
set_tests_properties(door_tmux_local_call PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
