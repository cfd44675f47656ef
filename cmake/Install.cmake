# Installing and packaging: the programs and tools into bin/, the man pages
# (compressed) into share/man/man1, the README, the copyright and changelog
# and the examples into share/doc/vekmark. Nothing goes outside the prefix
# (and DESTDIR).
include(GNUInstallDirs)
find_program(VEK_GZIP gzip REQUIRED)

set(VEK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vekmark)

# Who the Debian package names as its maintainer and who signs its
# changelog. A package built for a board machine names whoever built it:
# by default the DEBFULLNAME and DEBEMAIL the Debian tools use, when they
# make an address, else the project's own.
set(vek_address_pattern "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$")
set(vek_maintainer "Vekmark maintainers <vekmark@example.org>")
if(DEFINED ENV{DEBEMAIL})
  if(DEFINED ENV{DEBFULLNAME})
    set(vek_from_environment "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(vek_from_environment "$ENV{DEBEMAIL}")
  endif()
  if(vek_from_environment MATCHES "${vek_address_pattern}" AND NOT vek_from_environment MATCHES "@localhost")
    set(vek_maintainer "${vek_from_environment}")
  endif()
endif()
set(VEK_PACKAGE_MAINTAINER "${vek_maintainer}" CACHE STRING
  "Maintainer of the Debian package, as Name <address>")
if(NOT VEK_PACKAGE_MAINTAINER MATCHES "${vek_address_pattern}" OR VEK_PACKAGE_MAINTAINER MATCHES "@localhost")
  message(FATAL_ERROR "VEK_PACKAGE_MAINTAINER is \"${VEK_PACKAGE_MAINTAINER}\": it takes a name and an "
    "address that mail can reach, as in -DVEK_PACKAGE_MAINTAINER=\"Sam Sysop <sam@bbs.example.net>\"")
endif()

# Man pages go compressed, as Debian has them; gzip -n leaves out the time,
# so that the same pages make the same package.
# vek_compressed_page(PAGE LIST): man/PAGE made PAGE.gz in the build tree,
# its name added to LIST.
# A page names the package's version in its .TH line by hand, as it is read
# in the tree and installed byte for byte: a new version fails here until
# each page says it.
function(vek_compressed_page name list)
  file(STRINGS ${CMAKE_SOURCE_DIR}/man/${name} title REGEX "^\\.TH ")
  string(FIND "${title}" "\"Vekmark ${PROJECT_VERSION}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "man/${name}: its .TH line (${title}) does not name \"Vekmark ${PROJECT_VERSION}\", "
      "the version of project() in CMakeLists.txt")
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${name})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${name} ${page}
    COMMAND ${VEK_GZIP} -9nf ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${name}
    VERBATIM)
  set(${list} ${${list}} ${page}.gz PARENT_SCOPE)
endfunction()
set(vek_man_pages)
set(VEK_INSTALLED_PROGRAMS vek_door vek_prg vek_mkboard vek_msgdump vek_render vek_console)
foreach(program ${VEK_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    vek_compressed_page(${program}.1 vek_man_pages)
  endif()
endforeach()
# The control file's page, the one of section 5.
set(vek_file_pages)
vek_compressed_page(vek.ctl.5 vek_file_pages)
add_custom_target(vek_man_pages ALL DEPENDS ${vek_man_pages} ${vek_file_pages})
install(FILES ${vek_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vek_file_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# The changelog of a package whose version is the program's own (a native
# package in Debian's words) is changelog.gz.
set(vek_changelog ${CMAKE_BINARY_DIR}/debian/changelog)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${vek_changelog}.configured @ONLY)
add_custom_command(OUTPUT ${vek_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${vek_changelog}.configured ${vek_changelog}
  COMMAND ${VEK_GZIP} -9nf ${vek_changelog}
  DEPENDS ${vek_changelog}.configured
  VERBATIM)
add_custom_target(vek_changelog ALL DEPENDS ${vek_changelog}.gz)
install(FILES
  ${CMAKE_SOURCE_DIR}/README.md
  ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
  ${vek_changelog}.gz
  ${CMAKE_SOURCE_DIR}/examples/VEK.CTL
  ${CMAKE_SOURCE_DIR}/examples/VEK_PRG.UP
  ${CMAKE_SOURCE_DIR}/examples/VEK_PRG.DOW
  DESTINATION ${VEK_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/vekmark-maint.timer DESTINATION ${VEK_DOC_DIR}/examples)
# The README's pictures, where its links look for them.
install(FILES ${CMAKE_SOURCE_DIR}/doc/vek_door.png ${CMAKE_SOURCE_DIR}/doc/vek_prg.png DESTINATION ${VEK_DOC_DIR}/doc)
install(CODE "
  set(VEK_EXAMPLE_TEMPLATES
    \"${CMAKE_SOURCE_DIR}/examples/vekmark-maint.service.in\"
    \"${CMAKE_SOURCE_DIR}/examples/vekmark.crontab.in\")
  set(VEK_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VEK_EXAMPLES_DIR \"${VEK_DOC_DIR}/examples\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallExamples.cmake)

# The Debian package: `cpack -G DEB` in a Release build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vekmark)
set(CPACK_PACKAGE_VENDOR "The Vekmark team")
set(CPACK_PACKAGE_CONTACT "${VEK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEK_PACKAGE_MAINTAINER}")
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
# vek_render --png draws with the PC font of console-data; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "console-data")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
