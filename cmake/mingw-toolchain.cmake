# Cross-compiles for 64-bit Windows with mingw-w64 (posix threads, for std::thread and friends) and
# runs the built programs under wine, which CTest and gtest discovery use as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 package without the "wine" wrapper installs only /usr/lib/wine/wine64.
if(NOT YX_WINE)
  find_program(YX_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${YX_WINE})

# Static: the test programs run under wine with no DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
