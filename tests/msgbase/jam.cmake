# The JAM message base, read back by a test reader of its own.
add_executable(jam_tests
  ${CMAKE_CURRENT_LIST_DIR}/jam_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_base_test.cpp)
target_link_libraries(jam_tests PRIVATE vek_msgbase vek_test_support GTest::gtest_main)
gtest_discover_tests(jam_tests)

# A JAM post cut off at every write by the write fault injector of
# fault.cmake, and the lock held by another process.
add_executable(jam_post ${CMAKE_CURRENT_LIST_DIR}/jam_post.cpp)
target_link_libraries(jam_post PRIVATE vek_msgbase)

add_executable(jam_fault_tests
  ${CMAKE_CURRENT_LIST_DIR}/jam_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jam_fault_test.cpp)
target_link_libraries(jam_fault_tests PRIVATE vek_msgbase vek_test_support GTest::gtest_main)
target_compile_definitions(jam_fault_tests PRIVATE VEK_WRITE_FAULT="$<TARGET_FILE:vek_write_fault>"
                                                   VEK_JAM_POST="$<TARGET_FILE:jam_post>")
add_dependencies(jam_fault_tests vek_write_fault jam_post)
gtest_discover_tests(jam_fault_tests)
