# Posts cut off at every write, by a write fault injector preloaded into a
# small poster and into vek_prg (tests/fault).
set(fault_dir ${CMAKE_CURRENT_LIST_DIR}/../fault)
# Preloaded into programs of either build, so it carries no sanitizer runtime
# of its own.
add_library(vek_write_fault MODULE ${fault_dir}/write_fault.cpp)
target_compile_options(vek_write_fault PRIVATE -fno-sanitize=all)
target_link_options(vek_write_fault PRIVATE -fno-sanitize=all)
target_link_libraries(vek_write_fault PRIVATE ${CMAKE_DL_LIBS})

add_executable(hudson_post ${fault_dir}/hudson_post.cpp)
target_link_libraries(hudson_post PRIVATE vek_msgbase)

add_executable(fault_tests ${fault_dir}/fault_test.cpp ${CMAKE_CURRENT_LIST_DIR}/jam_reader.cpp)
target_link_libraries(fault_tests PRIVATE vek_msgbase vek_board vek_hudson_check vek_test_support GTest::gtest_main)
target_compile_definitions(fault_tests PRIVATE VEK_WRITE_FAULT="$<TARGET_FILE:vek_write_fault>"
                                               VEK_HUDSON_POST="$<TARGET_FILE:hudson_post>"
                                               VEK_PRG="$<TARGET_FILE:vek_prg>"
                                               VEK_MKBOARD="$<TARGET_FILE:vek_mkboard>"
                                               VEK_MSGDUMP="$<TARGET_FILE:vek_msgdump>")
add_dependencies(fault_tests vek_write_fault hudson_post vek_prg vek_mkboard vek_msgdump)
gtest_discover_tests(fault_tests)
