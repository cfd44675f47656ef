# How a test is wired, the same way in every folder of tests/: each folder's
# CMakeLists.txt names its tests with these, and nothing globs for them.
#
#   vek_gtest(NAME exe SOURCES file... [LINKS target...] [DEFINES def...]
#             [DEPENDS target...] [CORPUS] [ENVIRONMENT var=value...]
#             [TEST name [ARGS arg...] [TIMEOUT seconds]])
#     A GoogleTest program. Without TEST it links gtest's own main and each
#     of its cases is a test of its own in ctest (gtest_discover_tests).
#     With TEST it has a main of its own, which takes ARGS (the programs it
#     runs, as $<TARGET_FILE:...>), and the whole program is the one test
#     NAME. CORPUS gives it VEK_CORPUS_DIR, the display-file corpus.
#     DEPENDS names programs it runs that the build must make first.
#     ENVIRONMENT is set for its tests (as VEK_TEST_NO_PAUSES=1 for those
#     that run the programs and do not look at their pauses for the eye).
#
#   vek_script_test(NAME name SCRIPT file.sh [ARGS arg...] [TIMEOUT seconds]
#                   [ENVIRONMENT var=value...])
#     A shell test, run with sh; exit code 77 says it skipped (no tmux, no
#     pseudo-terminal, a tool missing) and why is in its output.
#
#   vek_command_test(NAME name COMMAND program [ARGS arg...] [TIMEOUT seconds]
#                    [ENVIRONMENT var=value...])
#     One command as the test (a built program by its target's name, as
#     vek_render --help, or the floor check on the tree): it passes when the
#     command ends with 0. A quick one: it takes no early start.
#
# A test that runs the programs (a shell test, a vek_gtest with TEST) takes
# seconds where a case takes milliseconds: it starts among the first in a
# tree that has no test times yet (a fresh clone), so that a run does not
# end waiting on one begun last.
#
#   vek_test_program(NAME exe SOURCES file... [LINKS target...])
#     A program the tests run (a caller, a poster), not a test itself.
#
# Sources are named relative to the folder of the CMakeLists.txt. Every
# *_test.cpp under tests/ must be in some vek_gtest: tests/CMakeLists.txt
# fails the configuration for one that is not, so that a test file is never
# left out of the run unnoticed.

function(vek_gtest)
  cmake_parse_arguments(PARSE_ARGV 0 arg "CORPUS" "NAME;TEST;TIMEOUT" "SOURCES;LINKS;DEFINES;DEPENDS;ARGS;ENVIRONMENT")
  _vek_check_arguments(vek_gtest SOURCES)
  add_executable(${arg_NAME} ${arg_SOURCES})
  _vek_test_sources(${arg_SOURCES})
  if(arg_TEST)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LINKS} ${gtest})
  if(arg_CORPUS)
    list(APPEND arg_DEFINES VEK_CORPUS_DIR="${VEK_CORPUS_DIR}")
  endif()
  if(arg_DEFINES)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()
  if(arg_TEST)
    add_test(NAME ${arg_TEST} COMMAND ${arg_NAME} ${arg_ARGS})
    _vek_program_test_properties(${arg_TEST})
  else()
    if(arg_ARGS OR arg_TIMEOUT)
      message(FATAL_ERROR "vek_gtest(${arg_NAME}): ARGS and TIMEOUT go with TEST")
    endif()
    if(arg_ENVIRONMENT)
      gtest_discover_tests(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    else()
      gtest_discover_tests(${arg_NAME})
    endif()
  endif()
endfunction()

function(vek_script_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCRIPT;TIMEOUT" "ARGS;ENVIRONMENT")
  _vek_check_arguments(vek_script_test SCRIPT)
  add_test(NAME ${arg_NAME} COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/${arg_SCRIPT} ${arg_ARGS})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  _vek_program_test_properties(${arg_NAME})
endfunction()

function(vek_command_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;COMMAND;TIMEOUT" "ARGS;ENVIRONMENT")
  _vek_check_arguments(vek_command_test COMMAND)
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} ${arg_ARGS})
  _vek_test_properties(${arg_NAME})
endfunction()

function(vek_test_program)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "SOURCES;LINKS")
  _vek_check_arguments(vek_test_program SOURCES)
  add_executable(${arg_NAME} ${arg_SOURCES})
  if(arg_LINKS)
    target_link_libraries(${arg_NAME} PRIVATE ${arg_LINKS})
  endif()
endfunction()

# What every helper asks of its arguments: NAME and the one other it
# cannot do without, and none it does not know.
macro(_vek_check_arguments helper needed)
  if(NOT arg_NAME OR NOT arg_${needed})
    message(FATAL_ERROR "${helper}: NAME and ${needed} are needed")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${helper}(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

# A test that runs the programs: its TIMEOUT and ENVIRONMENT, and an early
# start (COST).
macro(_vek_program_test_properties test)
  set_tests_properties(${test} PROPERTIES COST 10)
  _vek_test_properties(${test})
endmacro()

# A test's TIMEOUT and ENVIRONMENT, when its helper was given them.
macro(_vek_test_properties test)
  if(arg_TIMEOUT)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
endmacro()

# The sources given to vek_gtest, as absolute paths, for the check that
# every test file is built.
function(_vek_test_sources)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY VEK_TEST_SOURCES ${path})
  endforeach()
endfunction()

# Fails the configuration for a test file no vek_gtest builds and for a
# .cmake file in a test folder (the way tests were wired before).
function(vek_check_test_wiring dir)
  get_property(built GLOBAL PROPERTY VEK_TEST_SOURCES)
  file(GLOB_RECURSE test_files ${dir}/*_test.cpp)
  file(GLOB_RECURSE fragments ${dir}/*.cmake)
  set(problems)
  foreach(file ${test_files})
    if(NOT file IN_LIST built)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
      list(APPEND problems "  ${name}: no vek_gtest in its folder's CMakeLists.txt names it")
    endif()
  endforeach()
  foreach(file ${fragments})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
    list(APPEND problems "  ${name}: tests are wired in the folder's CMakeLists.txt (vek_gtest, vek_script_test), and nothing includes this one")
  endforeach()
  if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Tests not wired (see cmake/VekTest.cmake):\n${text}")
  endif()
endfunction()
