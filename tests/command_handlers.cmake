# Every built-in command has a handler of its own named after it:
# scripts/check_command_handlers.py reads the registration tables in the
# sources and fails on a handler shared by two records or not called
# yarelCommand<Name> (a symbol command's name spelled out and listed in a
# comment beside its table). tests/interp/command_handlers_test.cpp checks
# the same sharing on the registered commands.
find_program(YAREL_PYTHON3 python3)
if(YAREL_PYTHON3)
  add_test(NAME command_handler_names
    COMMAND ${YAREL_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check_command_handlers.py ${CMAKE_SOURCE_DIR})
endif()
