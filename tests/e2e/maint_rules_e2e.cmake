# The built vek_prg's dry run and grace file on sample boards; the grace
# file cut off at each of its writes by the write fault injector.
add_executable(maint_rules_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/maint_rules_e2e_test.cpp)
target_link_libraries(maint_rules_e2e_tests PRIVATE vek_board vek_test_support GTest::gtest)
add_test(NAME maint_rules_e2e
  COMMAND maint_rules_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:vek_write_fault>)
set_tests_properties(maint_rules_e2e PROPERTIES TIMEOUT 240)
