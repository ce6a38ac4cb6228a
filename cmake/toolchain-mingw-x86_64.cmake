# Cross-builds the Windows program for x86_64 with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64); the tests run under wine64.
set(YAREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
