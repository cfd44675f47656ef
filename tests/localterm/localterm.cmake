# The local terminal: interpreter, music, screen save, hostile input and the
# display-file corpus (skipped when the corpus is absent).
add_executable(localterm_tests
  ${CMAKE_CURRENT_LIST_DIR}/interpreter_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_terminal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansi_music_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corpus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feeding_test.cpp)
target_link_libraries(localterm_tests PRIVATE vek_localterm vek_test_support GTest::gtest_main)
target_compile_definitions(localterm_tests PRIVATE VEK_CORPUS_DIR="${VEK_CORPUS_DIR}")
gtest_discover_tests(localterm_tests)

# The previewer itself on real files: it must end normally.
if(IS_DIRECTORY ${VEK_CORPUS_DIR})
  foreach(art JD-CH01.ANS Members01.avt parrot2.avt LD-AF1.ANS)
    if(EXISTS ${VEK_CORPUS_DIR}/${art})
      add_test(NAME vek_render_${art} COMMAND vek_render ${VEK_CORPUS_DIR}/${art})
      add_test(NAME vek_render_text_${art} COMMAND vek_render --text ${VEK_CORPUS_DIR}/${art})
    endif()
  endforeach()
endif()
add_test(NAME vek_render_help COMMAND vek_render --help)
