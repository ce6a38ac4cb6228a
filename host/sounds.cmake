# The simulation's sounds, made by our own generator at build time and
# written beside the program under the names the script looks for.
add_executable(wystane-sounds ${CMAKE_SOURCE_DIR}/host/sounds/make_sounds.cpp)
set(wystane_sounds_tool wystane-sounds)
if(CMAKE_CROSSCOMPILING)
  # A cross build runs the generator on the build machine: the same source
  # compiled with the machine's own compiler (the WAV bytes do not depend on it).
  set(wystane_sounds_tool ${CMAKE_BINARY_DIR}/host-tools/wystane-sounds)
  add_custom_command(
    OUTPUT ${wystane_sounds_tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
    COMMAND c++ -std=c++20 -O1 -o ${wystane_sounds_tool} ${CMAKE_SOURCE_DIR}/host/sounds/make_sounds.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/host/sounds/make_sounds.cpp
    COMMENT "Building the sound generator for the build machine"
    VERBATIM)
endif()
set(wystane_sound_files
  ${CMAKE_BINARY_DIR}/ding.wav ${CMAKE_BINARY_DIR}/ting.wav
  ${CMAKE_BINARY_DIR}/lever-reverse.wav ${CMAKE_BINARY_DIR}/lever-normal.wav
  ${CMAKE_BINARY_DIR}/annunciator.wav ${CMAKE_BINARY_DIR}/circuit-dunmarrow-jc.wav
  ${CMAKE_BINARY_DIR}/circuit-wystane.wav)
add_custom_command(
  OUTPUT ${wystane_sound_files}
  COMMAND ${wystane_sounds_tool} ${CMAKE_BINARY_DIR}
  DEPENDS ${wystane_sounds_tool}
  COMMENT "Making the simulation's sounds"
  VERBATIM)
add_custom_target(wystane_sounds ALL DEPENDS ${wystane_sound_files})
