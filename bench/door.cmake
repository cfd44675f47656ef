# The door's line: throughput to a loopback caller, and CPU time at rest.
add_executable(door_bench ${CMAKE_CURRENT_LIST_DIR}/door_bench.cpp)
target_link_libraries(door_bench PRIVATE vek_kestrom)

# The real vek_door end to end (door_e2e.sh): its caller and sysop.
add_executable(door_e2e_caller ${CMAKE_CURRENT_LIST_DIR}/door_e2e_caller.cpp)
target_link_libraries(door_e2e_caller PRIVATE vek_platform)
add_custom_target(bench_door_e2e
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_e2e.sh $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>
          $<TARGET_FILE:door_e2e_caller>
  DEPENDS vek_door vek_mkboard door_e2e_caller
  USES_TERMINAL)
