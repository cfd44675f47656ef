# The built vek_prg on boards made in temporary directories.
add_executable(maint_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/maint_e2e_test.cpp)
target_link_libraries(maint_e2e_tests PRIVATE vek_msgbase vek_board vek_test_support GTest::gtest)
# The shipped sample letters, which the tests hold to their figures.
target_compile_definitions(maint_e2e_tests PRIVATE VEK_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
add_test(NAME maint_e2e
  COMMAND maint_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:vek_msgdump>)
set_tests_properties(maint_e2e PROPERTIES TIMEOUT 240)

# The run window in a real terminal; skipped where tmux is missing. The
# small poster holds the base's lock as another program would.
add_test(NAME maint_tmux
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/maint_tmux.sh $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard>
          $<TARGET_FILE:hudson_post>)
set_tests_properties(maint_tmux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
