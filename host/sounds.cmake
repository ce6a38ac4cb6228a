# The simulation's sounds, made by our own generator at build time and
# written beside the program under the names the script looks for.
add_executable(wystane-sounds ${CMAKE_SOURCE_DIR}/host/sounds/make_sounds.cpp)
set(wystane_sound_files
  ${CMAKE_BINARY_DIR}/ding.wav ${CMAKE_BINARY_DIR}/ting.wav
  ${CMAKE_BINARY_DIR}/lever-reverse.wav ${CMAKE_BINARY_DIR}/lever-normal.wav
  ${CMAKE_BINARY_DIR}/annunciator.wav ${CMAKE_BINARY_DIR}/circuit-dunmarrow-jc.wav
  ${CMAKE_BINARY_DIR}/circuit-wystane.wav)
add_custom_command(
  OUTPUT ${wystane_sound_files}
  COMMAND wystane-sounds ${CMAKE_BINARY_DIR}
  DEPENDS wystane-sounds
  COMMENT "Making the simulation's sounds"
  VERBATIM)
add_custom_target(wystane_sounds ALL DEPENDS ${wystane_sound_files})
