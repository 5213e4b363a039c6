# Cross-compiling for Windows with Debian's MinGW-w64 compilers.  The file
# that includes this one sets MIRVEL_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
# The -posix compilers are used: the default ones lack std::thread.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MIRVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRVEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MIRVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked: the programs run without MinGW's runtime DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries cross-built for this project (libbzip2) are installed under
# MIRVEL_WINDOWS_DEPS, in include/ and lib/.
if(MIRVEL_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${MIRVEL_WINDOWS_DEPS})
endif()
