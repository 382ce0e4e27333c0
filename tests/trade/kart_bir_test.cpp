// kart_bir narrows the movement sums to one card: it must give exactly the
// card's row of the full statement, and read only that card's movements.
#include <gtest/gtest.h>

#include <random>

#include "kart_yardim.h"
#include "storage/hareket_toplam.h"
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// Random movements of every kind over a few cards of two companies.
void _karisik_hareketler(Baglanti& con, int64_t f1, int64_t f2, int kart = 6) {
  std::mt19937 r(7);
  auto sec = [&](int n) { return int64_t(std::uniform_int_distribution<int>(1, n)(r)); };
  for (int64_t f : {f1, f2}) {
    for (int i = 0; i < kart; ++i) {
      con.calistir("INSERT INTO cari(firma_id, kod, unvan) VALUES(?,?,?)", Json::array({f, "C" + std::to_string(i), "c"}));
      con.calistir("INSERT INTO stok(firma_id, kod, ad) VALUES(?,?,?)", Json::array({f, "S" + std::to_string(i), "s"}));
      con.calistir("INSERT INTO kasa(firma_id, kod, ad) VALUES(?,?,?)", Json::array({f, "K" + std::to_string(i), "k"}));
      con.calistir("INSERT INTO banka(firma_id, kod, ad) VALUES(?,?,?)", Json::array({f, "B" + std::to_string(i), "b"}));
      con.calistir("INSERT INTO grup(firma_id, tur, ad) VALUES(?,?,?)", Json::array({f, "cari", "g"}));
    }
  }
  con.calistir("UPDATE cari SET grup_id=(id % 5)+1");
  con.calistir("UPDATE stok SET grup_id=(id % 3)+2, min_stok=((id % 7)>0)*((id % 4)+1)*2");
  const char* turler[] = {"fatura", "irsaliye", "siparis", "teklif"};
  const char* yonler[] = {"satis", "alis", "satis_iade", "alis_iade"};
  const char* durumlar[] = {"acik", "kapali", "iptal"};
  const char* fin[] = {"tahsilat", "odeme", "gelir", "gider", "virman", "borc_dekont", "alacak_dekont", "acilis",
                       "cek_tahsil", "cek_odeme"};
  const char* hesap[] = {"kasa", "banka", "cek"};
  const char* sh[] = {"giris", "cikis", "fire", "devir", "sayim_fazla", "sayim_eksik", "bilinmeyen"};
  for (int i = 0; i < 400; ++i) {
    int64_t f = sec(2) == 1 ? f1 : f2;  // ids may even point into the other company
    int64_t b = con.calistir(
                       "INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, odenecek, durum, proforma, irsaliyeli) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?)",
                       Json::array({f, turler[sec(4) - 1], yonler[sec(4) - 1], "N" + std::to_string(i), "2026-01-01",
                                    sec(8) > 6 ? Json(nullptr) : Json(sec(2 * kart)), sec(100000) / 1000.0,
                                    durumlar[sec(3) - 1], sec(10) == 1 ? 1 : 0, sec(4) == 1 ? 1 : 0}))
                    .son_id();
    for (int k = sec(3); k > 0; --k)
      con.calistir("INSERT INTO belge_satir(belge_id, stok_id, miktar) VALUES(?,?,?)",
                   Json::array({b, sec(8) > 7 ? Json(nullptr) : Json(sec(2 * kart)), sec(10000) / 1000.0}));
    const char* ht = hesap[sec(3) - 1];
    con.calistir(
        "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar) "
        "VALUES(?,?,?,?,?,?,?,?,?)",
        Json::array({f, "2026-01-02", fin[sec(10) - 1], sec(3) == 1 ? Json(nullptr) : Json(sec(2 * kart)), ht,
                     std::string(ht) == "cek" ? Json(nullptr) : Json(sec(2 * kart)), hesap[sec(2) - 1],
                     sec(2) == 1 ? Json(nullptr) : Json(sec(2 * kart)), sec(100000) / 1000.0}));
    con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,?)",
                 Json::array({f, "2026-01-03", sec(2 * kart), sh[sec(7) - 1], sec(10000) / 1000.0}));
  }
  con.commit();
}

}  // namespace

TEST_F(KartTest, KartBirTumSorgununSatiriylaAyni) {
  TestOturum baska = s.oturum_olustur("yonetici");
  Baglanti con = s.baglan();
  _karisik_hareketler(con, fid, *baska.firma_id);
  int karsilastirilan = 0;
  for (int64_t f : {fid, *baska.firma_id}) {
    for (const char* tur : {"cari", "stok", "kasa", "banka", "grup"}) {
      auto cur = con.calistir(kart_sql(tur) + " WHERE t.firma_id=:fid", Json{{"fid", f}});
      Json tum = satirlar(cur);
      ASSERT_FALSE(tum.empty());
      for (const Json& satir : tum) {
        EXPECT_EQ(kart_bir(con, f, tur, satir["id"].get<int64_t>()), satir) << tur;
        ++karsilastirilan;
      }
    }
  }
  EXPECT_EQ(karsilastirilan, 60);
  // Narrowed to no card at all, the statement still runs, with no sums.
  auto bos = con.calistir(kart_dar_sql("cari", {}) + " WHERE t.firma_id=:fid", Json{{"fid", fid}});
  Json bos_satirlar = satirlar(bos);
  EXPECT_EQ(bos_satirlar.size(), 6u);
  for (const auto& r : bos_satirlar) EXPECT_EQ(r["borc"], 0.0);
  // Another company's card is not found.
  int64_t yabanci = tek(con, "SELECT id FROM cari WHERE firma_id=?", Json::array({*baska.firma_id})).get<int64_t>();
  try {
    kart_bir(con, fid, "cari", yabanci);
    FAIL() << "bulundu";
  } catch (const Hata& h) {
    EXPECT_EQ(h.mesaj, "Kayıt bulunamadı");
    EXPECT_EQ(h.kod, 404);
  }
}

TEST_F(KartTest, KartBirYalnizcaKartinHareketleriniOkur) {
  // In the plan of every kind's one-card statement each table is searched
  // through an index or its key; a scan of a table would read the whole
  // company. (Scans of the views' own co-routines and of the one-row
  // subquery are no table reads.)
  Baglanti con = s.baglan();
  for (const char* tur : {"cari", "stok", "kasa", "banka", "grup"}) {
    auto cur = con.calistir("EXPLAIN QUERY PLAN " + kart_bir_sql(tur), Json{{"fid", 1}, {"id", 1}});
    std::string plan;
    while (auto r = cur.satir()) {
      std::string d = (*r)["detail"].get<std::string>();
      plan += d + "\n";
      bool tablo_taramasi = d.rfind("SCAN ", 0) == 0 && d.rfind("SCAN v_", 0) != 0 &&
                            d.rfind("SCAN (subquery-", 0) != 0 && d != "SCAN h LEFT-JOIN";
      EXPECT_FALSE(tablo_taramasi) << tur << ": " << d;
    }
    if (std::string(tur) != "grup") {
      EXPECT_NE(plan.find("SEARCH t USING INTEGER PRIMARY KEY"), std::string::npos) << plan;
    }
  }
}

TEST(KartSql, MetinSozlesmesi) {
  // Reports and reminders append their own WHERE to these texts.
  for (const char* tur : {"cari", "stok", "kasa", "banka"}) {
    std::string m = kart_sql(tur);
    EXPECT_EQ(m.rfind("SELECT t.*, ", 0), 0u) << tur;
    EXPECT_NE(m.find(std::string(" FROM ") + tur + " t "), std::string::npos) << tur;
    EXPECT_EQ(m.find("ORDER BY"), std::string::npos) << tur;
  }
  // The sums come from the lean totals, not from the labelled views.
  EXPECT_EQ(kart_sql("cari"),
            "SELECT t.*, g.ad AS grup_ad, ROUND(COALESCE(h.borc,0),2) AS borc, ROUND(COALESCE(h.alacak,0),2) AS "
            "alacak, ROUND(COALESCE(h.borc,0)-COALESCE(h.alacak,0),2) AS bakiye FROM cari t LEFT JOIN grup g ON "
            "g.id=t.grup_id LEFT JOIN (" + cari_toplam_sql() + ") h ON h.cari_id=t.id");
  EXPECT_EQ(kart_sql("stok"),
            "SELECT t.*, g.ad AS grup_ad, ROUND(COALESCE(h.giris,0)-COALESCE(h.cikis,0),3) AS miktar FROM stok t "
            "LEFT JOIN grup g ON g.id=t.grup_id LEFT JOIN (" + stok_toplam_sql() + ") h ON h.stok_id=t.id");
  EXPECT_EQ(kart_sql("banka"),
            "SELECT t.*, ROUND(COALESCE(h.giris,0)-COALESCE(h.cikis,0),2) AS bakiye FROM banka t LEFT JOIN (" +
                hesap_toplam_sql("banka") + ") h ON h.hesap_id=t.id");
  for (const char* tur : {"cari", "stok", "kasa", "banka"}) EXPECT_EQ(kart_sql(tur).find("v_"), std::string::npos);
  // Any other kind gets the group statement; the kind never enters the text.
  EXPECT_EQ(kart_sql("x' OR 1=1 --"), kart_sql("grup"));
  EXPECT_EQ(kart_sql("grup"),
            "SELECT t.*, (SELECT COUNT(*) FROM cari x WHERE x.grup_id=t.id)+(SELECT COUNT(*) FROM stok y WHERE "
            "y.grup_id=t.id) AS adet FROM grup t");
}

TEST_F(KartTest, DarVeTamListeAyniSatirlar) {
  // 25 cards of each kind: a list of all of them sums over the whole company,
  // a list of at most 20 only over its cards. Both must give the rows of the
  // full statement.
  TestOturum baska = s.oturum_olustur("yonetici");
  Baglanti con = s.baglan();
  _karisik_hareketler(con, fid, *baska.firma_id, 25);
  struct Durum {
    std::string tur, sorgu, ek;  // query of the route; the same condition on t
  };
  const std::vector<Durum> durumlar = {
      {"cari", "", ""},
      {"cari", "q=c1", " AND trlow(t.kod) LIKE '%c1%'"},
      {"cari", "limit=3", ""},
      {"stok", "", ""},
      {"stok", "barkod=S7", " AND t.kod='S7'"},
      {"stok", "q=s2", " AND trlow(t.kod) LIKE '%s2%'"},
      {"stok", "kritik=1", ""},
      {"stok", "kritik=1&q=s1", " AND trlow(t.kod) LIKE '%s1%'"},
      {"kasa", "", ""},
      {"kasa", "q=k2", " AND trlow(t.kod) LIKE '%k2%'"},
      {"banka", "", ""},
      {"banka", "q=b", ""},
      {"grup", "", ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur + "?" + d.sorgu);
    auto cur = con.calistir(kart_sql(d.tur) + " WHERE t.firma_id=:fid" + d.ek, Json{{"fid", fid}});
    std::map<int64_t, Json> beklenen;
    for (auto& r : satirlar(cur)) beklenen[r["id"].get<int64_t>()] = r;
    Cevap c = liste(d.tur, d.sorgu);
    ASSERT_EQ(c.durum, 200) << c.govde;
    Json l = c.json();
    if (d.sorgu.find("kritik") != std::string::npos) {
      size_t kritik = 0;
      for (auto& [id, r] : beklenen)
        kritik += r["min_stok"].get<double>() > 0 && r["miktar"].get<double>() <= r["min_stok"].get<double>();
      EXPECT_EQ(l.size(), kritik);
      EXPECT_GT(kritik, 0u);
    } else if (d.sorgu.find("limit") != std::string::npos) {
      EXPECT_EQ(l.size(), 3u);
    } else {
      EXPECT_EQ(l.size(), beklenen.size());
    }
    for (const auto& r : l) EXPECT_EQ(r, beklenen.at(r["id"].get<int64_t>()));
  }
}
