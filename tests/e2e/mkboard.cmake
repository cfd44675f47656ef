# The sample board maker: the same seed makes the same board, byte for byte.
add_test(NAME mkboard_is_deterministic
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mkboard_deterministic.sh $<TARGET_FILE:vek_mkboard>)

# What it prints for the board it made: every command runs as printed.
add_test(NAME mkboard_hints
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mkboard_hints.sh $<TARGET_FILE:vek_mkboard>
    $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_door> $<TARGET_FILE:door_caller>)
set_tests_properties(mkboard_hints PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
