# Runs one script test (see tests/script_tests.cmake) in a fresh, empty
# working folder of its own, removed again afterwards, so that scripts that
# make files never meet another test's files.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(work ${CMAKE_CURRENT_BINARY_DIR}/script-work/${name})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# EMULATOR (empty in a native build) runs the tool of a cross build.
execute_process(COMMAND ${EMULATOR} ${TOOL} -n -r ${SCRIPT}
  OUTPUT_VARIABLE output RESULT_VARIABLE status INPUT_FILE /dev/null
  WORKING_DIRECTORY ${work})
file(REMOVE_RECURSE ${work})
file(READ ${dir}/${name}.out expected)
set(expected_status 0)
if(EXISTS ${dir}/${name}.status)
  file(STRINGS ${dir}/${name}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_status}\noutput:\n${output}")
endif()
if(NOT "${output}" STREQUAL "${expected}")
  message(FATAL_ERROR "${name}: output differs\n--- got:\n${output}\n--- expected:\n${expected}")
endif()
