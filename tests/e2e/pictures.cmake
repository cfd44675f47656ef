# The README's pictures: scripts/pictures on this build's programs makes
# both, and the ones kept in the tree are pictures of the same kind.
add_test(NAME readme_pictures
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/pictures_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(readme_pictures PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
