# vek_door on a node as EleBBS on Linux leaves it, the caller on a
# pseudo-terminal that is the door's standard input, output and error.
add_executable(door_pty_caller ${CMAKE_CURRENT_LIST_DIR}/door_pty_caller.cpp)
target_link_libraries(door_pty_caller PRIVATE vek_loopback)

add_test(NAME door_elebbs_node
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_elebbs.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_pty_caller>)
set_tests_properties(door_elebbs_node PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
