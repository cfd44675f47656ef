add_executable(door_call_tests ${CMAKE_CURRENT_LIST_DIR}/door_call_test.cpp)
target_link_libraries(door_call_tests PRIVATE vek_doorflow GTest::gtest_main)
gtest_discover_tests(door_call_tests)
