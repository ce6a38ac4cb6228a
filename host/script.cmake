# Builds the simulation script into the host library: host/simulation.yarel
# becomes a generated source holding it as three stored pieces.
set(simulation_source ${CMAKE_SOURCE_DIR}/host/simulation.yarel)
set(simulation_output ${CMAKE_BINARY_DIR}/generated/simulation_pieces.cpp)
add_custom_command(
  OUTPUT ${simulation_output}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${simulation_source} -DOUTPUT=${simulation_output}
          -P ${CMAKE_SOURCE_DIR}/host/embed_script.cmake
  DEPENDS ${simulation_source} ${CMAKE_SOURCE_DIR}/host/embed_script.cmake
  COMMENT "Embedding the simulation script"
  VERBATIM)
target_sources(yarel_host PRIVATE ${simulation_output})
