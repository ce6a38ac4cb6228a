# Script tests: every tests/scripts/NAME.yarel runs through yarel-run with
# autoexec off (-n) and its final result printed (-r); its standard output
# must equal NAME.out and its exit status the number in NAME.status (0 when
# that file is missing). A script must leave nothing in the source tree.
file(GLOB yarel_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.yarel)
foreach(script ${yarel_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME script.${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:yarel-run> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DSCRIPT=${script} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_script.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The same script with every value cache of the evaluator off must print
  # the same and end the same way.
  add_test(NAME script_nocache.${name}
    COMMAND ${CMAKE_COMMAND} -E env YAREL_NO_CACHE=1
            ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:yarel-run> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DSCRIPT=${script} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_script.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/nocache)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/nocache)

# yarel-run --help prints its usage and succeeds.
add_test(NAME yarel_run.help COMMAND yarel-run --help)
set_tests_properties(yarel_run.help PROPERTIES
  PASS_REGULAR_EXPRESSION "usage: yarel-run \\[-r\\] \\[-n\\] FILE \\[ARG\\.\\.\\.\\].*interactive.*tests/yarel-run -n start\\.yarel")
