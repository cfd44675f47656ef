add_executable(vek_console ${CMAKE_CURRENT_LIST_DIR}/vek_console.cpp)
target_link_libraries(vek_console PRIVATE vek_platform_remote vek_options)
