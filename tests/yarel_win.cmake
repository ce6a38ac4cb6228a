# The drawing plug-in's tests load build/tests/yarel_win.so through `lib`
# and run scripts through yarel-run, so both are built before them.
if(TARGET yarel_win AND TARGET plugins_tests)
  add_dependencies(plugins_tests yarel_win yarel-run)
endif()
