add_executable(vek_mkboard ${CMAKE_CURRENT_LIST_DIR}/vek_mkboard.cpp)
target_link_libraries(vek_mkboard PRIVATE vek_board vek_msgbase vek_text vek_platform_dos vek_options)
