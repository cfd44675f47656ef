# The console socket's cost to the caller's line, and to a door at rest.
add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE vek_kestrom vek_platform_remote vek_loopback)

# The real vek_console on a terminal of its own, attached to a headless door:
# a sysop's key to the page drawn there (console_e2e.py, python3).
add_custom_target(bench_console_e2e
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/console_e2e.py $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_console>
          $<TARGET_FILE:vek_mkboard>
  DEPENDS vek_door vek_console vek_mkboard
  USES_TERMINAL)
