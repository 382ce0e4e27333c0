// The connection a request is served with: a kept one must be
// indistinguishable from a fresh one, and a GET reads one snapshot.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "istek/ayarlar.h"
#include "ortak/sunucu.h"
#include "storage/hata.h"
#include "storage/veritabani.h"

namespace {

// What a handler could tell about its connection, outside the snapshot
// the pipeline opens for a GET.
Json _gorunum(Baglanti& con) {
  int fk = -1;
  sqlite3_db_config(con.ham(), SQLITE_DBCONFIG_ENABLE_FKEY, -1, &fk);
  Json j = con.calistir("SELECT trlow('IŞIK İZ') AS t, "
                        "(SELECT count(*) FROM meta WHERE anahtar LIKE 'yarim%') AS yarim, "
                        "(SELECT group_concat(name) FROM (SELECT name FROM pragma_table_list "
                        "WHERE schema='main' ORDER BY name)) AS tablolar")
               .satir()
               .value();
  j["fk"] = fk;
  j["gunluk"] = con.calistir("PRAGMA journal_mode").satir().value()["journal_mode"];
  return j;
}

Yanit r_gorunum(Baglam& c) {
  Json j = _gorunum(c.con);
  j["islem"] = c.con.islem_acik();
  return j;
}
Yanit r_yaz_hata(Baglam& c) {
  meta_yaz(c.con, "yarim_hata", "1");
  throw Hata("olmadı");
}
Yanit r_yaz_patla(Baglam& c) {
  meta_yaz(c.con, "yarim_patla", "1");
  throw std::runtime_error("patladı");
}
Yanit r_kisit(Baglam& c) {
  meta_yaz(c.con, "yarim_kisit", "1");
  c.con.calistir("INSERT INTO meta(anahtar, deger) VALUES ('surum', 'iki')");
  return Json(nullptr);
}
Yanit r_yarim_birak(Baglam& c) {
  // Commits, then leaves a second transaction for the pipeline.
  c.con.commit();
  c.con.calistir("SAVEPOINT s");
  meta_yaz(c.con, "yarim_savepoint", "1");
  throw Hata("yarım");
}
Yanit r_ek_tablo(Baglam& c) { return c.con.calistir("SELECT count(*) AS n FROM ek_tablo").satir().value(); }

// A GET that reads twice, with a pause between the two reads that the
// test fills with a committed write of another connection.
std::promise<void>* _ilk_okundu;
std::shared_future<void>* _yazildi;
Yanit r_iki_okuma(Baglam& c) {
  const std::string once = meta_al(c.con, "sayac");
  _ilk_okundu->set_value();
  _yazildi->wait_for(std::chrono::seconds(10));
  return Json{{"once", once}, {"sonra", meta_al(c.con, "sayac")},
              {"satir", c.con.calistir("SELECT count(*) AS n FROM firma").satir().value()["n"]}};
}

std::vector<Rota> _rotalar() {
  return {test_rota("GET", "/api/t/gorunum", Yetki::acik, r_gorunum),
          test_rota("POST", "/api/t/gorunum", Yetki::acik, r_gorunum),
          test_rota("POST", "/api/t/yaz-hata", Yetki::acik, r_yaz_hata),
          test_rota("POST", "/api/t/yaz-patla", Yetki::acik, r_yaz_patla),
          test_rota("POST", "/api/t/kisit", Yetki::acik, r_kisit),
          test_rota("POST", "/api/t/yarim", Yetki::acik, r_yarim_birak),
          test_rota("GET", "/api/t/ek", Yetki::acik, r_ek_tablo),
          test_rota("GET", "/api/t/iki", Yetki::acik, r_iki_okuma)};
}

class IstekBaglantisi : public ::testing::Test {
 protected:
  Json taze() {
    Baglanti c = s.baglan();
    return _gorunum(c);
  }
  TestSunucu s{{}, _rotalar()};
};

// Every way a request can fail leaves nothing for the next one, which is
// served with the same kept connection.
TEST_F(IstekBaglantisi, BasarisizIstektenSonraTaze) {
  Json beklenen = taze();
  ASSERT_EQ(beklenen["fk"], 1);
  struct Durum {
    const char* yol;
    int kod;
  };
  for (const Durum& d : {Durum{"/api/t/yaz-hata", 400}, Durum{"/api/t/yaz-patla", 500},
                         Durum{"/api/t/kisit", 400}, Durum{"/api/t/yarim", 400}}) {
    SCOPED_TRACE(d.yol);
    EXPECT_EQ(s.post(d.yol).durum, d.kod);
    for (const char* metod : {"GET", "POST"}) {
      Cevap c = metod == std::string("GET") ? s.get("/api/t/gorunum") : s.post("/api/t/gorunum");
      ASSERT_EQ(c.durum, 200) << c.govde;
      Json j = c.json();
      // A GET reads inside its snapshot; a POST has written nothing yet.
      EXPECT_EQ(j["islem"], metod == std::string("GET"));
      j.erase("islem");
      EXPECT_EQ(j, beklenen) << metod;
    }
  }
  EXPECT_GE(s.db().havuz.bosta(), 1u);
}

// A table made by another connection (as a restore does) is there for the
// very next request on a kept connection.
TEST_F(IstekBaglantisi, BaskaBaglantininSemaDegisikligi) {
  ASSERT_EQ(s.get("/api/t/gorunum").durum, 200);
  EXPECT_EQ(s.get("/api/t/ek").durum, 500);  // no such table yet
  {
    Baglanti d = s.baglan();
    d.betik("CREATE TABLE ek_tablo(a INTEGER); INSERT INTO ek_tablo VALUES (1), (2)");
  }
  Cevap c = s.get("/api/t/ek");
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json()["n"], 2);
  Cevap g = s.get("/api/t/gorunum");
  Json j = g.json();
  j.erase("islem");
  EXPECT_EQ(j, taze());
}

// 32 clients at once, failing and reading in turn: each read sees exactly
// what a fresh connection sees.
TEST_F(IstekBaglantisi, OtuzIkiIstemci) {
  Json beklenen = taze();
  std::atomic<int> farkli{0}, yanlis_kod{0};
  std::vector<std::thread> is;
  for (int t = 0; t < 32; ++t)
    is.emplace_back([&, t] {
      Istemci i(s.port());
      const Basliklar yaz = {{YAZMA_BASLIGI, YAZMA_DEGERI}};
      for (int k = 0; k < 15; ++k) {
        const char* kotu[] = {"/api/t/yaz-hata", "/api/t/yaz-patla", "/api/t/kisit", "/api/t/yarim"};
        if (i.istek("POST", kotu[(t + k) % 4], "", yaz).durum < 400) ++yanlis_kod;
        Cevap c = i.istek("GET", "/api/t/gorunum");
        if (c.durum != 200) {
          ++yanlis_kod;
          continue;
        }
        Json j = c.json();
        j.erase("islem");
        if (j != beklenen) ++farkli;
      }
    });
  for (auto& t : is) t.join();
  EXPECT_EQ(yanlis_kod.load(), 0);
  EXPECT_EQ(farkli.load(), 0);
  EXPECT_LE(s.db().havuz.bosta(), 16u);
}

// A write committed between two reads of one GET does not reach the
// second read: the answer is never half old, half new.
TEST_F(IstekBaglantisi, GetTekAnlikGoruntuOkur) {
  {
    Baglanti d = s.baglan();
    meta_yaz(d, "sayac", "1");
    d.commit();
  }
  std::promise<void> okundu, yazildi;
  std::shared_future<void> yazildi_f = yazildi.get_future().share();
  _ilk_okundu = &okundu;
  _yazildi = &yazildi_f;
  auto cevap = std::async(std::launch::async, [&] { return s.get("/api/t/iki"); });
  ASSERT_EQ(okundu.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  {
    Baglanti d = s.baglan();  // a writer beside the reader, as a PUT would be
    meta_yaz(d, "sayac", "2");
    d.calistir("INSERT INTO firma(unvan) VALUES ('Yeni')");
    d.commit();
  }
  yazildi.set_value();
  Cevap c = cevap.get();
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), (Json{{"once", "1"}, {"sonra", "1"}, {"satir", 0}}));
  // The next GET sees the write.
  std::promise<void> okundu2, yazildi2;
  std::shared_future<void> f2 = yazildi2.get_future().share();
  _ilk_okundu = &okundu2;
  _yazildi = &f2;
  yazildi2.set_value();
  EXPECT_EQ(s.get("/api/t/iki").json(), (Json{{"once", "2"}, {"sonra", "2"}, {"satir", 1}}));
}

}  // namespace
