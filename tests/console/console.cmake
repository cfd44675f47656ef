add_executable(console_tests ${CMAKE_CURRENT_LIST_DIR}/direct_video_test.cpp)
target_link_libraries(console_tests PRIVATE vek_window vek_test_support GTest::gtest_main)
gtest_discover_tests(console_tests)
