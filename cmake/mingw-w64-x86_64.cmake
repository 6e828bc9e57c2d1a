# Cross-build for 64-bit Windows with Debian's MinGW-w64 (the -posix compilers, whose
# C++ run-time has std::thread). Programs link the C and C++ run-times statically so each
# .exe runs alone; Wine runs them on this machine, for test discovery and CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVIK_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
