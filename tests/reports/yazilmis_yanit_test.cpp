// The long lists and statements are written straight from their rows: each
// answer must be byte for byte the text of the same answer built as JSON
// values from the same rows and written by the answer writer (for a cashier,
// after the answer filter erased what a cashier may not see). The company
// has Turkish text, quotation marks, back slashes and control characters in
// its names, negative and odd floating amounts, and empty lists.
#include <gtest/gtest.h>

#include <cmath>

#include "istek/json_yaz.h"
#include "reports/rapor_ortak.h"
#include "server/kasiyer.h"
#include "trade/kartlar.h"

namespace {

double sayi(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

class YazilmisYanit : public RaporTest {
 protected:
  int64_t kasa = 0, banka = 0, grup = 0;
  TestOturum kasiyer;

  void SetUp() override {
    RaporTest::SetUp();
    kasiyer = s.oturum_olustur("kasiyer", true, fid);
    grup = sql("INSERT INTO grup(firma_id, tur, ad) VALUES(?, 'stok', 'Boş Grup')", Json::array({fid}));
    const int64_t a = cari("Öz Şişe \"Tırnak\" \\ters\\ satır\nsekme\t\x01 İĞÜ", "musteri");
    const int64_t b = cari("çağlar ltd. şti.", "tedarikci");
    cari("Hareketsiz Ünal", "her_ikisi");
    const int64_t k1 = stok("Kalem \"mavi\" ışıklı", 0.1, 0.30000000000000004, 5);
    const int64_t k2 = stok("Ağır \\ yük", -3.75, 1e16, 0);
    stok("Sıfır", 0, 0, 2);
    sql("UPDATE stok SET alis_fiyat=123456789.125 WHERE id=?", Json::array({k2}));
    kasa = hesap("kasa", "Merkez Kasası");
    banka = hesap("banka", "Şube \"1\"");
    belge("fatura", "alis", "2025-01-05", b, {satir(k1, 10, 0.7), satir(k2, 3, 33.333)});
    belge("fatura", "satis", "2025-03-10", a, {satir(k1, 12, 1.1), satir(k2, 1, 0.01)});
    finans("2025-01-20", "tahsilat", a, "kasa", kasa, 0.1, "Nakit");
    finans("2025-01-21", "gider", nullptr, "kasa", kasa, 0.2);
    finans("2025-02-03", "tahsilat", a, "kasa", kasa, 1e-3, "Nakit");
    finans("2025-02-03", "odeme", b, "kasa", kasa, 1234.565, "Nakit");
    finans("2025-03-01", "gelir", nullptr, "kasa", kasa, -12.345);
    finans("2025-03-02", "virman", nullptr, "banka", banka, 77.7, nullptr, "kasa", kasa);
    finans("2025-04-01", "virman", nullptr, "kasa", kasa, 10.005, nullptr, "banka", banka);
    stok_hareket(k1, "2025-02-01", "sayim_fazla", 0.333);
  }

  std::string govde(const std::string& hedef, const std::string& tok) {
    Cevap c = s.get(hedef, tok);
    EXPECT_EQ(c.durum, 200) << hedef << " " << c.govde;
    return c.govde;
  }

  // The stock status built as JSON values from the card rows.
  Json stok_durum(const std::string& ek_kosul, const Json& p, bool kritik) {
    Json rows = Json::array();
    double alis = 0, satis = 0;
    for (Json x : satirlar_al(kart_sql("stok") + " WHERE t.firma_id=:fid AND t.aktif=1" + ek_kosul + " ORDER BY t.ad", p)) {
      const double miktar = sayi(x["miktar"]);
      const double da = para(miktar * sayi(x["alis_fiyat"]));
      const double ds = para(miktar * sayi(x["satis_fiyat"]));
      x["deger_alis"] = da;
      x["deger_satis"] = ds;
      if (kritik && !(sayi(x["min_stok"]) > 0 && miktar <= sayi(x["min_stok"]))) continue;
      alis += da;
      satis += ds;
      rows.push_back(std::move(x));
    }
    return {{"satirlar", rows}, {"deger_alis", para(alis)}, {"deger_satis", para(satis)}};
  }

  // The balance list built as JSON values from the card rows.
  Json cari_bakiye(const std::string& ek_kosul, const Json& p, bool bakiyeli) {
    Json rows = Json::array();
    double borc = 0, alacak = 0, bakiye = 0;
    for (Json r : satirlar_al(kart_sql("cari") + " WHERE t.firma_id=:fid" + ek_kosul + " ORDER BY t.unvan", p)) {
      if (bakiyeli && std::fabs(sayi(r["bakiye"])) <= 0.004) continue;
      borc += sayi(r["borc"]);
      alacak += sayi(r["alacak"]);
      bakiye += sayi(r["bakiye"]);
      rows.push_back(std::move(r));
    }
    return {{"satirlar", rows}, {"borc", para(borc)}, {"alacak", para(alacak)}, {"bakiye", para(bakiye)}};
  }

  // The cash statement built as JSON values from the account's movement
  // rows: the carry-over summed over the rows before the period.
  Json hesap_ekstre(const std::string& ht, int64_t hid, const std::string& bas, const std::string& bit) {
    const Json p = {{"fid", fid}, {"ht", ht}, {"hid", hid}, {"bas", bas}, {"bit", bit}};
    const std::string nerede = " h.firma_id=:fid AND h.hesap_tur=:ht AND h.hesap_id=:hid AND h.tarih";
    const double devir =
        para(tek_deger("SELECT SUM(giris)-SUM(cikis) FROM v_hesap_hareket h WHERE" + nerede + "<:bas", p));
    Json rows = satirlar_al(
        "SELECT h.*, c.unvan AS cari_unvan FROM v_hesap_hareket h LEFT JOIN cari c ON c.id=h.cari_id WHERE" + nerede +
            ">=:bas AND h.tarih<=:bit ORDER BY h.tarih, h.finans_id",
        p);
    double bakiye = devir, giris = 0, cikis = 0;
    for (Json& r : rows) {
      bakiye = para(bakiye + sayi(r["giris"]) - sayi(r["cikis"]));
      r["bakiye"] = bakiye;
      giris += sayi(r["giris"]);
      cikis += sayi(r["cikis"]);
    }
    Json hesap = satirlar_al(kart_bir_sql(ht), Json{{"fid", fid}, {"id", hid}})[0];
    return {{"hesap", hesap}, {"hesap_tur", ht}, {"bas", bas}, {"bit", bit}, {"devir", devir}, {"satirlar", rows},
            {"toplam_giris", para(giris)}, {"toplam_cikis", para(cikis)},
            {"bakiye", rows.empty() ? Json(devir) : rows.back()["bakiye"]}};
  }
};

}  // namespace

TEST_F(YazilmisYanit, RaporlarAgactanYazilanlaBaytBayt) {
  const std::string g = std::to_string(grup);
  struct Durum {
    std::string hedef;
    Json beklenen;
  };
  const std::vector<Durum> durumlar = {
      {"/api/rapor/stok_durum", stok_durum("", {{"fid", fid}}, false)},
      {"/api/rapor/stok_durum?kritik=1", stok_durum("", {{"fid", fid}}, true)},
      {"/api/rapor/stok_durum?grup_id=" + g, stok_durum(" AND t.grup_id=:g", {{"fid", fid}, {"g", grup}}, false)},
      {"/api/rapor/cari_bakiye", cari_bakiye("", {{"fid", fid}}, false)},
      {"/api/rapor/cari_bakiye?bakiyeli=1", cari_bakiye("", {{"fid", fid}}, true)},
      {"/api/rapor/cari_bakiye?tur=musteri",
       cari_bakiye(" AND (t.tur=:tur OR t.tur='her_ikisi')", {{"fid", fid}, {"tur", "musteri"}}, false)},
      {"/api/rapor/cari_bakiye?grup_id=" + g, cari_bakiye(" AND t.grup_id=:g", {{"fid", fid}, {"g", grup}}, false)},
      {"/api/rapor/hesap_ekstre?hesap_tur=kasa&hesap_id=" + std::to_string(kasa) + "&bas=2025-02-01&bit=2025-12-31",
       hesap_ekstre("kasa", kasa, "2025-02-01", "2025-12-31")},
      {"/api/rapor/hesap_ekstre?hesap_tur=kasa&hesap_id=" + std::to_string(kasa) + "&bas=2025-01-01&bit=2025-01-31",
       hesap_ekstre("kasa", kasa, "2025-01-01", "2025-01-31")},
      {"/api/rapor/hesap_ekstre?hesap_tur=banka&hesap_id=" + std::to_string(banka) + "&bas=2025-03-05&bit=2025-12-31",
       hesap_ekstre("banka", banka, "2025-03-05", "2025-12-31")},
      // No row in the period: the balance is the carry-over.
      {"/api/rapor/hesap_ekstre?hesap_tur=kasa&hesap_id=" + std::to_string(kasa) + "&bas=2026-01-01&bit=2026-01-31",
       hesap_ekstre("kasa", kasa, "2026-01-01", "2026-01-31")},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.hedef);
    ASSERT_FALSE(d.beklenen.is_null());
    EXPECT_EQ(govde(d.hedef, o.token), json_metni(d.beklenen));
  }
  // The fixture reaches what it is meant to: odd floats, escapes, empty lists.
  const std::string durum = govde("/api/rapor/stok_durum", o.token);
  EXPECT_NE(durum.find("1e+16"), std::string::npos) << durum;
  EXPECT_NE(durum.find("\\\"mavi\\\""), std::string::npos) << durum;
  EXPECT_NE(govde("/api/rapor/cari_bakiye", o.token).find("\\n"), std::string::npos);
  EXPECT_NE(govde("/api/rapor/cari_bakiye", o.token).find("\\u0001"), std::string::npos);
  EXPECT_EQ(durumlar[2].beklenen["satirlar"], Json::array());
  EXPECT_EQ(durumlar[10].beklenen["satirlar"], Json::array());
}

// A cashier's card lists hide exactly what the answer filter erases from
// the administrator's: byte for byte the filtered text.
TEST_F(YazilmisYanit, KasiyerinKartListeleriSuzulmusleAyni) {
  for (const std::string yol : {"/api/k/stok", "/api/k/cari", "/api/k/kasa", "/api/k/banka", "/api/k/grup"}) {
    for (const std::string sorgu : {"", "?q=%C5%9Fi", "?q=yok-boyle-bir-sey", "?aktif=1&limit=2"}) {
      SCOPED_TRACE(yol + sorgu);
      const std::string yonetici = govde(yol + sorgu, o.token);
      const std::string kasiyere = govde(yol + sorgu, kasiyer.token);
      EXPECT_EQ(kasiyere, json_metni(kasiyer_suz(yol, Json::parse(yonetici))));
      if (sorgu == "?q=yok-boyle-bir-sey") {
        EXPECT_EQ(kasiyere, "[]");
      }
    }
  }
  const std::string stoklar = govde("/api/k/stok", kasiyer.token);
  EXPECT_EQ(stoklar.find("alis_fiyat"), std::string::npos);
  EXPECT_NE(govde("/api/k/stok", o.token).find("\"alis_fiyat\": 123456789.125"), std::string::npos);
  EXPECT_EQ(govde("/api/k/kasa", kasiyer.token).find("bakiye"), std::string::npos);
  EXPECT_NE(govde("/api/k/kasa", o.token).find("bakiye"), std::string::npos);
}
