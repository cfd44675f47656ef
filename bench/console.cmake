# The console socket's cost to the caller's line, and to a door at rest.
add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE vek_kestrom)
