# The sysop's chat, shell, security change and lock-out on fakes.
add_executable(sysop_functions_tests ${CMAKE_CURRENT_LIST_DIR}/sysop_functions_test.cpp)
target_link_libraries(sysop_functions_tests PRIVATE vek_kestrom vek_test_support GTest::gtest_main)
gtest_discover_tests(sysop_functions_tests)
