// Parts of one long read on connections sharing one snapshot.
#include "storage/paralel.h"

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "storage/baglanti.h"

namespace {

std::atomic<uint64_t> yan_yana{0};
std::atomic<ParcaBaslatici> baslatici{nullptr};

int _sirayla(sqlite3* db, int parca, const std::function<int(int, sqlite3*)>& is, std::string& hata) {
  for (int i = 0; i < parca; ++i)
    if (const int rc = is(i, db); rc != SQLITE_OK) {
      if (hata.empty()) hata = sqlite3_errmsg(db);
      return rc;
    }
  return SQLITE_OK;
}

#ifdef PV_SQLITE_ANLIK

// A helper connection: read-only, inside a transaction opened on the
// snapshot; ended and closed on every way out.
struct Yardimci {
  sqlite3* db = nullptr;
  bool islem = false;
  ~Yardimci() {
    if (islem) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
  }
};

// A connection to `dosya` that reads exactly `anlik`, or none.
std::unique_ptr<Yardimci> _ac(const char* dosya, sqlite3_snapshot* anlik) {
  auto y = std::make_unique<Yardimci>();
  // The path SQLite resolved for the first connection: a full path, never
  // a URI.
  if (sqlite3_open_v2(dosya, &y->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    return nullptr;
  sqlite3_busy_timeout(y->db, 5000);
  // No memory mapping (storage/eslem.h) for a connection of one read:
  // mapping the file, taking the faults of its pages and unmapping it again
  // costs more than reading those pages once.
  // A first read lets the connection know the file is in write-ahead-log
  // mode, without which no snapshot opens.
  if (sqlite3_exec(y->db, "PRAGMA application_id", nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
  if (sqlite3_exec(y->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
  y->islem = true;
  if (sqlite3_snapshot_open(y->db, "main", anlik) != SQLITE_OK) return nullptr;
  return y;
}

#endif

}  // namespace

int paralel_oku(sqlite3* db, int parca, const std::function<int(int, sqlite3*)>& is, std::string& hata) {
  hata.clear();
#ifdef PV_SQLITE_ANLIK
  const char* dosya = sqlite3_db_filename(db, "main");
  if (parca < 2 || sqlite3_get_autocommit(db) || sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE || !dosya ||
      !*dosya)
    return _sirayla(db, parca, is, hata);
  sqlite3_snapshot* anlik = nullptr;
  if (sqlite3_snapshot_get(db, "main", &anlik) != SQLITE_OK) return _sirayla(db, parca, is, hata);
  std::unique_ptr<sqlite3_snapshot, void (*)(sqlite3_snapshot*)> anlik_sahibi(anlik, sqlite3_snapshot_free);
  std::vector<std::unique_ptr<Yardimci>> yardimcilar;
  for (int i = 1; i < parca; ++i) {
    auto y = _ac(dosya, anlik);
    if (!y) return _sirayla(db, parca, is, hata);
    yardimcilar.push_back(std::move(y));
  }
  std::vector<int> kodlar(static_cast<size_t>(parca), SQLITE_OK);
  std::vector<std::string> mesajlar(static_cast<size_t>(parca));
  std::vector<std::exception_ptr> istisnalar(static_cast<size_t>(parca));
  auto kos = [&](int i, sqlite3* baglanti) {
    try {
      kodlar[size_t(i)] = is(i, baglanti);
      if (kodlar[size_t(i)] != SQLITE_OK) mesajlar[size_t(i)] = sqlite3_errmsg(baglanti);
    } catch (...) {
      istisnalar[size_t(i)] = std::current_exception();
    }
  };
  std::vector<std::thread> isciler;
  int baslayan = 1;
  try {
    // Room for every thread first: once one runs, nothing but its own
    // start may fail, and the threads already started are kept to join.
    isciler.reserve(size_t(parca - 1));
    const ParcaBaslatici b = baslatici.load();
    for (; baslayan < parca; ++baslayan) {
      std::function<void()> parca_isi = [&kos, i = baslayan, y = yardimcilar[size_t(baslayan - 1)]->db] { kos(i, y); };
      std::thread t = b ? b(std::move(parca_isi)) : std::thread(std::move(parca_isi));
      if (!t.joinable()) break;
      isciler.push_back(std::move(t));
    }
  } catch (...) {
    // No further thread to be had, or no memory to start one: the parts
    // not started run here.
  }
  for (int i = baslayan; i < parca; ++i) kos(i, yardimcilar[size_t(i - 1)]->db);
  kos(0, db);
  for (std::thread& t : isciler) t.join();
  ++yan_yana;
  for (int i = 0; i < parca; ++i) {
    if (istisnalar[size_t(i)]) std::rethrow_exception(istisnalar[size_t(i)]);
    if (kodlar[size_t(i)] != SQLITE_OK) {
      hata = mesajlar[size_t(i)];
      return kodlar[size_t(i)];
    }
  }
  return SQLITE_OK;
#else
  return _sirayla(db, parca, is, hata);
#endif
}

std::vector<std::pair<int64_t, int64_t>> sinirli_parcalar(const std::vector<int64_t>& ilkler) {
  std::vector<std::pair<int64_t, int64_t>> v;
  int64_t onceki = INT64_MIN;
  for (int i = 1; i < PARALEL_PARCA; ++i) {
    const int64_t sinir = size_t(i) <= ilkler.size() ? ilkler[size_t(i - 1)] : onceki;
    if (sinir <= onceki) {
      v.emplace_back(1, 0);
      continue;
    }
    v.emplace_back(onceki, sinir - 1);
    onceki = sinir;
  }
  v.emplace_back(onceki, INT64_MAX);
  return v;
}

std::vector<std::pair<int64_t, int64_t>> esit_parcalar(int64_t alt, int64_t ust) {
  if (ust < alt) ust = alt;
  const __int128 genislik = __int128(ust) - alt + 1;
  std::vector<int64_t> ilkler;
  for (int i = 1; i < PARALEL_PARCA; ++i) ilkler.push_back(int64_t(alt + genislik * i / PARALEL_PARCA));
  return sinirli_parcalar(ilkler);
}

std::optional<std::pair<int64_t, int64_t>> kimlik_araligi(sqlite3* db, const std::string& tablo) {
  // One aggregate per statement: two in one would read the whole table.
  const std::string sql =
      "SELECT (SELECT min(rowid) FROM " + tablo + "), (SELECT max(rowid) FROM " + tablo + ")";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> sahip(st, sqlite3_finalize);
  rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  if (sqlite3_column_type(st, 0) == SQLITE_NULL) return std::nullopt;
  return std::pair(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
}

void parca_baslatici_koy(ParcaBaslatici b) { baslatici.store(b); }

uint64_t paralel_okumalar() { return yan_yana.load(); }
