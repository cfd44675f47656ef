# The built vek_prg on 1.x and 2.x boards made in temporary directories.
add_executable(maint_layouts_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/maint_layouts_e2e_test.cpp)
target_link_libraries(maint_layouts_e2e_tests PRIVATE vek_msgbase vek_board vek_test_support GTest::gtest)
add_test(NAME maint_layouts_e2e COMMAND maint_layouts_e2e_tests $<TARGET_FILE:vek_prg>)
set_tests_properties(maint_layouts_e2e PROPERTIES TIMEOUT 120)
