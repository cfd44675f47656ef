add_executable(text_control_tests
  ${CMAKE_CURRENT_LIST_DIR}/text_helpers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_file_test.cpp)
target_link_libraries(text_control_tests PRIVATE vek_control vek_test_support GTest::gtest_main)
gtest_discover_tests(text_control_tests)
