# No mutable file-scope state outside the layers' records: scripts/
# check_file_state.py reads the object files of this build (nm and the debug
# information) and fails on a mutable variable at file scope, or a function
# static, that is not a layer's record. Only for
# the ELF builds, whose objects binutils' nm reads with line numbers; the
# sanitizer build keeps line tables only, which name no variable's line, so
# the check runs in the normal build alone.
find_program(YAREL_PYTHON3 python3)
if(NOT WIN32 AND NOT YAREL_SANITIZE AND YAREL_PYTHON3 AND CMAKE_NM)
  add_test(NAME file_scope_state
    COMMAND ${CMAKE_COMMAND} -E env NM=${CMAKE_NM}
            ${YAREL_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check_file_state.py ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
endif()
