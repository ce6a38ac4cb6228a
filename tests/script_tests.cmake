# Script tests: every tests/scripts/NAME.yarel runs through yarel-run with
# autoexec off (-n) and its final result printed (-r); its standard output
# must equal NAME.out and its exit status the number in NAME.status (0 when
# that file is missing).
file(GLOB yarel_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.yarel)
foreach(script ${yarel_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME script.${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:yarel-run> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DSCRIPT=${script}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_script.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
