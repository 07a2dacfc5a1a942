# Cross-builds the Windows programs on Debian with MinGW-w64 (posix threads). The programs
# without windows are linked statically, so that they run from any folder without the
# compiler's DLLs beside them; tests and tools run under wine. With ZR9_MINGW_SHARED_RUNTIME the
# C++ runtime stays a DLL, shared with Qt's DLLs, as the window programs need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZR9_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZR9_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZR9_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZR9_MINGW_PREFIX}-windres)

# ZR9_QT_PREFIX: a MinGW build of Qt (scripts/windows-package makes one).
set(CMAKE_FIND_ROOT_PATH /usr/${ZR9_MINGW_PREFIX} ${ZR9_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT ZR9_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
