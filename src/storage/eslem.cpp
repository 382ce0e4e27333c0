// The guarded file layer for mapped reads.
#include "storage/eslem.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// Bytes SQLite may read past a page it took from the mapping.
constexpr sqlite3_int64 ARTIK = 256;

// A file of this layer: the file of the layer below, allocated beside it.
struct Dosya {
  sqlite3_file taban;
  sqlite3_file* alt;
  bool ana;               // the main database file (the only one mapped)
  int64_t disarida = 0;   // mapped pages handed out and not yet given back
  // The file's size as seen when the current transaction took its lock,
  // grown by this handle's own writes: pages below it are read without
  // asking again (-1: not seen yet).
  sqlite3_int64 boy = -1;
  // The file's size when the layer below last mapped it (-1: not mapped).
  sqlite3_int64 eslenen = -1;
};

// How much the file may grow past its mapping before SQLite's request to
// drop the mapping is let through (pages past the mapping are read the
// ordinary way until then).
constexpr sqlite3_int64 PAY = 32ll << 20;

// Looks at the file's size again.
void _boy_oku(Dosya* f) {
  if (f->alt->pMethods->xFileSize(f->alt, &f->boy) != SQLITE_OK) f->boy = 0;
}

sqlite3_file* _alt(sqlite3_file* p) { return reinterpret_cast<Dosya*>(p)->alt; }

int x_close(sqlite3_file* p) {
  sqlite3_file* a = _alt(p);
  const int rc = a->pMethods->xClose(a);
  sqlite3_free(a);
  reinterpret_cast<Dosya*>(p)->alt = nullptr;
  return rc;
}
// Whether the file is shorter than `son`: at once when the size seen at the
// transaction's start covers it, else after looking again. When it is
// shorter and no mapped page is out, the mapping goes, so that the layer
// below maps the file anew at its true size when next asked.
bool _kisa(Dosya* f, sqlite3_int64 son) {
  if (son <= f->boy) return false;
  _boy_oku(f);
  if (son <= f->boy) return false;
  sqlite3_file* a = f->alt;
  if (f->disarida == 0 && a->pMethods->iVersion >= 3) {
    a->pMethods->xUnfetch(a, 0, nullptr);
    f->eslenen = -1;
  }
  return true;
}

// The layer below copies a read from its mapping when the mapping covers
// it: past the end of a file that has shrunk it would touch pages that are
// gone. Such a read gets the bytes still in the file and zeros after them,
// and the answer a read past the end of the file has (a short read).
int x_read(sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  sqlite3_file* a = f->alt;
  if (!f->ana || !_kisa(f, o + n)) return a->pMethods->xRead(a, b, n, o);
  const sqlite3_int64 boy = f->boy;
  std::memset(b, 0, static_cast<size_t>(n));
  if (o < boy) {
    const int rc = a->pMethods->xRead(a, b, static_cast<int>(boy - o), o);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  }
  return SQLITE_IOERR_SHORT_READ;
}
int x_write(sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  const int rc = f->alt->pMethods->xWrite(f->alt, b, n, o);
  if (rc == SQLITE_OK && f->boy >= 0 && o + n > f->boy) f->boy = o + n;
  return rc;
}
int x_truncate(sqlite3_file* p, sqlite3_int64 n) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  const int rc = f->alt->pMethods->xTruncate(f->alt, n);
  f->boy = -1;  // seen again when next needed
  if (f->eslenen > n) f->eslenen = n;  // the layer below maps no more than the file now
  return rc;
}
int x_sync(sqlite3_file* p, int f) { return _alt(p)->pMethods->xSync(_alt(p), f); }
int x_file_size(sqlite3_file* p, sqlite3_int64* n) { return _alt(p)->pMethods->xFileSize(_alt(p), n); }
// A transaction begins with a shared lock: on the file itself without a
// write-ahead log, on a read slot of the log's index with one. The file's
// size is looked at again there, once per transaction.
int x_lock(sqlite3_file* p, int l) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  const int rc = f->alt->pMethods->xLock(f->alt, l);
  if (rc == SQLITE_OK && f->ana && l == SQLITE_LOCK_SHARED) _boy_oku(f);
  return rc;
}
int x_unlock(sqlite3_file* p, int l) { return _alt(p)->pMethods->xUnlock(_alt(p), l); }
int x_check_reserved(sqlite3_file* p, int* r) { return _alt(p)->pMethods->xCheckReservedLock(_alt(p), r); }
int x_file_control(sqlite3_file* p, int op, void* a) { return _alt(p)->pMethods->xFileControl(_alt(p), op, a); }
int x_sector_size(sqlite3_file* p) { return _alt(p)->pMethods->xSectorSize(_alt(p)); }
int x_device(sqlite3_file* p) { return _alt(p)->pMethods->xDeviceCharacteristics(_alt(p)); }
int x_shm_map(sqlite3_file* p, int i, int sz, int ext, void volatile** pp) {
  return _alt(p)->pMethods->xShmMap(_alt(p), i, sz, ext, pp);
}
int x_shm_lock(sqlite3_file* p, int ofs, int n, int fl) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  const int rc = f->alt->pMethods->xShmLock(f->alt, ofs, n, fl);
  if (rc == SQLITE_OK && f->ana && (fl & SQLITE_SHM_LOCK) && (fl & SQLITE_SHM_SHARED)) _boy_oku(f);
  return rc;
}
void x_shm_barrier(sqlite3_file* p) { _alt(p)->pMethods->xShmBarrier(_alt(p)); }
int x_shm_unmap(sqlite3_file* p, int sil) { return _alt(p)->pMethods->xShmUnmap(_alt(p), sil); }

// A mapped page only while the file still holds it (and the few bytes
// after it SQLite may touch); otherwise none, and SQLite reads the page
// with xRead, which reports a short file as an error.
int x_fetch(sqlite3_file* p, sqlite3_int64 o, int n, void** pp) {
  *pp = nullptr;
  Dosya* f = reinterpret_cast<Dosya*>(p);
  if (!f->ana || _kisa(f, o + n + ARTIK)) return SQLITE_OK;
  const bool yeni = f->eslenen < 0;
  const int rc = f->alt->pMethods->xFetch(f->alt, o, n, pp);
  if (*pp) {
    ++f->disarida;
    if (yeni) f->eslenen = f->boy;  // mapped now, at about this size
  }
  return rc;
}
// SQLite drops the whole mapping whenever another connection has changed
// the file, since a file cut shorter and grown again could leave a mapping
// that no longer holds it. This layer looks at the size before every read
// beyond what it has seen (above), so the mapping stays while the file is
// no shorter than it was when mapped and has not grown far past it:
// dropping it costs every connection that reads after a write the faults
// of mapping its pages in again.
int x_unfetch(sqlite3_file* p, sqlite3_int64 o, void* pv) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  if (pv) {
    if (f->disarida > 0) --f->disarida;
    return f->alt->pMethods->xUnfetch(f->alt, o, pv);
  }
  if (f->ana && f->eslenen >= 0 && f->disarida == 0) {
    _boy_oku(f);
    if (f->boy >= f->eslenen && f->boy <= f->eslenen + PAY) return SQLITE_OK;
  }
  f->eslenen = -1;
  return f->alt->pMethods->xUnfetch(f->alt, o, pv);
}

// One table per version of the layer below: a method it lacks is never
// announced.
sqlite3_io_methods _yontem(int surum) {
  return {surum,          x_close,      x_read,        x_write,      x_truncate,     x_sync,     x_file_size,
          x_lock,         x_unlock,     x_check_reserved, x_file_control, x_sector_size, x_device, x_shm_map,
          x_shm_lock,     x_shm_barrier, x_shm_unmap,  x_fetch,      x_unfetch};
}
sqlite3_io_methods YONTEM[3] = {_yontem(1), _yontem(2), _yontem(3)};

// The layer below: the default one now (never this one, which is never
// made the default).
sqlite3_vfs* _alt_vfs() { return sqlite3_vfs_find(nullptr); }

int v_open(sqlite3_vfs*, sqlite3_filename ad, sqlite3_file* p, int flags, int* cikis) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  f->taban.pMethods = nullptr;
  f->alt = nullptr;
  f->ana = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  f->disarida = 0;
  f->boy = -1;
  f->eslenen = -1;
  sqlite3_vfs* alt = _alt_vfs();
  auto* a = static_cast<sqlite3_file*>(sqlite3_malloc(alt->szOsFile));
  if (!a) return SQLITE_NOMEM;
  std::memset(a, 0, static_cast<size_t>(alt->szOsFile));
  const int rc = alt->xOpen(alt, ad, a, flags, cikis);
  if (!a->pMethods) {
    sqlite3_free(a);
    return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
  }
  // Once the layer below has methods, SQLite calls xClose even after a
  // failed open: it frees `a` there.
  f->alt = a;
  const int surum = a->pMethods->iVersion < 1 ? 1 : a->pMethods->iVersion > 3 ? 3 : a->pMethods->iVersion;
  f->taban.pMethods = &YONTEM[surum - 1];
  return rc;
}
int v_delete(sqlite3_vfs*, const char* ad, int s) { return _alt_vfs()->xDelete(_alt_vfs(), ad, s); }
int v_access(sqlite3_vfs*, const char* ad, int fl, int* r) { return _alt_vfs()->xAccess(_alt_vfs(), ad, fl, r); }
int v_full(sqlite3_vfs*, const char* ad, int n, char* c) { return _alt_vfs()->xFullPathname(_alt_vfs(), ad, n, c); }
void* v_dlopen(sqlite3_vfs*, const char* ad) { return _alt_vfs()->xDlOpen(_alt_vfs(), ad); }
void v_dlerror(sqlite3_vfs*, int n, char* c) { _alt_vfs()->xDlError(_alt_vfs(), n, c); }
void (*v_dlsym(sqlite3_vfs*, void* h, const char* ad))(void) { return _alt_vfs()->xDlSym(_alt_vfs(), h, ad); }
void v_dlclose(sqlite3_vfs*, void* h) { _alt_vfs()->xDlClose(_alt_vfs(), h); }
int v_random(sqlite3_vfs*, int n, char* c) { return _alt_vfs()->xRandomness(_alt_vfs(), n, c); }
int v_sleep(sqlite3_vfs*, int us) { return _alt_vfs()->xSleep(_alt_vfs(), us); }
int v_time(sqlite3_vfs*, double* t) { return _alt_vfs()->xCurrentTime(_alt_vfs(), t); }
int v_last_error(sqlite3_vfs*, int n, char* c) { return _alt_vfs()->xGetLastError(_alt_vfs(), n, c); }
int v_time64(sqlite3_vfs*, sqlite3_int64* t) {
  sqlite3_vfs* a = _alt_vfs();
  if (a->iVersion >= 2 && a->xCurrentTimeInt64) return a->xCurrentTimeInt64(a, t);
  double d = 0;
  const int rc = a->xCurrentTime(a, &d);
  *t = static_cast<sqlite3_int64>(d * 86400000.0);
  return rc;
}

constexpr const char* AD = "pv_eslem";
sqlite3_vfs VFS{};

}  // namespace

const char* eslem_vfs() {
  static std::once_flag bir;
  std::call_once(bir, [] {
    sqlite3_vfs* alt = _alt_vfs();
    if (!alt) throw std::runtime_error("varsayılan VFS bulunamadı");
    VFS.iVersion = 2;
    VFS.szOsFile = static_cast<int>(sizeof(Dosya));
    VFS.mxPathname = alt->mxPathname;
    VFS.zName = AD;
    VFS.xOpen = v_open;
    VFS.xDelete = v_delete;
    VFS.xAccess = v_access;
    VFS.xFullPathname = v_full;
    VFS.xDlOpen = v_dlopen;
    VFS.xDlError = v_dlerror;
    VFS.xDlSym = v_dlsym;
    VFS.xDlClose = v_dlclose;
    VFS.xRandomness = v_random;
    VFS.xSleep = v_sleep;
    VFS.xCurrentTime = v_time;
    VFS.xGetLastError = v_last_error;
    VFS.xCurrentTimeInt64 = v_time64;
    if (sqlite3_vfs_register(&VFS, 0) != SQLITE_OK) throw std::runtime_error("VFS kaydedilemedi");
  });
  return AD;
}

int eslem_ac(sqlite3* db) {
  const std::string sql = "PRAGMA mmap_size=" + std::to_string(ESLEM_SINIRI);
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}
