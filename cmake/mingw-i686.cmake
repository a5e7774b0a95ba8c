# Cross-build for 32-bit Windows with Debian's MinGW-w64 toolchain. The
# posix-thread compilers are used because GoogleTest needs std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(GF_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${GF_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GF_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${GF_MINGW}-windres)
set(CMAKE_OBJDUMP ${GF_MINGW}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${GF_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
