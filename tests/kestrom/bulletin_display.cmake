# The run's standings bulletins shown through the door's display-file code.
add_executable(bulletin_display_tests ${CMAKE_CURRENT_LIST_DIR}/bulletin_display_test.cpp)
target_link_libraries(bulletin_display_tests PRIVATE vek_kestrom vek_bulletin vek_test_support GTest::gtest_main)
gtest_discover_tests(bulletin_display_tests)
