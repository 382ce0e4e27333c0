#pragma once
// Reading the database through a memory mapping.
//
// Every connection the program keeps (Veritabani::baglan) maps the file
// into memory (PRAGMA mmap_size) and reads its pages there instead of
// copying each one from the kernel into a page cache of its own: the pages
// are the system's file cache, shared by every connection and not part of
// the program's own memory. (The helper connections of one read in parts,
// storage/paralel.h, read the ordinary way: they live for that one read.)
//
// A mapped page past the end of the file cannot be read: the access raises
// SIGBUS. SQLite maps the file anew when it sees the write-ahead log change,
// but a file cut shorter behind its back (another program, a copy written
// over it in place) would leave a mapping that is longer than the file, and
// both its mapped pages and its ordinary reads (which copy from the mapping
// where it reaches) would touch pages that are gone. The file layer named
// by eslem_vfs() therefore looks at the file's size (once when a transaction
// takes its lock, and again before any read beyond it): a mapped page is
// handed out only while the file still holds the page and 256 bytes after
// it (SQLite may read that far), an ordinary read past the end gets what is
// left and zeros (a short read, as from a short file), and the mapping is
// dropped so that it is made anew at the file's true size. The short file
// then surfaces as a database error. The layer lies over the default layer
// as it is when a file is opened (the platform's own, or one a test put in
// front of it), so everything else passes through unchanged. What remains
// unguarded: a file cut shorter while a transaction is under way (after it
// took its lock), and a disk that fails to read a mapped page; these raise
// SIGBUS instead of an error.
#include <cstdint>

struct sqlite3;

// The largest span of the file a connection maps: SQLite's own upper bound
// (SQLITE_MAX_MMAP_SIZE). A larger file is read through the mapping up to
// that point and the ordinary way beyond it.
inline constexpr int64_t ESLEM_SINIRI = 0x7fff0000;

// The name of the guarded file layer, registered on first use (never as
// the default).
const char* eslem_vfs();

// Maps `db`'s main file into memory up to ESLEM_SINIRI. Answers SQLite's
// result code.
int eslem_ac(sqlite3* db);
