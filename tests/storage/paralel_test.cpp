// Parts of one read on several connections: every part sees exactly the
// books the caller's transaction sees, even after another connection has
// committed; where that cannot be had, every part runs on the caller's
// connection and sees what it sees, its own uncommitted writes included.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "ortak/gecici.h"
#include "storage/akis.h"
#include "storage/paralel.h"

namespace {

struct Parca {
  sqlite3* baglanti = nullptr;
  std::thread::id is_parcacigi;
  int64_t satir = -1;
};

int64_t say(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM not_tablo", -1, &st, nullptr) != SQLITE_OK) return -1;
  const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

void calistir(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

std::vector<Parca> oku(sqlite3* db) {
  std::vector<Parca> p(PARALEL_PARCA);
  std::string hata;
  const int rc = paralel_oku(db, PARALEL_PARCA, [&](int i, sqlite3* b) {
    p[size_t(i)] = {b, std::this_thread::get_id(), say(b)};
    return SQLITE_OK;
  }, hata);
  EXPECT_EQ(rc, SQLITE_OK) << hata;
  return p;
}

class ParalelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calistir(con.ham(), "CREATE TABLE not_tablo(id INTEGER PRIMARY KEY, metin TEXT)");
    calistir(con.ham(), "INSERT INTO not_tablo(metin) SELECT 'a' FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL "
                        "SELECT x+1 FROM s WHERE x<100) SELECT x FROM s)");
  }
  GeciciVeritabani v;
  Baglanti con = v.db().baglan();
  Baglanti baska = v.db().baglan();
};

}  // namespace

#ifdef PV_SQLITE_ANLIK
// A reading transaction's parts run side by side on connections of their
// own, each on the snapshot the transaction began on: rows committed by
// another connection meanwhile are in none of them.
TEST_F(ParalelTest, YanYanaParcalarAyniAnlikGoruntuyuOkur) {
  calistir(con.ham(), "BEGIN");
  ASSERT_EQ(say(con.ham()), 100);
  calistir(baska.ham(), "INSERT INTO not_tablo(metin) VALUES ('b'), ('c')");
  ASSERT_EQ(say(baska.ham()), 102);
  const uint64_t once = paralel_okumalar();
  const auto p = oku(con.ham());
  EXPECT_EQ(paralel_okumalar(), once + 1);
  std::set<sqlite3*> baglantilar;
  std::set<std::thread::id> parcaciklar;
  for (const Parca& x : p) {
    EXPECT_EQ(x.satir, 100);
    baglantilar.insert(x.baglanti);
    parcaciklar.insert(x.is_parcacigi);
  }
  EXPECT_EQ(p[0].baglanti, con.ham());
  EXPECT_EQ(p[0].is_parcacigi, std::this_thread::get_id());
  EXPECT_EQ(baglantilar.size(), size_t(PARALEL_PARCA));
  EXPECT_EQ(parcaciklar.size(), size_t(PARALEL_PARCA));
  calistir(con.ham(), "COMMIT");
  EXPECT_EQ(say(con.ham()), 102);
}
#endif

#ifdef PV_SQLITE_ANLIK
namespace {

// What the test starter does: starts this many threads, then fails the
// next start the way `basarisiz` says.
int baslatilacak = 0;
int basarisiz = 0;
std::thread deneme_baslatici(std::function<void()> is) {
  if (baslatilacak-- > 0) return std::thread(std::move(is));
  switch (basarisiz) {
    case 0: throw std::bad_alloc();
    case 1: throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    case 2: throw std::runtime_error("başlatılamadı");
    default: return std::thread();  // answers no running thread
  }
}

}  // namespace

// A part whose thread cannot be started, whatever the start throws, runs
// in the calling thread on its own connection on the snapshot; the parts
// started before it run side by side as usual, and the answer is the same.
TEST_F(ParalelTest, BaslatilamayanParcaCagiranIsParcacigindaCalisir) {
  struct Koy {
    Koy() { parca_baslatici_koy(deneme_baslatici); }
    ~Koy() { parca_baslatici_koy(nullptr); }
  } koy;
  calistir(con.ham(), "BEGIN");
  ASSERT_EQ(say(con.ham()), 100);
  calistir(baska.ham(), "INSERT INTO not_tablo(metin) VALUES ('b'), ('c')");
  const char* const HATALAR[] = {"bellek yok", "iş parçacığı yok", "başka bir hata", "başlamamış iş parçacığı"};
  for (int h = 0; h < 4; ++h)
    for (int baslayan = 0; baslayan < PARALEL_PARCA - 1; ++baslayan) {
      SCOPED_TRACE(std::string(HATALAR[h]) + ", önce başlayan " + std::to_string(baslayan));
      basarisiz = h;
      baslatilacak = baslayan;
      const uint64_t once = paralel_okumalar();
      const auto p = oku(con.ham());
      EXPECT_EQ(paralel_okumalar(), once + 1);
      std::set<sqlite3*> baglantilar;
      std::set<std::thread::id> parcaciklar;
      for (int i = 0; i < PARALEL_PARCA; ++i) {
        const Parca& x = p[size_t(i)];
        EXPECT_EQ(x.satir, 100) << i;
        baglantilar.insert(x.baglanti);
        // Parts 1..baslayan on threads of their own, the rest here.
        if (i >= 1 && i <= baslayan)
          EXPECT_NE(x.is_parcacigi, std::this_thread::get_id()) << i;
        else
          EXPECT_EQ(x.is_parcacigi, std::this_thread::get_id()) << i;
        parcaciklar.insert(x.is_parcacigi);
      }
      EXPECT_EQ(p[0].baglanti, con.ham());
      EXPECT_EQ(baglantilar.size(), size_t(PARALEL_PARCA));
      EXPECT_EQ(parcaciklar.size(), size_t(baslayan + 1));
    }
  calistir(con.ham(), "COMMIT");
}
#endif

// Outside a reading transaction, or inside one that has written, every
// part runs on the caller's connection in turn and sees what it sees.
TEST_F(ParalelTest, YanYanaOlmayincaHepsiCagiraninBaglantisinda) {
  struct Durum {
    const char* ad;
    const char* once;  // run on the caller's connection first
    int64_t beklenen;
  };
  const std::vector<Durum> DURUMLAR = {
      {"işlem dışında", nullptr, 100},
      {"yazmış bir işlemde", "BEGIN; INSERT INTO not_tablo(metin) VALUES ('y');", 101},
  };
  for (const Durum& d : DURUMLAR) {
    SCOPED_TRACE(d.ad);
    if (d.once) calistir(con.ham(), d.once);
    const uint64_t once = paralel_okumalar();
    const auto p = oku(con.ham());
    EXPECT_EQ(paralel_okumalar(), once);
    for (const Parca& x : p) {
      EXPECT_EQ(x.baglanti, con.ham());
      EXPECT_EQ(x.is_parcacigi, std::this_thread::get_id());
      EXPECT_EQ(x.satir, d.beklenen);
    }
    if (!sqlite3_get_autocommit(con.ham())) calistir(con.ham(), "ROLLBACK");
  }
}

// The first failing part's code and message come back, and an exception
// thrown in a part comes out of the call once every part has ended.
TEST_F(ParalelTest, ParcaHatasiGeriDoner) {
  for (const bool islem : {false, true}) {
    SCOPED_TRACE(islem ? "okuma işleminde" : "işlem dışında");
    if (islem) {
      calistir(baska.ham(), "INSERT INTO not_tablo(metin) VALUES ('d')");  // a frame in the log
      calistir(con.ham(), "BEGIN");
      ASSERT_EQ(say(con.ham()), 101);
    }
    std::string hata;
    std::mutex kilit;
    int biten = 0;
    const int rc = paralel_oku(con.ham(), PARALEL_PARCA, [&](int i, sqlite3* b) {
      {
        std::lock_guard<std::mutex> k(kilit);
        ++biten;
      }
      if (i != 2) return SQLITE_OK;
      return sqlite3_exec(b, "SELECT yok_boyle FROM not_tablo", nullptr, nullptr, nullptr);
    }, hata);
    // Side by side every part runs; in turn the parts stop at the first
    // that fails.
#ifdef PV_SQLITE_ANLIK
    const bool yan_yana = islem;
#else
    const bool yan_yana = false;
#endif
    EXPECT_EQ(rc, SQLITE_ERROR);
    EXPECT_NE(hata.find("yok_boyle"), std::string::npos) << hata;
    EXPECT_EQ(biten, yan_yana ? PARALEL_PARCA : 3);

    biten = 0;
    EXPECT_THROW(paralel_oku(con.ham(), PARALEL_PARCA, [&](int i, sqlite3*) -> int {
      {
        std::lock_guard<std::mutex> k(kilit);
        ++biten;
      }
      if (i == 1) throw std::runtime_error("parça bozuldu");
      return SQLITE_OK;
    }, hata), std::runtime_error);
    EXPECT_EQ(biten, yan_yana ? PARALEL_PARCA : 2);
    if (islem) calistir(con.ham(), "COMMIT");
  }
}

// A write-ahead log that no transaction has written to since it was made
// (the file just opened after an orderly end) gives no snapshot: the parts
// run in turn on the caller's connection.
TEST(Paralel, YeniGunlukteSirayla) {
  GeciciVeritabani v;
  {
    Baglanti a = v.db().baglan();
    calistir(a.ham(), "CREATE TABLE not_tablo(id INTEGER PRIMARY KEY, metin TEXT); INSERT INTO not_tablo(metin) "
                      "VALUES ('a'), ('b')");
  }
  Baglanti con = v.db().baglan();
  calistir(con.ham(), "BEGIN");
  ASSERT_EQ(say(con.ham()), 2);
  const uint64_t once = paralel_okumalar();
  for (const Parca& x : oku(con.ham())) {
    EXPECT_EQ(x.baglanti, con.ham());
    EXPECT_EQ(x.satir, 2);
  }
  EXPECT_EQ(paralel_okumalar(), once);
  calistir(con.ham(), "COMMIT");
}

// The documents and lines cut into parts come, part after part, exactly as
// one stream over the company's documents would give them: every document once (with or without lines),
// each with its own lines, in id order; read in turn outside a
// transaction and side by side inside one.
TEST(Paralel, ParcaliBelgeAkisiTekAkislaAyni) {
  GeciciVeritabani v;
  Baglanti con = v.db().baglan();
  const int64_t fid = con.calistir("INSERT INTO firma(unvan) VALUES('F')").son_id();
  const int64_t baska = con.calistir("INSERT INTO firma(unvan) VALUES('G')").son_id();
  for (int i = 0; i < 60; ++i) {
    const int64_t bid = con.calistir("INSERT INTO belge(firma_id, tur, yon, no, tarih) VALUES(?, 'fatura', 'satis', ?, "
                                     "'2026-01-01')",
                                     Json::array({i % 7 == 3 ? baska : fid, "N" + std::to_string(i)}))
                            .son_id();
    for (int s = 0; s < i % 5; ++s)
      con.calistir("INSERT INTO belge_satir(belge_id, miktar, tutar) VALUES(?, ?, ?)",
                   Json::array({bid, s + 1, i * 10 + s}));
  }
  con.commit();
  const Json p = {{"fid", fid}};
  // What one stream gives: every document of the company in id order, then
  // its lines (whose amounts grow with their order, as the index has them).
  std::vector<std::string> tek;
  int64_t son = -1;
  akis(con,
       "SELECT b.id, b.no, s.tutar FROM belge b LEFT JOIN belge_satir s ON s.belge_id=b.id WHERE b.firma_id=:fid "
       "ORDER BY b.id, s.rowid",
       p, [&](const AkisSatiri& r) {
         if (r.tam(0) != son) tek.push_back("b" + std::to_string(r.tam(0)) + std::string(r.metin(1)));
         son = r.tam(0);
         if (!r.bos(2)) tek.push_back("s" + std::to_string(r.tam(0)) + ":" + std::to_string(r.tam(2)));
       });
  ASSERT_GT(tek.size(), 100u);

  for (const bool islem : {false, true})
  for (const std::string aralik : {"", "b.firma_id=:fid"}) {
    SCOPED_TRACE(std::string(islem ? "okuma işleminde" : "işlem dışında") + " [" + aralik + "]");
    if (islem) {
      con.calistir("INSERT OR REPLACE INTO meta(anahtar, deger) VALUES('deneme', '1')");  // a frame in the log
      con.commit();
      calistir(con.ham(), "BEGIN");
    }
    const uint64_t once = paralel_okumalar();
    std::vector<std::vector<std::string>> parcalar(PARALEL_PARCA);
    parcali_belge_satir_akisi(
        con, "b.id, b.no", "b.firma_id=:fid", aralik, p, "s.tutar",
        [&](int i, const AkisSatiri& b, const AkisSatiri& s) {
          parcalar[size_t(i)].push_back("s" + std::to_string(b.tam(0)) + ":" + std::to_string(s.tam(1)));
        },
        [&](int i, const AkisSatiri& b) {
          parcalar[size_t(i)].push_back("b" + std::to_string(b.tam(0)) + std::string(b.metin(1)));
        });
    std::vector<std::string> hepsi;
    int dolu = 0;
    for (const auto& x : parcalar) {
      dolu += !x.empty();
      hepsi.insert(hepsi.end(), x.begin(), x.end());
    }
    EXPECT_EQ(hepsi, tek);
    EXPECT_GE(dolu, 3);
#ifdef PV_SQLITE_ANLIK
    EXPECT_EQ(paralel_okumalar(), once + (islem ? 1 : 0));
#else
    EXPECT_EQ(paralel_okumalar(), once);
#endif
    if (islem) calistir(con.ham(), "COMMIT");
  }
}
