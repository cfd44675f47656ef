# vek_prg --check and vek_door --check over broken control files, and the
# same warnings at the start of a run and of a call.
add_executable(check_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/check_e2e_test.cpp)
target_link_libraries(check_e2e_tests PRIVATE vek_msgbase vek_board vek_test_support GTest::gtest)
add_test(NAME check_e2e
  COMMAND check_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>)
set_tests_properties(check_e2e PROPERTIES TIMEOUT 180)
