# Extended keys that come together: each acts once, none eats another.
add_executable(key_pairs_tests ${CMAKE_CURRENT_LIST_DIR}/key_pairs_test.cpp)
target_link_libraries(key_pairs_tests PRIVATE vek_kestrom vek_test_support GTest::gtest_main)
gtest_discover_tests(key_pairs_tests)
