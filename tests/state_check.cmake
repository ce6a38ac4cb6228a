# No mutable file-scope state outside the layers' records: scripts/
# check_file_state.py reads the object files of this build (nm and the debug
# information) and fails on a mutable variable at file scope, or a function
# static, that is not a layer's record. It runs in the normal build and in
# the 64-bit Windows tree (as a host program there, not under wine), whose
# Win32 sources are compiled nowhere else: there the platform layer and the
# drawing plug-in, where all the Windows-only code lives, get debug
# information for it (the other layers are the same sources the normal build
# checks). The sanitizer build keeps line tables only, which name no
# variable's line, so the check does not run there.
find_program(YAREL_PYTHON3 python3)
set(yarel_state_check OFF)
if(NOT YAREL_SANITIZE AND YAREL_PYTHON3 AND CMAKE_NM)
  if(NOT WIN32)
    set(yarel_state_check ON)
  elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(yarel_state_check ON)
    foreach(t yarel_platform yarel_win)
      if(TARGET ${t})
        target_compile_options(${t} PRIVATE -g)
      endif()
    endforeach()
  endif()
endif()
if(yarel_state_check)
  add_test(NAME file_scope_state
    COMMAND ${CMAKE_COMMAND} -E env NM=${CMAKE_NM}
            ${YAREL_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check_file_state.py ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
endif()
