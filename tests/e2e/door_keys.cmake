# vek_door's sysop keys arriving together and a terminal smaller than the
# screen, in tmux.
add_test(NAME door_tmux_keys_and_size
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_keys_tmux.sh $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard>)
set_tests_properties(door_tmux_keys_and_size PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77)
