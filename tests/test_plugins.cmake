# Test plug-ins: small shared libraries built from tests/plugins/fixtures
# into one folder that the plug-in tests know (YAREL_PLUGIN_FIXTURE_DIR).
# One more copy goes next to the test programs, for the search of the
# program's own folder.
set(YAREL_PLUGIN_FIXTURE_DIR ${CMAKE_BINARY_DIR}/tests/plugin_fixtures)
set(fixture_src ${CMAKE_CURRENT_SOURCE_DIR}/plugins/fixtures)

# The files take the system's library extension, which `lib` appends.
if(WIN32)
  set(yarel_plugin_suffix ".dll")
else()
  set(yarel_plugin_suffix ".so")
endif()

# yarel_test_plugin(name source [definitions...])
function(yarel_test_plugin name source)
  add_library(${name} MODULE ${fixture_src}/${source})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ${yarel_plugin_suffix}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${YAREL_PLUGIN_FIXTURE_DIR})
  target_compile_definitions(${name} PRIVATE ${ARGN})
  if(TARGET plugins_tests)
    add_dependencies(plugins_tests ${name})
  endif()
endfunction()

yarel_test_plugin(fx_full full_plugin.c)
yarel_test_plugin(fx_answer16 clash_plugin.cpp FIXTURE_ANSWER=16)
yarel_test_plugin(fx_initfail clash_plugin.cpp FIXTURE_INIT_FAILS)
yarel_test_plugin(fx_allclash clash_plugin.cpp FIXTURE_ALL_CLASH)
yarel_test_plugin(fx_clash clash_plugin.cpp)
yarel_test_plugin(fx_throws clash_plugin.cpp FIXTURE_EXPORT_THROWS)
yarel_test_plugin(fx_partial partial_plugin.cpp)
yarel_test_plugin(fx_bare bare_plugin.c)
yarel_test_plugin(fx_nulllists bare_plugin.c FIXTURE_NULL_LISTS)
yarel_test_plugin(fx_nearby bare_plugin.c)
set_target_properties(fx_nearby PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

if(TARGET plugins_tests)
  target_compile_definitions(plugins_tests PRIVATE YAREL_PLUGIN_FIXTURE_DIR="${YAREL_PLUGIN_FIXTURE_DIR}")
endif()
