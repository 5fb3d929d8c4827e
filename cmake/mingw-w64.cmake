# Toolchain for the Windows build with Debian's MinGW-w64 cross compilers
# (g++-mingw-w64-x86-64). Everything is linked statically, so the programs
# run on a bare Windows without the MinGW runtime libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLARK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLARK_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUILLARK_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${QUILLARK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release programs carry no debug sections.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
