/*
 * Puts a thin layer between SQLite and the default VFS that can make file operations fail and can
 * later undo unsynced writes. v_open pairs each SQLite file with one of the underlying layer, and
 * most calls go straight through. Writes, truncates and syncs first ask adim_say whether the
 * current plan makes them fail, and sakla then saves the bytes about to be lost. All of this meets
 * in the single Durum behind D(), whose mutex covers the plan, the counters and the saved bytes.
 * kur must run before the connections that are to be affected are opened.
 */
#include "ortak/hata_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The bytes a write or truncate overwrote since the file's last sync.
struct Geri {
  int64_t ofs;
  std::string eski;
};

// A file's writes since its last sync: its size at that sync and what the
// writes overwrote below it, in order.
struct Bekleyen {
  int64_t boy0 = 0;
  std::vector<Geri> geri;
};

enum class Plan { yok, kesinti, hata };

// The mutex guards the members below except alt, which kur sets once before registration and which
// is read without the lock.
struct Durum {
  std::mutex m;
  sqlite3_vfs* alt = nullptr;
  Plan plan = Plan::yok;
  // Compared with adim after that has been incremented, so 1 means the first step after the plan
  // was set.
  int64_t hedef = 0;
  int kod = SQLITE_IOERR;
  bool kalici = false;
  bool kesildi = false;
  int64_t adim = 0;
  // Counts the errors returned under Plan::hata only; steps that fail because of a cut are not
  // included.
  int64_t verilen = 0;
  std::map<std::string, Bekleyen> bekleyen;  // by file path
};

Durum& D() {
  static Durum d;
  return d;
}

// SQLite hands back a pointer to taban, which the x_ functions cast to Dosya*, so taban has to
// stay the first member.
struct Dosya {
  sqlite3_file taban;
  sqlite3_file* alt;
  const char* yol;  // null for a nameless temporary file
};

// Rounds up to a multiple of 16, so that the object placed behind a Dosya is aligned: 24 gives 39
// & ~15 = 32, and 32 stays 32.
constexpr size_t hizali(size_t n) { return (n + 15) & ~size_t(15); }

// Counts one step; answers the code it must fail with, or SQLITE_OK.
// `tur_kodu` is the extended I/O code of this kind of step.
int adim_say(int tur_kodu) {
  // The caller must already hold the mutex, since the plan and the counters are read and changed
  // here.
  Durum& d = D();
  // After the cut, steps fail without being counted, so adim stays at the step where the cut came.
  if (d.kesildi) return tur_kodu;
  ++d.adim;
  if (d.plan == Plan::kesinti && d.adim >= d.hedef) {
    d.kesildi = true;
    return tur_kodu;
  }
  // With hedef 3, steps 1 and 2 pass and step 3 fails; steps 4, 5 and so on fail only when kalici
  // is set.
  if (d.plan == Plan::hata && (d.adim == d.hedef || (d.kalici && d.adim > d.hedef))) {
    ++d.verilen;
    // The general SQLITE_IOERR is made specific to the step, such as SQLITE_IOERR_FSYNC for a
    // sync; another code is returned as given.
    return d.kod == SQLITE_IOERR ? tur_kodu : d.kod;
  }
  return SQLITE_OK;
}

int64_t boyut(sqlite3_file* f) {
  sqlite3_int64 n = 0;
  if (f->pMethods->xFileSize(f, &n) != SQLITE_OK) return -1;
  return n;
}

// Keeps what [ofs, ofs+n) overwrites of the file's synced contents.
void sakla(Dosya* f, int64_t ofs, int64_t n) {
  if (!f->yol) return;
  Durum& d = D();
  const int64_t cur = boyut(f->alt);
  if (cur < 0) return;
  auto it = d.bekleyen.find(f->yol);
  // The first change since a sync records the size the file has now, before that change; later
  // ones reuse the entry and keep its boy0.
  if (it == d.bekleyen.end()) it = d.bekleyen.emplace(f->yol, Bekleyen{cur, {}}).first;
  Bekleyen& b = it->second;
  // Bytes at or above boy0 need no copy because restoring cuts the file back to that size, and
  // bytes above cur do not exist now. With boy0 4096 and cur 8192, a write of 200 bytes at 4000
  // keeps only the 96 bytes from 4000 to 4096.
  const int64_t son = std::min<int64_t>({ofs + n, cur, b.boy0});
  if (son <= ofs) return;
  Geri g{ofs, std::string(size_t(son - ofs), '\0')};
  if (f->alt->pMethods->xRead(f->alt, g.eski.data(), int(g.eski.size()), ofs) != SQLITE_OK) return;
  b.geri.push_back(std::move(g));
}

// Closing leaves the file's entry in bekleyen, because kesintiyi_uygula runs after the connections
// are closed and still needs it.
int x_close(sqlite3_file* p) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xClose(f->alt);
}
int x_read(sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xRead(f->alt, b, n, o);
}
int x_write(sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  // Under the lock to the end, so that no sync of another handle can fall
  // between keeping the old bytes and writing the new ones.
  std::lock_guard<std::mutex> k(D().m);
  // The fault is decided before anything is saved or written, so a failed step leaves both the
  // file and bekleyen unchanged.
  if (int rc = adim_say(SQLITE_IOERR_WRITE)) return rc;
  sakla(f, o, n);
  return f->alt->pMethods->xWrite(f->alt, b, n, o);
}
int x_truncate(sqlite3_file* p, sqlite3_int64 n) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  std::lock_guard<std::mutex> k(D().m);
  if (int rc = adim_say(SQLITE_IOERR_TRUNCATE)) return rc;
  const int64_t cur = boyut(f->alt);
  // Only shrinking loses bytes: going from 8192 to 4096 saves the range from 4096 on, as far as it
  // lies below boy0.
  if (cur > n) sakla(f, n, cur - n);
  return f->alt->pMethods->xTruncate(f->alt, n);
}
int x_sync(sqlite3_file* p, int flags) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  std::lock_guard<std::mutex> k(D().m);
  if (int rc = adim_say(SQLITE_IOERR_FSYNC)) return rc;
  const int rc = f->alt->pMethods->xSync(f->alt, flags);
  // What is on disk is now the state to return to, so the next write starts a new entry with a new
  // boy0. A failed sync keeps the old one.
  if (rc == SQLITE_OK && f->yol) D().bekleyen.erase(f->yol);
  return rc;
}
int x_file_size(sqlite3_file* p, sqlite3_int64* n) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xFileSize(f->alt, n);
}
int x_lock(sqlite3_file* p, int l) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xLock(f->alt, l);
}
int x_unlock(sqlite3_file* p, int l) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xUnlock(f->alt, l);
}
int x_check_reserved(sqlite3_file* p, int* r) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xCheckReservedLock(f->alt, r);
}
int x_file_control(sqlite3_file* p, int op, void* a) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xFileControl(f->alt, op, a);
}
int x_sector_size(sqlite3_file* p) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xSectorSize(f->alt);
}
int x_device(sqlite3_file* p) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xDeviceCharacteristics(f->alt);
}
// The shared memory calls are passed on uncounted, so traffic on the WAL index does not shift step
// numbers.
int x_shm_map(sqlite3_file* p, int i, int sz, int ext, void volatile** pp) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xShmMap(f->alt, i, sz, ext, pp);
}
int x_shm_lock(sqlite3_file* p, int ofs, int n, int fl) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xShmLock(f->alt, ofs, n, fl);
}
void x_shm_barrier(sqlite3_file* p) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  f->alt->pMethods->xShmBarrier(f->alt);
}
int x_shm_unmap(sqlite3_file* p, int sil) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xShmUnmap(f->alt, sil);
}
int x_fetch(sqlite3_file* p, sqlite3_int64 o, int n, void** pp) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xFetch(f->alt, o, n, pp);
}
int x_unfetch(sqlite3_file* p, sqlite3_int64 o, void* pv) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  return f->alt->pMethods->xUnfetch(f->alt, o, pv);
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared memory methods and xFetch and xUnfetch are present.
sqlite3_io_methods YONTEM = {3,          x_close,          x_read,          x_write,    x_truncate,
                             x_sync,     x_file_size,      x_lock,          x_unlock,   x_check_reserved,
                             x_file_control, x_sector_size, x_device,       x_shm_map,  x_shm_lock,
                             x_shm_barrier,  x_shm_unmap,   x_fetch,        x_unfetch};

sqlite3_vfs* ALT() { return D().alt; }

int v_open(sqlite3_vfs*, sqlite3_filename ad, sqlite3_file* p, int flags, int* cikis) {
  Dosya* f = reinterpret_cast<Dosya*>(p);
  // SQLite allocates szOsFile bytes at p; the underlying file object lives in the same block,
  // behind the rounded size of Dosya, and needs no freeing of its own.
  f->alt = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(p) + hizali(sizeof(Dosya)));
  // Keeping the bare pointer works because SQLite leaves the name unchanged until xClose.
  f->yol = ad;
  // SQLite calls xClose on a file whose pMethods is set even when the open failed, so it stays
  // null until the underlying open has succeeded.
  f->taban.pMethods = nullptr;
  const int rc = ALT()->xOpen(ALT(), ad, f->alt, flags, cikis);
  if (rc == SQLITE_OK && f->alt->pMethods) f->taban.pMethods = &YONTEM;
  return rc;
}
// A deleted file counts as gone for good: its pending writes are dropped.
int v_delete(sqlite3_vfs*, const char* ad, int dir_sync) {
  std::lock_guard<std::mutex> k(D().m);
  // Deletes are not counted as steps and follow no planned error; they fail only once the cut has
  // come.
  if (D().kesildi) return SQLITE_IOERR_DELETE;
  D().bekleyen.erase(ad);
  return ALT()->xDelete(ALT(), ad, dir_sync);
}
// This and the forwards below pass ALT() instead of their own sqlite3_vfs, because the underlying
// functions expect their own object.
int v_access(sqlite3_vfs*, const char* ad, int fl, int* r) { return ALT()->xAccess(ALT(), ad, fl, r); }
int v_full(sqlite3_vfs*, const char* ad, int n, char* c) { return ALT()->xFullPathname(ALT(), ad, n, c); }
void* v_dlopen(sqlite3_vfs*, const char* ad) { return ALT()->xDlOpen(ALT(), ad); }
void v_dlerror(sqlite3_vfs*, int n, char* c) { ALT()->xDlError(ALT(), n, c); }
void (*v_dlsym(sqlite3_vfs*, void* h, const char* ad))(void) { return ALT()->xDlSym(ALT(), h, ad); }
void v_dlclose(sqlite3_vfs*, void* h) { ALT()->xDlClose(ALT(), h); }
int v_random(sqlite3_vfs*, int n, char* c) { return ALT()->xRandomness(ALT(), n, c); }
int v_sleep(sqlite3_vfs*, int us) { return ALT()->xSleep(ALT(), us); }
int v_time(sqlite3_vfs*, double* t) { return ALT()->xCurrentTime(ALT(), t); }
int v_last_error(sqlite3_vfs*, int n, char* c) { return ALT()->xGetLastError(ALT(), n, c); }
int v_time64(sqlite3_vfs*, sqlite3_int64* t) { return ALT()->xCurrentTimeInt64(ALT(), t); }

// SQLite keeps the pointer given at registration, so this object has static storage.
sqlite3_vfs VFS{};

}  // namespace

namespace HataVfs {

void kur() {
  static std::once_flag bir;
  std::call_once(bir, [] {
    // The platform's own layer ("unix", "win32"): the default until now.
    sqlite3_vfs* alt = sqlite3_vfs_find(nullptr);
    if (!alt) throw std::runtime_error("varsayılan VFS bulunamadı");
    D().alt = alt;
    // Version 2 is the one that adds xCurrentTimeInt64.
    VFS.iVersion = 2;
    // Room for both objects that v_open places in one block: the rounded Dosya and the underlying
    // layer's own file.
    VFS.szOsFile = int(hizali(sizeof(Dosya)) + size_t(alt->szOsFile));
    VFS.mxPathname = alt->mxPathname;
    VFS.zName = "pv_hata";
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
    if (sqlite3_vfs_register(&VFS, 1) != SQLITE_OK) throw std::runtime_error("VFS kaydedilemedi");
  });
}

// bekleyen is left alone, so writes that were already unsynced when the plan was set are undone
// too.
void kesinti(int64_t n) {
  std::lock_guard<std::mutex> k(D().m);
  D().plan = Plan::kesinti;
  D().hedef = n;
  D().adim = 0;
  D().kesildi = false;
}

void hata(int64_t n, int kod, bool kalici) {
  std::lock_guard<std::mutex> k(D().m);
  D().plan = Plan::hata;
  D().hedef = n;
  D().kod = kod;
  D().kalici = kalici;
  D().adim = 0;
  D().verilen = 0;
}

// verilen is kept, so a test can still ask how many errors were returned after ending the plan.
void temizle() {
  std::lock_guard<std::mutex> k(D().m);
  D().plan = Plan::yok;
  D().adim = 0;
  D().kesildi = false;
}

bool kesildi() {
  std::lock_guard<std::mutex> k(D().m);
  return D().kesildi;
}

int64_t verilen_hata() {
  std::lock_guard<std::mutex> k(D().m);
  return D().verilen;
}

int64_t adim() {
  std::lock_guard<std::mutex> k(D().m);
  return D().adim;
}

void kesintiyi_uygula() {
  std::lock_guard<std::mutex> k(D().m);
  for (auto& [yol, b] : D().bekleyen) {
    const std::filesystem::path dosya = std::filesystem::u8path(yol);
    {
      // Opening with in and out does not create a file, so one that no longer exists is skipped.
      // The block closes the stream before the file is resized.
      std::fstream f(dosya, std::ios::in | std::ios::out | std::ios::binary);
      if (!f) continue;
      // Newest first, since the same place may be saved twice: if "aa" became "bb" and then "cc",
      // writing back "bb" and then "aa" ends at the oldest contents.
      for (auto it = b.geri.rbegin(); it != b.geri.rend(); ++it) {
        f.seekp(it->ofs);
        f.write(it->eski.data(), std::streamsize(it->eski.size()));
        if (!f) throw std::runtime_error("geri yazılamadı: " + yol);
      }
      f.flush();
      if (!f) throw std::runtime_error("geri yazılamadı: " + yol);
    }
    std::error_code ec;
    // Drops whatever was appended since the last sync.
    std::filesystem::resize_file(dosya, uintmax_t(b.boy0), ec);
    if (ec) throw std::runtime_error("kısaltılamadı: " + yol);
    const std::string shm = yol + "-shm";
    std::filesystem::remove(shm, ec);
    // The index belongs to the database's name: "a.db-wal" leads to "a.db-shm". It may describe
    // WAL frames that were just undone, and SQLite rebuilds it from the WAL.
    if (yol.size() > 4 && yol.compare(yol.size() - 4, 4, "-wal") == 0)
      std::filesystem::remove(yol.substr(0, yol.size() - 4) + "-shm", ec);
  }
  D().bekleyen.clear();
  D().plan = Plan::yok;
  D().adim = 0;
  D().kesildi = false;
}

}  // namespace HataVfs
