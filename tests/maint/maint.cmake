add_executable(maint_tests ${CMAKE_CURRENT_LIST_DIR}/maint_test.cpp)
target_link_libraries(maint_tests PRIVATE vek_maint vek_test_support GTest::gtest_main)
gtest_discover_tests(maint_tests)
