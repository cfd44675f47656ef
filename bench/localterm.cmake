# The local interpreter's speed on large streams, against libvterm's screen.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM IMPORTED_TARGET vterm)
if(VTERM_FOUND)
  add_executable(localterm_bench ${CMAKE_CURRENT_LIST_DIR}/localterm_bench.cpp)
  target_link_libraries(localterm_bench PRIVATE vek_localterm PkgConfig::VTERM)
  target_compile_definitions(localterm_bench PRIVATE
    VEK_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
else()
  message(STATUS "libvterm not found (libvterm-dev): localterm_bench is not built")
endif()
