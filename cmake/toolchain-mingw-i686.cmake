# Cross-builds the 32-bit Windows program (i686: 32-bit long, pointers and
# time_t) with MinGW-w64 (Debian's g++-mingw-w64-i686).
set(YAREL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
# 32-bit time_t in the runtime, as the program's original target has it.
string(APPEND CMAKE_C_FLAGS_INIT " -D_USE_32BIT_TIME_T")
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_USE_32BIT_TIME_T")
