# The door library on fakes: line, output, input and time, status line,
# sysop keys and EndCall.
add_executable(door_library_tests
  ${CMAKE_CURRENT_LIST_DIR}/line_output_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fossil_endpoint_test.cpp)
target_link_libraries(door_library_tests PRIVATE vek_kestrom vek_test_support GTest::gtest_main)
gtest_discover_tests(door_library_tests)
