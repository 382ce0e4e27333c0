// The report route and table, the period, the running balance and the
// quantity rounding.
#include <gtest/gtest.h>

#include "ortak/gecici.h"
#include "reports/rapor_ortak.h"
#include "reports/raporlar.h"
#include "storage/hata.h"

namespace {

using V = std::vector<std::string>;

// The table is walked in its stored sequence, so this pins the order of the reports as well as
// their names.
TEST(RaporTablosu, OnRaporSirasiyla) {
  V adlar;
  for (const auto& [ad, _] : RAPORLAR) adlar.push_back(ad);
  EXPECT_EQ(adlar, (V{"ozet", "cari_ekstre", "hesap_ekstre", "stok_ekstre", "kdv", "karzarar", "cari_bakiye",
                      "stok_durum", "satis_analiz", "kasiyer"}));
}

class RaporRota : public RaporTest {};

// Two refusals are told apart. A well-formed name that is no report gets the report route's own
// message, and KDV shows that case matters. An empty name, or one with a hyphen or a dot, gets the
// general not-found text.
TEST_F(RaporRota, AdlarVeBulunamayanlar) {
  struct {
    std::string yol;
    int durum;
    std::string mesaj;  // empty: a report object
  } durumlar[] = {
      {"/api/rapor/kdv", 200, ""},
      {"/api/rapor/kasiyer", 200, ""},
      {"/api/rapor/yok", 404, "Rapor bulunamadı"},
      {"/api/rapor/KDV", 404, "Rapor bulunamadı"},
      {"/api/rapor/", 404, "Bulunamadı"},
      {"/api/rapor/cari-ekstre", 404, "Bulunamadı"},
      {"/api/rapor/kdv.json", 404, "Bulunamadı"},
  };
  for (const auto& d : durumlar) {
    Cevap c = s.get(d.yol, o.token);
    EXPECT_EQ(c.durum, d.durum) << d.yol << " " << c.govde;
    if (d.mesaj.empty()) EXPECT_TRUE(c.json().is_object()) << d.yol;
    else EXPECT_EQ(hata_metni(c), d.mesaj) << d.yol;
  }
  Json k = rapor_al("kdv");
  EXPECT_EQ(adlar(k), (V{"bas", "bit", "satirlar", "tevkifat", "hesaplanan", "indirilecek", "satis_tevkifat",
                         "alis_tevkifat", "fark"}));
}

TEST_F(RaporRota, OturumVeFirmaGerekir) {
  EXPECT_EQ(s.get("/api/rapor/ozet").durum, 401);
  // A session without a company also answers 401, so the message is what separates it from a
  // missing session.
  TestOturum firmasiz = s.oturum_olustur("kullanici", false);
  Cevap c = s.get("/api/rapor/ozet", firmasiz.token);
  EXPECT_EQ(c.durum, 401);
  EXPECT_EQ(hata_metni(c), "Lütfen bir firma seçin");
}

// The unknown name yok answers 403 here but 404 to the administrator: a cashier's right is decided
// before the name is looked up.
TEST_F(RaporRota, KasiyerYalnizcaUcRaporaUlasir) {
  TestOturum k = s.oturum_olustur("kasiyer", true, fid);
  const std::string ret = "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";
  for (const char* ad : {"ozet", "hesap_ekstre", "kdv", "karzarar", "cari_bakiye", "stok_durum", "satis_analiz", "yok"}) {
    Cevap c = rapor(ad, "", k.token);
    EXPECT_EQ(c.durum, 403) << ad;
    EXPECT_EQ(hata_metni(c), ret) << ad;
  }
  EXPECT_EQ(rapor("kasiyer", "", k.token).durum, 200);
  // The statements' own refusals reach the cashier as they are.
  Cevap st = rapor("stok_ekstre", "", k.token);
  EXPECT_EQ(st.durum, 400);
  EXPECT_EQ(hata_metni(st), "Stok seçin");
  EXPECT_EQ(hata_metni(rapor("cari_ekstre", "", k.token)), "Lütfen bir cari seçin");
}

// tarih_araligi over a context with the given query.
Aralik _aralik(Baglanti& con, std::map<std::string, std::string> q) {
  // The query is the one request part with content, so the period is tested without a server or a
  // session.
  Baglam c(con, Json(nullptr), std::move(q), Json::object(), {}, std::nullopt);
  return tarih_araligi(c);
}

TEST(TarihAraligi, VarsayilanlarBicimlerVeHatalar) {
  GeciciVeritabani v;
  Baglanti con = v.baglan();
  const std::string g = bugun();
  struct {
    std::map<std::string, std::string> q;
    std::string bas, bit;  // empty bas: refused with `hata`
    std::string hata;
  } durumlar[] = {
      {{}, g.substr(0, 4) + "-01-01", g, ""},
      {{{"bas", "05.02.2025"}}, "2025-02-05", g, ""},
      {{{"bas", "2025-02-05"}, {"bit", "31.12.2025"}}, "2025-02-05", "2025-12-31", ""},
      {{{"bas", " 2025-02-05T10:00 "}}, "2025-02-05", g, ""},
      {{{"bas", "2025-06-01"}, {"bit", "2025-01-31"}}, "2025-06-01", "2025-01-31", ""},  // not reordered
      {{{"bas", "2025-02-30"}}, "", "", "Geçersiz tarih: 2025-02-30"},
      {{{"bit", "5.2.2025"}}, "", "", "Geçersiz tarih: 5.2.2025"},
      {{{"bas", "dün"}, {"bit", "yarın"}}, "", "", "Geçersiz tarih: dün"},  // bas is read first
  };
  for (const auto& d : durumlar) {
    if (d.bas.empty()) {
      try {
        _aralik(con, d.q);
        // Reached only when no exception came, so a wrongly accepted date cannot pass unnoticed.
        ADD_FAILURE() << d.hata;
      } catch (const Hata& h) {
        EXPECT_EQ(h.mesaj, d.hata);
        EXPECT_EQ(h.kod, 400);
      }
      continue;
    }
    Aralik a = _aralik(con, d.q);
    EXPECT_EQ(a.bas, d.bas);
    EXPECT_EQ(a.bit, d.bit);
  }
}

// The balance is rounded at each row and carried on rounded. In the first case 100 + 50 gives 150,
// less 30.555 gives 119.445, kept as 119.45; less 0.004 is 119.446, again 119.45. Rounding only
// for display would carry 119.445 and end at 119.44.
TEST(EkstreHesapla, HerSatirdaYuvarlanir) {
  struct {
    double devir;
    Json rows;
    V bakiyeler;
  } durumlar[] = {
      {100.0,
       Json::array({{{"borc", 50}, {"alacak", 0}}, {{"borc", 0}, {"alacak", 30.555}}, {{"borc", nullptr}, {"alacak", 0.004}}}),
       {"150.0", "119.45", "119.45"}},
      {0.0, Json::array({{{"borc", 0.1}, {"alacak", 0}}, {{"borc", 0.2}, {"alacak", 0}}}), {"0.1", "0.3"}},
      {-2.675, Json::array({{{"alacak", 0}}}), {"-2.68"}},  // a missing member counts 0
      {5.0, Json::array(), {}},
  };
  for (auto& d : durumlar) {
    Json& r = ekstre_hesapla(d.rows, d.devir, "borc", "alacak");
    // The addresses are compared: the rows are changed in place and the same list is handed back,
    // not a copy.
    EXPECT_EQ(&r, &d.rows);
    V b;
    for (const Json& x : r) {
      EXPECT_EQ(x.items().begin().key() == "bakiye", x.size() == 1);  // appended last
      // Comparing the JSON text also catches float noise such as 0.30000000000000004 and a balance
      // turned into an integer.
      b.push_back(x["bakiye"].dump());
    }
    EXPECT_EQ(b, d.bakiyeler);
  }
}

// Near-ties follow the double actually stored: 1.2345 goes down and 2.0005 goes up, which no
// single rule for decimal ties would give. For -0.0004 either sign of zero passes, since the two
// compare equal.
TEST(MiktarYuvarla, UcBasamagaEnYakin) {
  struct {
    double x, beklenen;
  } durumlar[] = {
      {1.2345, 1.234}, {2.0005, 2.001}, {0.1 + 0.2, 0.3}, {-0.0004, 0.0}, {5.0, 5.0}, {-1.0005, -1.0},
  };
  for (const auto& d : durumlar) EXPECT_EQ(miktar_yuvarla(d.x), d.beklenen) << d.x;
}

}  // namespace
