# Runs one benchmark script once at a small size (see bench/CMakeLists.txt)
# and compares what it prints, without its final line end, with EXPECTED.
# EMULATOR (empty in a native build) runs the tool of a cross build.
execute_process(COMMAND ${EMULATOR} ${TOOL} -n ${SCRIPT} ${SIZE}
  OUTPUT_VARIABLE output RESULT_VARIABLE status INPUT_FILE /dev/null)
string(REGEX REPLACE "\r?\n$" "" output "${output}")
if(NOT "${output}" STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "${SCRIPT} ${SIZE}: printed '${output}', expected '${EXPECTED}' (status ${status})")
endif()
