# The drawing plug-in's tests load build/tests/yarel_win.so through `lib`
# and run scripts through yarel-run, so both are built before them.
if(TARGET yarel_win AND TARGET plugins_tests)
  add_dependencies(plugins_tests yarel_win yarel-run)
endif()
# The built-in glyph masks are checked against a fresh rendering, and their
# text form is read by the plug-in's own routines.
if(TARGET yarel_win_bake_glyphs AND TARGET plugins_tests)
  add_dependencies(plugins_tests yarel_win_bake_glyphs)
endif()
if(TARGET plugins_tests)
  target_sources(plugins_tests PRIVATE ${CMAKE_SOURCE_DIR}/plugins/yarel_win/glyph_masks.cpp)
endif()

# The Windows tree builds a stand-in for the screensaver settings' preview
# window, which the wine tests of the Linux tree start (yarel_win_wine_test).
if(WIN32)
  add_executable(preview_host ${CMAKE_CURRENT_SOURCE_DIR}/plugins/fixtures/preview_host.cpp)
  target_link_libraries(preview_host PRIVATE user32 gdi32)
  set_target_properties(preview_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
