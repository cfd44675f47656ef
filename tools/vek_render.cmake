add_executable(vek_render ${CMAKE_CURRENT_LIST_DIR}/vek_render.cpp)
target_link_libraries(vek_render PRIVATE vek_localterm vek_picture vek_platform_pc vek_options)
