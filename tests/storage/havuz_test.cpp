// The set of reusable connections: what a borrower gets must be
// indistinguishable from a connection fresh from baglan().
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "ortak/gecici.h"
#include "storage/havuz.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

// What a request could tell about its connection.
Json gorunum(Baglanti& con) {
  int fk = -1;
  sqlite3_db_config(con.ham(), SQLITE_DBCONFIG_ENABLE_FKEY, -1, &fk);
  Json j = con.calistir("SELECT trlow('IŞIK İZ') AS t, (SELECT count(*) FROM meta) AS meta, "
                        "(SELECT group_concat(name) FROM pragma_table_list WHERE schema='main') AS tablolar")
               .satir()
               .value();
  j["fk"] = fk;
  j["islem"] = con.islem_acik();
  bool calisan = false;
  for (sqlite3_stmt* st = sqlite3_next_stmt(con.ham(), nullptr); st; st = sqlite3_next_stmt(con.ham(), st))
    calisan = calisan || sqlite3_stmt_busy(st);
  j["deyim"] = calisan;
  j["gunluk"] = con.calistir("PRAGMA journal_mode").satir().value()["journal_mode"];
  return j;
}

class HavuzTest : public ::testing::Test {
 protected:
  Json taze() {
    Baglanti c = v.baglan();
    return gorunum(c);
  }
  GeciciVeritabani v;
  std::atomic<int> yapilan{0};  // connections the set has made (from any borrowing thread)
  BaglantiHavuzu h{[this] {
                     ++yapilan;
                     return v.baglan();
                   },
                   16, v->yol};
};

// Whatever the last borrower left, the next one sees what a fresh
// connection sees; a connection that cannot be made clean is not kept.
TEST_F(HavuzTest, GeriVerilenTazeGibiDir) {
  struct Durum {
    const char* ad;
    void (*birak)(Baglanti&);
    bool saklanir;  // the same connection is handed out again
  };
  const Durum durumlar[] = {
      {"temiz", [](Baglanti&) {}, true},
      {"açık yazma", [](Baglanti& c) { meta_yaz(c, "yarim", "1"); }, true},
      {"açık okuma", [](Baglanti& c) {
         c.calistir("BEGIN");
         c.calistir("SELECT * FROM meta");
       }, true},
      {"kayıt noktası", [](Baglanti& c) {
         c.calistir("SAVEPOINT a");
         meta_yaz(c, "yarim", "2");
       }, true},
      {"yabancı anahtarlar kapalı", [](Baglanti& c) { c.calistir("PRAGMA foreign_keys=OFF"); }, false},
  };
  const Json beklenen = taze();
  ASSERT_EQ(beklenen["fk"], 1);
  ASSERT_EQ(beklenen["t"], "ışık iz");
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    { OduncBaglanti c = h.al(); d.birak(*c); }
    const int once = yapilan;
    OduncBaglanti c = h.al();
    EXPECT_EQ(yapilan == once, d.saklanir);
    EXPECT_EQ(gorunum(*c), beklenen);
    EXPECT_EQ(meta_al(*c, "yarim"), "");
  }
}

// Another connection changes the schema (as a restore does): a kept
// connection reads the new one at once.
TEST_F(HavuzTest, SemaDegisikliginiGorur) {
  {
    OduncBaglanti c = h.al();
    c->calistir("SELECT count(*) FROM cari").satir();
  }
  const int once = yapilan;
  {
    Baglanti d = v.baglan();
    d.betik("CREATE TABLE yeni_tablo(a INTEGER); INSERT INTO yeni_tablo VALUES (7);"
            "ALTER TABLE meta ADD COLUMN ek TEXT DEFAULT 'x'; DROP VIEW IF EXISTS v_bos;");
  }
  OduncBaglanti c = h.al();
  ASSERT_EQ(yapilan, once);
  EXPECT_EQ(c->calistir("SELECT a FROM yeni_tablo").satir().value()["a"], 7);
  EXPECT_EQ(c->calistir("SELECT ek FROM meta LIMIT 1").satir().value()["ek"], "x");
  EXPECT_EQ(gorunum(*c), taze());
}

// A restore copies a backup over the live database in place: a kept
// connection reads the restored rows and schema at once.
TEST_F(HavuzTest, YerindeGeriYuklemeyiGorur) {
  {
    OduncBaglanti c = h.al();
    meta_yaz(*c, "hangi", "canli");
    c->commit();
  }
  ASSERT_EQ(h.bosta(), 1u);
  const std::string kopya = v.klasor().dosya("kopya.db");
  v->yedekle(kopya);
  {
    Baglanti k = Baglanti::ac(kopya, 1000);
    meta_yaz(k, "hangi", "yedek");
    k.commit();
    k.betik("CREATE TABLE yedekteki(a INTEGER)");
  }
  {
    Baglanti kaynak = Baglanti::ac(kopya, 1000);
    Baglanti hedef = v.baglan();
    sqlite3_backup* b = sqlite3_backup_init(hedef.ham(), "main", kaynak.ham(), "main");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
    sqlite3_backup_finish(b);
  }
  const int once = yapilan;
  OduncBaglanti c = h.al();
  EXPECT_EQ(yapilan, once);  // the kept one
  EXPECT_EQ(meta_al(*c, "hangi"), "yedek");
  EXPECT_EQ(c->calistir("SELECT count(*) AS n FROM yedekteki").satir().value()["n"], 0);
  EXPECT_EQ(gorunum(*c), taze());
}

TEST_F(HavuzTest, SinirliVeBosaltilir) {
  {
    std::vector<OduncBaglanti> hepsi;
    for (int i = 0; i < 20; ++i) hepsi.push_back(h.al());
    std::vector<sqlite3*> farkli;
    for (auto& c : hepsi) farkli.push_back(c->ham());
    std::sort(farkli.begin(), farkli.end());
    EXPECT_EQ(std::unique(farkli.begin(), farkli.end()), farkli.end());  // never one to two
  }
  EXPECT_EQ(h.bosta(), 16u);
  OduncBaglanti odunc = h.al();
  h.bosalt();
  EXPECT_EQ(h.bosta(), 0u);
  { OduncBaglanti gecici = std::move(odunc); }  // borrowed before: closed on return
  EXPECT_EQ(h.bosta(), 0u);
  { OduncBaglanti c = h.al(); }
  EXPECT_EQ(h.bosta(), 1u);
}

// 32 threads borrow at once, each writing and failing in turn: each sees a
// clean connection of its own and only committed rows.
TEST_F(HavuzTest, OtuzIkiIsParcacigi) {
  {
    Baglanti d = v.baglan();
    d.betik("CREATE TABLE deneme(id INTEGER PRIMARY KEY, tamam INTEGER NOT NULL)");
  }
  const Json beklenen = taze();
  std::atomic<int> hatali{0}, yazilan{0};
  std::vector<std::thread> is;
  for (int t = 0; t < 32; ++t)
    is.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        OduncBaglanti c = h.al();
        Json g = gorunum(*c);
        g.erase("tablolar");  // the test's own table comes and stays
        Json b = beklenen;
        b.erase("tablolar");
        if (g != b) ++hatali;
        if (c->calistir("SELECT count(*) AS n FROM deneme WHERE tamam=0").satir().value()["n"] != 0) ++hatali;
        c->calistir("INSERT INTO deneme(tamam) VALUES (?)", Json::array({(t + k) % 3 != 0 ? 1 : 0}));
        if ((t + k) % 3 != 0) {
          c->commit();
          ++yazilan;
        }  // else: left open, the set rolls it back
      }
    });
  for (auto& i : is) i.join();
  EXPECT_EQ(hatali.load(), 0);
  Baglanti d = v.baglan();
  EXPECT_EQ(d.calistir("SELECT count(*) AS n FROM deneme").satir().value()["n"], yazilan.load());
  EXPECT_LE(h.bosta(), 16u);
}

}  // namespace

// The end of the program's use of the file: every kept connection closes,
// the last close folds the log into the file and removes it; a connection
// still borrowed after the wait has the log folded in and emptied first,
// so the data file alone holds every commit either way.
TEST(VeritabaniKapat, GunlukVeriDosyasinaKatilir) {
  namespace fs = std::filesystem;
  for (bool odunc_kalir : {false, true}) {
    SCOPED_TRACE(odunc_kalir ? "ödünç bağlantı kaldı" : "hepsi geri geldi");
    GeciciKlasor k;
    const std::string yol = k.dosya("veri/halvoren.db");
    Veritabani db(yol);
    std::optional<OduncBaglanti> kalan;
    {
      OduncBaglanti a = db.havuz.al();
      OduncBaglanti b = db.havuz.al();
      for (int i = 0; i < 200; ++i) meta_yaz(*a, "k" + std::to_string(i), std::string(500, 'x'));
      a->commit();
      EXPECT_EQ(tek(*b, "SELECT count(*) FROM meta WHERE anahtar LIKE 'k%'"), 200);
      if (odunc_kalir) kalan.emplace(std::move(b));
    }
    ASSERT_GT(fs::file_size(yol + "-wal"), 0u);
    EXPECT_EQ(db.havuz.odunc(), odunc_kalir ? 1u : 0u);
    db.kapat(std::chrono::milliseconds(odunc_kalir ? 50 : 1000));
    EXPECT_EQ(db.havuz.bosta(), 0u);
    if (odunc_kalir) {
      EXPECT_EQ(fs::file_size(yol + "-wal"), 0u);  // emptied, the open connection keeps it
    } else {
      EXPECT_FALSE(fs::exists(yol + "-wal"));
      EXPECT_FALSE(fs::exists(yol + "-shm"));
    }
    const fs::path kopya = k.yol() / "kopya.db";
    fs::copy_file(yol, kopya);
    Baglanti c = Baglanti::ac(kopya.string(), 1000);
    EXPECT_EQ(tek(c, "SELECT count(*) FROM meta WHERE anahtar LIKE 'k%'"), 200);
    // Kept no more after the end: a connection given back is closed.
    kalan.reset();
    { OduncBaglanti d = db.havuz.al(); }
    EXPECT_EQ(db.havuz.bosta(), 0u);
  }
}
