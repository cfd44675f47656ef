# Both programs' rule choice for every level, over control files with typos.
add_executable(rule_agreement_tests ${CMAKE_CURRENT_LIST_DIR}/rule_agreement_test.cpp)
target_link_libraries(rule_agreement_tests PRIVATE vek_maint vek_test_support GTest::gtest_main)
gtest_discover_tests(rule_agreement_tests)
