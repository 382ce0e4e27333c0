# SQLite built from its amalgamation (fetched and checked by
# betikler/kur.sh), so that Linux and Windows run the same SQLite; on Linux
# -DPV_SQLITE_KAYNAKTAN=OFF takes Debian's libsqlite3 instead.
set(PV_SQLITE_KAYNAGI "${CMAKE_SOURCE_DIR}/.onbellek/sqlite" CACHE PATH
    "sqlite3.c ve sqlite3.h'nin bulunduğu klasör (betikler/kur.sh hazırlar)")
if(NOT EXISTS "${PV_SQLITE_KAYNAGI}/sqlite3.c")
  message(FATAL_ERROR "SQLite kaynağı yok: ${PV_SQLITE_KAYNAGI}/sqlite3.c (önce: bash betikler/kur.sh)")
endif()
add_library(pv_sqlite3 STATIC "${PV_SQLITE_KAYNAGI}/sqlite3.c")
target_include_directories(pv_sqlite3 SYSTEM PUBLIC "${PV_SQLITE_KAYNAGI}")
# The options of Debian's libsqlite3 that the program's behaviour rests on.
target_compile_definitions(pv_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DEFAULT_SYNCHRONOUS=2 SQLITE_DEFAULT_WAL_SYNCHRONOUS=2
  SQLITE_SECURE_DELETE SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_USE_URI=1 SQLITE_MAX_VARIABLE_NUMBER=250000 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_ENABLE_SNAPSHOT)
# Readers on several connections can share one snapshot of the file
# (storage/paralel.h); Debian's libsqlite3 is built without it.
target_compile_definitions(pv_sqlite3 PUBLIC PV_SQLITE_ANLIK=1)
# The pre-update hook tells the movement totals which cards a write touched
# (storage/hareket_toplam.h); its declarations in sqlite3.h need the option
# too. Without it (Debian's libsqlite3) the totals are summed in full.
target_compile_definitions(pv_sqlite3 PUBLIC SQLITE_ENABLE_PREUPDATE_HOOK)
target_compile_options(pv_sqlite3 PRIVATE -w -O2)
# Our sanitizer and fuzzing builds instrument our own code, not SQLite's
# (under ThreadSanitizer SQLite's own locking still counts: it goes through
# pthread mutexes, which the sanitizer sees).
if(PV_SANITIZE OR PV_FUZZ OR PV_TSAN)
  target_compile_options(pv_sqlite3 PRIVATE -fno-sanitize=all)
endif()
if(NOT WIN32)
  target_link_libraries(pv_sqlite3 PUBLIC ${CMAKE_DL_LIBS} m Threads::Threads)
endif()

