# The host tests start the real program: build it and its sounds before them.
if(TARGET wystane AND TARGET host_tests)
  add_dependencies(host_tests wystane wystane_sounds)
endif()
