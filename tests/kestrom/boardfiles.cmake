add_executable(boardfiles_tests ${CMAKE_CURRENT_LIST_DIR}/board_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_layouts_test.cpp ${CMAKE_CURRENT_LIST_DIR}/grace_file_test.cpp)
target_link_libraries(boardfiles_tests PRIVATE vek_kestrom vek_test_support GTest::gtest_main)
gtest_discover_tests(boardfiles_tests)
