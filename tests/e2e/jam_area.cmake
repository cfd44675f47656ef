# The built vek_prg posting into a JAM area of a 2.x board.
add_executable(jam_area_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/jam_area_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/msgbase/jam_reader.cpp)
target_link_libraries(jam_area_e2e_tests PRIVATE vek_board vek_test_support GTest::gtest)
add_test(NAME jam_area_e2e COMMAND jam_area_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_mkboard>)
set_tests_properties(jam_area_e2e PROPERTIES TIMEOUT 60)
