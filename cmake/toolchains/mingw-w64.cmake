# Shared by the toolchain files of the Windows programs: Debian's mingw-w64 for the triplet (the
# posix thread model's compilers), its own libraries only, and Wine as the emulator through
# which CTest starts every program built here. The including file sets CALGRID_TARGET_TRIPLET
# and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${CALGRID_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALGRID_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CALGRID_TARGET_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${CALGRID_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
