# Run by `cmake --install` and by CPack: the nightly-run examples call
# vek_prg by its path under this install's prefix, which is only known now
# (--prefix, or /usr for the package), not when the build tree was made.
# Set before it runs: VEK_EXAMPLE_TEMPLATES (the .in files), VEK_INSTALL_BINDIR
# and VEK_EXAMPLES_DIR (each absolute, or relative to the prefix).
function(vek_under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

vek_under_prefix(VEK_BINDIR "${VEK_INSTALL_BINDIR}")
vek_under_prefix(vek_examples "${VEK_EXAMPLES_DIR}")
foreach(template IN LISTS VEK_EXAMPLE_TEMPLATES)
  get_filename_component(name "${template}" NAME_WLE)
  file(READ "${template}" text)
  string(CONFIGURE "${text}" text @ONLY)
  set(destination "$ENV{DESTDIR}${vek_examples}/${name}")
  message(STATUS "Installing: ${destination}")
  file(WRITE "${destination}" "${text}")
  file(CHMOD "${destination}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # Listed in install_manifest.txt like every file install() copies.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${vek_examples}/${name}")
endforeach()
