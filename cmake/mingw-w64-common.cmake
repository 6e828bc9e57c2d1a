# What both MinGW-w64 toolchain files share; ORVIK_MINGW_TRIPLE names the target.
set(CMAKE_C_COMPILER ${ORVIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVIK_MINGW_TRIPLE}-windres)
# ORVIK_MINGW_DEPS: a prefix holding more packages built for the target (libpng).
set(CMAKE_FIND_ROOT_PATH /usr/${ORVIK_MINGW_TRIPLE} ${ORVIK_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)
find_program(ORVIK_WINE NAMES wine REQUIRED)
# Wine keeps its state in the build folder, not in ~/.wine, and keeps its debug log quiet.
set(ORVIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix the programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${ORVIK_WINEPREFIX} WINEDEBUG=-all ${ORVIK_WINE})
