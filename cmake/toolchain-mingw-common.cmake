# Shared part of the MinGW-w64 toolchain files: the caller sets
# YAREL_MINGW_TRIPLE (i686-w64-mingw32 or x86_64-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The posix thread model: std::thread and std::mutex (used by test fixtures)
# exist in GCC 12's MinGW libraries only there; winpthreads is linked
# statically like the rest of the runtime.
foreach(tool_suffix -posix "")
  if(EXISTS /usr/bin/${YAREL_MINGW_TRIPLE}-g++${tool_suffix})
    set(CMAKE_C_COMPILER /usr/bin/${YAREL_MINGW_TRIPLE}-gcc${tool_suffix})
    set(CMAKE_CXX_COMPILER /usr/bin/${YAREL_MINGW_TRIPLE}-g++${tool_suffix})
    break()
  endif()
endforeach()
set(CMAKE_RC_COMPILER /usr/bin/${YAREL_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${YAREL_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${YAREL_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# The build machine's pkg-config would find its own (Linux) SDL: none is
# used here, the Win32 layer calls the system directly.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig TRUE)

set(CMAKE_FIND_ROOT_PATH /usr/${YAREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C library's printf family follows the C standard (%lld, %zu, %hhd)
# instead of msvcrt's dialect; texts of the form "%I64i" are written by the
# program itself, never handed to printf as they stand.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
# GCC 12's -Wrestrict reports its own std::string code falsely at -O1
# (GCC bug 105329), so it is off for C++.
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-restrict")
# The C and C++ runtimes (and winpthreads) linked in, so the files run
# without extra DLLs.
# The main thread's stack is 8 MiB, as on Linux, so that the interpreter's
# depth limits hold the same.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--stack,8388608")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The Windows trees are for building and testing: a light optimisation and
# no debug information keep them quick to build.
set(CMAKE_C_FLAGS_RELEASE "-O1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG" CACHE STRING "")
