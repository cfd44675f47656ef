# vek_prg while a caller waits in the door (tcp-listen), on both layouts.
add_executable(online_caller ${CMAKE_CURRENT_LIST_DIR}/online_caller.cpp)
target_link_libraries(online_caller PRIVATE vek_loopback)

add_test(NAME maint_caller_on_line
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/maint_online.sh $<TARGET_FILE:vek_prg> $<TARGET_FILE:vek_door>
    $<TARGET_FILE:vek_mkboard> $<TARGET_FILE:vek_msgdump> $<TARGET_FILE:online_caller>)
set_tests_properties(maint_caller_on_line PROPERTIES TIMEOUT 120)
