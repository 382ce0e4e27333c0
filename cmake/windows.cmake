# Libraries of the Windows build. Debian packages zlib for mingw; SQLite
# comes as its amalgamation (fetched and checked by betikler/kur_windows.sh);
# Boost, nlohmann JSON and CLI11 are header-only and compile for Windows
# unchanged, so they are taken from Debian's own headers, through a folder
# that holds only them (the whole of /usr/include would bring in glibc).
set(PV_SQLITE_KAYNAGI "${CMAKE_SOURCE_DIR}/.onbellek/sqlite" CACHE PATH
    "sqlite3.c ve sqlite3.h'nin bulunduğu klasör (betikler/kur_windows.sh hazırlar)")
if(NOT EXISTS "${PV_SQLITE_KAYNAGI}/sqlite3.c")
  message(FATAL_ERROR "SQLite kaynağı yok: ${PV_SQLITE_KAYNAGI}/sqlite3.c (önce: bash betikler/kur_windows.sh)")
endif()
add_library(pv_sqlite3 STATIC "${PV_SQLITE_KAYNAGI}/sqlite3.c")
target_include_directories(pv_sqlite3 SYSTEM PUBLIC "${PV_SQLITE_KAYNAGI}")
# The options of Debian's libsqlite3 that the program's behaviour rests on.
target_compile_definitions(pv_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DEFAULT_SYNCHRONOUS=2 SQLITE_DEFAULT_WAL_SYNCHRONOUS=2
  SQLITE_SECURE_DELETE SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_USE_URI=1 SQLITE_MAX_VARIABLE_NUMBER=250000 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(pv_sqlite3 PRIVATE -w -O2)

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
