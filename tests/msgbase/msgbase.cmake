# The independent consistency check of a Hudson base, for every test that
# judges a base.
add_library(vek_hudson_check STATIC ${CMAKE_CURRENT_LIST_DIR}/hudson_check.cpp)

add_executable(msgbase_tests
  ${CMAKE_CURRENT_LIST_DIR}/msg_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_base_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_base_repair_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_areas_test.cpp)
target_link_libraries(msgbase_tests PRIVATE vek_msgbase vek_hudson_check GTest::gtest_main)
gtest_discover_tests(msgbase_tests)
