# Sources kept out of their target's unity unit (see yarel_no_unity in
# CMakeLists.txt): each defines a file-local name that another file of the
# same target defines too. Add a file here when a unity build reports a
# redefinition in it.
yarel_no_unity(
  commands/data/list_access_commands.cpp
  commands/data/list_building_commands.cpp
  commands/data/list_queue_commands.cpp
  commands/data/text_search_commands.cpp
  interp/commands/functional.cpp
  interp/commands/math_functions.cpp
  interp/commands/subroutines.cpp
  interp/commands/var_tests.cpp
  interp/expressions.cpp
  interp/interp_state.cpp
  interp/pager.cpp
  interp/tokenizer.cpp
  platform/loopback_server.cpp
  platform/sockets.cpp
  platform/sound.cpp
  platform/system_info.cpp
  platform/terminal_child.cpp
  support/stack.cpp
  support/strings.cpp
  tests/commands/data/encoding_commands_test.cpp
  tests/commands/data/stack_commands_test.cpp
  tests/commands/system/date_commands_test.cpp
  tests/commands/system/manual_commands_test.cpp
  tests/commands/system/stream_commands_test.cpp
  tests/interp/preprocessor_test.cpp
  tests/plugins/yarel_win_wine_test.cpp
  tests/support/windows_services_test.cpp
)
