# --check runs the consistency check the tests judge bases by, and the
# message base's own judgement, to say what vek_prg says of a base.
add_executable(vek_msgdump ${CMAKE_CURRENT_LIST_DIR}/vek_msgdump.cpp)
target_link_libraries(vek_msgdump PRIVATE vek_msgbase vek_hudson_check vek_text vek_platform_dos vek_options)
