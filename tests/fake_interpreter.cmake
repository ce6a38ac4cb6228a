# The stand-in command interpreter of the operating-system command tests on
# Windows (tests/commands/fixtures/fake_interpreter.cpp); the POSIX tests
# write a shell script of the same behaviour instead. The tests copy it into
# their temporary folder and name it in COMSPEC.
if(WIN32 AND TARGET commands_tests)
  add_executable(fake-interpreter ${CMAKE_CURRENT_SOURCE_DIR}/commands/fixtures/fake_interpreter.cpp)
  add_dependencies(commands_tests fake-interpreter)
  target_compile_definitions(commands_tests PRIVATE
    YAREL_FAKE_INTERPRETER="$<TARGET_FILE:fake-interpreter>")
endif()
