# The screen as a picture: the PC font reader, the drawing and the PNG, and
# vek_render --png on corpus files against the screen the interpreter made.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
add_executable(picture_tests ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp)
target_link_libraries(picture_tests PRIVATE vek_picture vek_localterm vek_test_support PNG::PNG ZLIB::ZLIB
                      GTest::gtest_main)
target_compile_definitions(picture_tests PRIVATE VEK_CORPUS_DIR="${VEK_CORPUS_DIR}"
                           VEK_RENDER="$<TARGET_FILE:vek_render>")
add_dependencies(picture_tests vek_render)
gtest_discover_tests(picture_tests)
