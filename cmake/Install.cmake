# Installing and packaging: the programs and tools into bin/, the man pages
# into share/man/man1, the README and the examples into share/doc/vekmark.
# Nothing goes outside the prefix (and DESTDIR).
include(GNUInstallDirs)

set(VEK_INSTALLED_PROGRAMS vek_door vek_prg vek_mkboard vek_msgdump vek_render vek_console)
foreach(program ${VEK_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

set(VEK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vekmark)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${VEK_DOC_DIR})
install(FILES
  ${CMAKE_SOURCE_DIR}/examples/VEK.CTL
  ${CMAKE_SOURCE_DIR}/examples/VEK_PRG.UP
  ${CMAKE_SOURCE_DIR}/examples/VEK_PRG.DOW
  DESTINATION ${VEK_DOC_DIR})
install(FILES
  ${CMAKE_SOURCE_DIR}/examples/vekmark-maint.service
  ${CMAKE_SOURCE_DIR}/examples/vekmark-maint.timer
  ${CMAKE_SOURCE_DIR}/examples/vekmark.crontab
  DESTINATION ${VEK_DOC_DIR}/examples)

# The Debian package: `cpack -G DEB` in a Release build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vekmark)
set(CPACK_PACKAGE_VENDOR "The Vekmark team")
set(CPACK_PACKAGE_CONTACT "The Vekmark team <sysop@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "upload/download ratio door and maintenance run for RemoteAccess boards")
set(CPACK_PACKAGE_DESCRIPTION
  "Vekmark keeps the callers of a RemoteAccess-compatible bulletin board
(RemoteAccess 1.x and 2.x, EleBBS) to an upload/download ratio.
vek_door is the door the board runs for one caller: it shows the caller's
download account and raises the level at once when the uploads earn it,
with the sysop's status line and hot keys. vek_prg is the nightly
maintenance run: it lowers the users whose ratio slipped, gives the level
back to those who caught up, posts each a letter and writes a log.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time dependencies come from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
