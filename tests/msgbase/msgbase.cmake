add_executable(msgbase_tests
  ${CMAKE_CURRENT_LIST_DIR}/msg_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hudson_base_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hudson_base_repair_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hudson_agreement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_areas_test.cpp)
target_link_libraries(msgbase_tests PRIVATE vek_msgbase vek_board vek_hudson_check vek_test_support GTest::gtest_main)
gtest_discover_tests(msgbase_tests)
