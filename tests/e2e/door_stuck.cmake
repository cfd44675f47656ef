# vek_door with a caller who stops reading while the door writes a long
# screen: the call ends as on a lost carrier, after the board's inactivity
# time, instead of the door freezing.
add_executable(door_stuck_caller ${CMAKE_CURRENT_LIST_DIR}/door_stuck_caller.cpp)
target_link_libraries(door_stuck_caller PRIVATE vek_loopback)

add_test(NAME door_stuck_caller
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_stuck.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_stuck_caller>)
set_tests_properties(door_stuck_caller PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
