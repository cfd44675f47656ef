# vek_prg --bulletins on boards made in temporary directories, the
# bulletins read back through the local screen's interpreter and vek_render.
add_executable(bulletins_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/bulletins_e2e_test.cpp)
target_link_libraries(bulletins_e2e_tests PRIVATE vek_bulletin vek_localterm vek_board vek_test_support GTest::gtest)
add_test(NAME bulletins_e2e COMMAND bulletins_e2e_tests $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_render>)
set_tests_properties(bulletins_e2e PROPERTIES TIMEOUT 240)
