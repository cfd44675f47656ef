# Installing: the DESTDIR tree, the man pages against --help and the README,
# and the Debian package and what lintian says of it (not from a sanitizer
# build, which is no release).
add_test(NAME install_tree
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_tree.sh ${CMAKE_BINARY_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/installed-files.txt ${CMAKE_SOURCE_DIR}/man)

set(vek_documented_programs vek_door vek_prg vek_mkboard vek_msgdump vek_render vek_console)
set(vek_documented_files)
foreach(program ${vek_documented_programs})
  if(TARGET ${program})
    list(APPEND vek_documented_files $<TARGET_FILE:${program}>)
  endif()
endforeach()
add_test(NAME man_pages
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_pages.sh ${CMAKE_SOURCE_DIR}/man
    ${CMAKE_SOURCE_DIR}/README.md ${vek_documented_files})
set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME version_lines
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/version_lines.sh ${PROJECT_VERSION} ${vek_documented_files})

if(NOT VEK_SANITIZE)
  add_test(NAME debian_package COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RUN_SERIAL TRUE)
  add_test(NAME debian_package_lintian COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/lintian.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_package_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RUN_SERIAL TRUE)
  if(VEK_HARDENED)
    add_test(NAME debian_package_hardening COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/hardening.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(debian_package_hardening PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RUN_SERIAL TRUE)
  endif()
endif()
