# Libraries of the Windows build. Debian packages zlib for mingw; SQLite
# comes as its amalgamation (cmake/sqlite.cmake); Boost, nlohmann JSON and CLI11 are header-only and compile for Windows
# unchanged, so they are taken from Debian's own headers, through a folder
# that holds only them (the whole of /usr/include would bring in glibc).
set(_basliklar "${CMAKE_BINARY_DIR}/win-basliklar")
file(MAKE_DIRECTORY "${_basliklar}")
foreach(k boost nlohmann CLI)
  if(NOT EXISTS "/usr/include/${k}")
    message(FATAL_ERROR "/usr/include/${k} yok (bash betikler/kur.sh)")
  endif()
  file(CREATE_LINK "/usr/include/${k}" "${_basliklar}/${k}" SYMBOLIC)
endforeach()
add_library(pv_win_basliklar INTERFACE)
target_include_directories(pv_win_basliklar SYSTEM INTERFACE "${_basliklar}")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(PV_MANIFEST "${CMAKE_SOURCE_DIR}/cmake/windows/program.manifest")
configure_file("${CMAKE_SOURCE_DIR}/cmake/windows/program.rc.in" "${CMAKE_BINARY_DIR}/uretilen/program.rc" @ONLY)
