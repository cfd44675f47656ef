# The door's report and the maintenance run's verdict on the same VEK.CTL
# and the same user, in one program.
add_executable(door_and_run_agree_tests ${CMAKE_CURRENT_LIST_DIR}/door_and_run_agree_test.cpp)
target_link_libraries(door_and_run_agree_tests PRIVATE vek_doorflow vek_maint vek_test_support GTest::gtest_main)
gtest_discover_tests(door_and_run_agree_tests)
