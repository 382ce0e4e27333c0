# Cross-building the Windows program on Debian with mingw-w64 (posix
# threads, so std::thread and std::mutex work) and running what was built
# under wine: the tests, test discovery and the front-end packer.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_pv_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_pv_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_pv_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_pv_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_pv_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(PV_WINE NAMES wine REQUIRED)
find_program(PV_BASH NAMES bash REQUIRED)
# Through a wrapper that tries once more a start that wine failed to make
# (an error status and no output at all), and says so.
get_filename_component(_pv_wine_sarmalayici "${CMAKE_CURRENT_LIST_DIR}/../betikler/wine_calistir.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PV_BASH} ${_pv_wine_sarmalayici} ${PV_WINE})
