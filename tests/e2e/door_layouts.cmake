# vek_door on a 2.x board, with an EXITINFO.BBS of the other layout, and on
# an EleBBS-style node (that part in tmux).
add_test(NAME door_layouts
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/door_layouts.sh
    $<TARGET_FILE:vek_door> $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:door_caller>)
set_tests_properties(door_layouts PROPERTIES TIMEOUT 120)
