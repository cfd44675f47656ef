# The door's line: throughput to a loopback caller, and CPU time at rest.
add_executable(door_bench ${CMAKE_CURRENT_LIST_DIR}/door_bench.cpp)
target_link_libraries(door_bench PRIVATE vek_kestrom vek_loopback)

# The real vek_door end to end (door_e2e.sh): its caller and sysop.
add_executable(door_e2e_caller ${CMAKE_CURRENT_LIST_DIR}/door_e2e_caller.cpp)
target_link_libraries(door_e2e_caller PRIVATE vek_platform_remote vek_loopback)
add_custom_target(bench_door_e2e
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_e2e.sh $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>
          $<TARGET_FILE:door_e2e_caller>
  DEPENDS vek_door vek_mkboard door_e2e_caller
  USES_TERMINAL)

# The end of a call on a socket: vek_door beside a minimal door, from the
# caller's hang-up to EXITINFO.BBS written and from Enter to the line's end.
add_executable(door_end_minimal ${CMAKE_CURRENT_LIST_DIR}/door_end_minimal.cpp)
add_executable(door_end_bench ${CMAKE_CURRENT_LIST_DIR}/door_end_bench.cpp)
target_link_libraries(door_end_bench PRIVATE vek_loopback)
add_custom_target(bench_door_end
  COMMAND $<TARGET_FILE:door_end_bench> $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>
          $<TARGET_FILE:door_end_minimal>
  DEPENDS door_end_bench door_end_minimal vek_door vek_mkboard
  USES_TERMINAL)
