# The built vek_prg on boards made in temporary directories.
add_executable(maint_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/maint_e2e_test.cpp)
target_link_libraries(maint_e2e_tests PRIVATE vek_msgbase vek_boardfiles GTest::gtest)
add_test(NAME maint_e2e
  COMMAND maint_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:vek_msgdump>)
set_tests_properties(maint_e2e PROPERTIES TIMEOUT 240)
