# Runs one script test (see tests/script_tests.cmake) in a fresh, empty
# working folder of its own, removed again afterwards, so that scripts that
# make files never meet another test's files. A script that leaves a file or
# folder in the source tree (SOURCE_DIR, build trees and .git left out)
# fails, whatever it printed.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)

# Every file and folder of the source tree, outside the build trees (any
# folder holding a CMakeCache.txt), .git and editors' swap files.
function(source_tree_listing out)
  file(GLOB top RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/* ${SOURCE_DIR}/.*)
  set(listing)
  foreach(entry ${top})
    if(entry STREQUAL ".git" OR EXISTS ${SOURCE_DIR}/${entry}/CMakeCache.txt)
      continue()
    endif()
    list(APPEND listing ${entry})
    if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
      file(GLOB_RECURSE inside RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/${entry}/*)
      list(APPEND listing ${inside})
    endif()
  endforeach()
  # An editor's swap and backup files come and go while tests run.
  list(FILTER listing EXCLUDE REGEX "(\\.swp|~)$")
  list(SORT listing)
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
if(SOURCE_DIR)
  source_tree_listing(source_before)
endif()

set(work ${CMAKE_CURRENT_BINARY_DIR}/script-work/${name})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# EMULATOR (empty in a native build) runs the tool of a cross build.
execute_process(COMMAND ${EMULATOR} ${TOOL} -n -r ${SCRIPT}
  OUTPUT_VARIABLE output RESULT_VARIABLE status INPUT_FILE /dev/null
  WORKING_DIRECTORY ${work})
file(REMOVE_RECURSE ${work})
if(SOURCE_DIR)
  source_tree_listing(source_after)
  set(left ${source_after})
  if(source_before)
    list(REMOVE_ITEM left ${source_before})
  endif()
  if(left)
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "${name}: left in the source tree ${SOURCE_DIR}:\n  ${left}")
  endif()
endif()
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
