# The JAM message base, read back by a test reader of its own.
add_executable(jam_tests
  ${CMAKE_CURRENT_LIST_DIR}/jam_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_base_test.cpp)
target_link_libraries(jam_tests PRIVATE vek_msgbase GTest::gtest_main)
gtest_discover_tests(jam_tests)
