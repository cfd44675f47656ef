# The sample board maker: the same seed makes the same board, byte for byte.
add_test(NAME mkboard_is_deterministic
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mkboard_deterministic.sh $<TARGET_FILE:vek_mkboard>)
