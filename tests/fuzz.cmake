# libFuzzer targets over the preprocessor, the tokenizer, the evaluator and
# the data command families,
# built only in a clang build configured with -DYAREL_FUZZ=ON (make fuzz).
if(YAREL_FUZZ)
  file(GLOB fuzz_targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(src ${fuzz_targets})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE yarel_host)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endforeach()
endif()
