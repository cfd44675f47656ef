# The door's line: throughput to a loopback caller, and CPU time at rest.
add_executable(door_bench ${CMAKE_CURRENT_LIST_DIR}/door_bench.cpp)
target_link_libraries(door_bench PRIVATE vek_kestrom)
