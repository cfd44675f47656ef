add_executable(maint_rules_tests ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp)
target_link_libraries(maint_rules_tests PRIVATE vek_maint GTest::gtest_main)
gtest_discover_tests(maint_rules_tests)
