# vek_prg's pass speed, and its JAM posts beside its Hudson ones:
# `cmake --build . --target bench_maint` (with -DVEK_BENCH=ON).
add_executable(vek_bench_record_loop ${CMAKE_CURRENT_LIST_DIR}/record_loop.cpp)
target_link_libraries(vek_bench_record_loop PRIVATE vek_board vek_platform_dos)
add_custom_target(bench_maint
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/maint_bench.sh $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard>
          $<TARGET_FILE:vek_bench_record_loop>
  DEPENDS vek_prg vek_mkboard vek_bench_record_loop
  USES_TERMINAL)
# The runs at scale alone (30,000 and 100,000 users, VEK_BENCH_SIZES):
# `cmake --build . --target bench_maint_scale`.
add_custom_target(bench_maint_scale
  COMMAND env VEK_BENCH_SCALE_ONLY=1 sh ${CMAKE_CURRENT_LIST_DIR}/maint_bench.sh $<TARGET_FILE:vek_prg>
          $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:vek_bench_record_loop>
  DEPENDS vek_prg vek_mkboard vek_bench_record_loop
  USES_TERMINAL)
