# Display files and their macro codes, on the door library's fakes.
add_executable(display_file_tests
  ${CMAKE_CURRENT_LIST_DIR}/display_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/macro_codes_test.cpp)
target_link_libraries(display_file_tests PRIVATE vek_kestrom vek_test_support GTest::gtest_main)
target_compile_definitions(display_file_tests PRIVATE VEK_CORPUS_DIR="${VEK_CORPUS_DIR}")
gtest_discover_tests(display_file_tests)
