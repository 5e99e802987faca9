# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (the
# win32 model of GCC 12 has no std::mutex or std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALVEX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVEX_MINGW}-windres)
set(CMAKE_AR ${TALVEX_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TALVEX_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
# Libraries and headers come from the toolchain's own sysroot and from the prefix the
# libraries were built into (TALVEX_DEPS_PREFIX, given by tools/windows.sh), never from
# the host; build tools come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TALVEX_MINGW} ${TALVEX_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything static, the compiler's own runtime too: no DLL beside the exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
