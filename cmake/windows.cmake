# The Windows build (MinGW-w64 cross compilers, see the toolchain files):
# the Win32 platform layer, GoogleTest built from Debian's source with the
# same compiler, wine64 as the emulator that runs the tests, and the checks
# that every file made is a PE file of the right machine.

# platform/*.cpp hold the POSIX layer (each guarded by #ifndef _WIN32);
# platform/win32/*.cpp the Win32 one.
file(GLOB yarel_win32_platform_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)
target_sources(yarel_platform PRIVATE ${yarel_win32_platform_srcs})
# Each includes <windows.h>, whose macros must not reach other sources, and
# keeps file-local helpers of the same names: never part of a unity unit.
set_source_files_properties(${yarel_win32_platform_srcs} ${CMAKE_SOURCE_DIR}/tests/kit/win32_posix_env.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Services the Parts look up by name (winmm, psapi, shell32's folder query,
# the version services) are not linked; these are called directly.
target_link_libraries(yarel_platform PUBLIC ws2_32 advapi32 user32)

# GoogleTest from /usr/src/googletest (libgtest-dev), built with the cross
# compiler into this tree. tests/CMakeLists.txt uses GTest::gtest when it
# exists instead of looking for an installed one.
set(YAREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT TARGET GTest::gtest)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${YAREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
endif()

# wine64 runs the test programs: Debian installs its loader outside PATH.
# Every tree keeps a wine prefix of its own, made on the first run.
find_program(YAREL_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT YAREL_WINE64)
  find_program(YAREL_WINE64 NAMES wine64)
endif()
if(YAREL_WINE64 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(YAREL_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run.sh)
  file(WRITE ${YAREL_WINE_RUN}
    "#!/bin/sh\n"
    "# Runs a Windows program of this tree under wine64 (made by cmake/windows.cmake).\n"
    "export WINEPREFIX='${CMAKE_BINARY_DIR}/wine-prefix'\n"
    "export WINEDEBUG=-all\n"
    "export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'\n"
    "exec '${YAREL_WINE64}' \"$@\"\n")
  file(CHMOD ${YAREL_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${YAREL_WINE_RUN})
endif()
# Test lists are read when ctest runs (through the emulator), not at build
# time, so the build itself never starts wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# At the end of the configuration: every program and library of the tree is
# checked to be a PE file for this machine (0x14c i686, 0x8664 x86_64).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(YAREL_PE_MACHINE 0x8664)
else()
  set(YAREL_PE_MACHINE 0x14c)
endif()
function(yarel_windows_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    yarel_windows_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
function(yarel_windows_finish)
  yarel_windows_collect_targets(${CMAKE_SOURCE_DIR} all)
  set(files)
  set(deps)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$" AND NOT excluded)
      list(APPEND files $<TARGET_FILE:${t}>)
      list(APPEND deps ${t})
    endif()
  endforeach()
  if(TARGET wystane)
    list(APPEND files ${CMAKE_BINARY_DIR}/wystane.scr)
  endif()
  # The tests change their environment with setenv and unsetenv.
  foreach(t ${all})
    if(t MATCHES "_tests$")
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/kit/win32_posix_env.cpp)
      target_compile_options(${t} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/kit/win32_posix_env.h)
    endif()
  endforeach()
  add_custom_target(pe_check ALL
    COMMAND ${CMAKE_COMMAND} -DMACHINE=${YAREL_PE_MACHINE} "-DFILES=${files}"
            -P ${CMAKE_SOURCE_DIR}/cmake/check_pe.cmake
    COMMENT "Checking the PE machine of every program and library"
    VERBATIM)
  add_dependencies(pe_check ${deps})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL yarel_windows_finish)
