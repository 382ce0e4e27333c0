// Hostile input over the money, cheque, stock-movement and quick-sale
// bodies and queries: every member is sent with wrong types, huge numbers,
// "NaN", very long texts, invalid UTF-8 and deep nesting. Each answer is 200
// or a 400 with one of the program's Turkish messages, never 500, and a
// refused request leaves the tables exactly as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "istek/ayarlar.h"
#include "money/para_ortak.h"

namespace {

// Raw JSON texts put in place of one member.
std::vector<std::string> dusmanca_degerler() {
  std::string uzun = "\"";
  for (int i = 0; i < 20000; ++i) uzun += "ş";
  uzun += "\"";
  return {"[1, \"2\", null]", "[]", "{\"a\": {\"b\": 1}}", "{}", "1e308", "-1.7976931348623157e308",
          "123456789012345678901234567890", "18446744073709551615", "-9223372036854775809", "1e999",
          "\"NaN\"", "\"Infinity\"", "\"-inf\"", "\"1e999\"", "\"" + std::string(400, '9') + "\"", uzun,
          "\"a\xff\xfe b\"", "\"\\ud800\"", "\"a\\u0000b\"", std::string(900, '[') + std::string(900, ']'),
          std::string(5000, '[') + std::string(5000, ']'), "true", "false", "null", "\"\"", "\"   \"", "-1",
          "0", "2.5", "\"31.02.2025\""};
}

// Query values, percent-encoded where needed.
std::vector<std::string> dusmanca_sorgular() {
  return {"abc", "%FF%FE", "1e999", "99999999999999999999999", "-1", "%20", "%25", "_", "'", "1%00", "NaN",
          std::string(3000, '9'), "31.02.2025", "2025-13-01", ",,,", "a,b,,c"};
}

bool bilinen_mesaj(const std::string& m) {
  static const std::vector<std::string> PARCALAR = {
      "Geçersiz sayı: ", "Geçersiz değer: ", "Geçersiz tarih: ", "Geçersiz veri", "Geçersiz işlem türü",
      "Tutar sıfırdan büyük olmalı", "Lütfen bir cari seçin", "Cari bulunamadı",
      "Lütfen kasa veya banka hesabı seçin", "Kasa/banka hesabı bulunamadı", "Çek/senet vade tarihini girin",
      "Kaynak ve hedef hesap aynı olamaz", "Ödeme türü geçersiz", "Belgeye en az bir satır ekleyin",
      ". satırdaki stok bulunamadı", ". satırda miktar sıfırdan büyük olmalı", ". satırda fiyat negatif olamaz",
      ". satırda iskonto/KDV oranı 0-100 arasında olmalı", " çok büyük (en fazla ",
      "Geçersiz işlem", "Yalnızca alınan çek/senet", "Yalnızca verilen çek/senet", "ciro edilemez",
      "Bu işlem yalnızca alınan çek/senet için yapılabilir", "Stok bulunamadı", "Geçersiz hareket türü",
      "Miktar sıfırdan büyük olmalı", "Sayım miktarı negatif olamaz", "Sayılan miktar mevcut stokla aynı"};
  for (const auto& p : PARCALAR)
    if (m.find(p) != std::string::npos) return true;
  return false;
}

// A body as text: `temel` with member `anahtar` (or `anahtar` of the nested
// object `ic`) replaced by the raw text `ham`.
std::string govde_metni(const Json& temel, const std::string& anahtar, const std::string& ham,
                        const std::string& ic = "") {
  auto yaz = [](const Json& o, const std::string& a, const std::string& h) {
    std::string t = "{";
    bool ilk = true;
    for (const auto& [k, v] : o.items()) {
      if (k == a) continue;
      t += (ilk ? "" : ",") + Json(k).dump() + ":" + v.dump();
      ilk = false;
    }
    return t + (ilk ? "" : ",") + Json(a).dump() + ":" + h + "}";
  };
  if (ic.empty()) return yaz(temel, anahtar, ham);
  return yaz(temel, ic, yaz(temel.value(ic, Json::object()), anahtar, ham));
}

class DusmancaPara : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    a = cari("Akın");
    k = kasa();
    b = banka();
    u = stok("Un");
    sql("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({k, fid}));
  }
  std::string dokum() {
    Baglanti con = s.baglan();
    std::string d;
    for (const char* t : {"finans", "cek", "stok_hareket", "belge", "belge_satir", "cari"}) {
      Sorgu q = con.calistir(std::string("SELECT * FROM ") + t + " ORDER BY id");
      d += std::string(t) + satirlar(q).dump() + "\n";
    }
    return d;
  }
  // Sends the body; a 500 or an unknown refusal fails, a refusal must leave
  // the tables as they were. Answers whether it was stored.
  bool gonder(const std::string& yol, const std::string& metin, const std::string& iz) {
    const std::string once = dokum();
    Cevap c = s.istek("POST", yol, metin,
                      {{YAZMA_BASLIGI, YAZMA_DEGERI}, {"Cookie", std::string(CEREZ) + "=" + o.token},
                       {"Content-Type", "application/json"}});
    EXPECT_TRUE(c.durum == 200 || c.durum == 400) << iz << " -> " << c.durum << " " << c.govde.substr(0, 300);
    if (c.durum == 400) {
      EXPECT_TRUE(bilinen_mesaj(hata_metni(c))) << iz << " -> " << c.govde.substr(0, 300);
      EXPECT_EQ(dokum(), once) << iz;
    }
    return c.durum == 200;
  }
  int64_t yeni_cek() {
    const int64_t f = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "cek"},
                                  {"cek", {{"vade", "2025-01-01"}}}});
    return satir("SELECT cek_id FROM finans WHERE id=?", Json::array({f}))["cek_id"].get<int64_t>();
  }
  int64_t a = 0, k = 0, b = 0, u = 0;
};

TEST_F(DusmancaPara, MoneyBodies) {
  const std::vector<Json> temeller = {
      {{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "kasa"}, {"hesap_id", k},
       {"hedef_tur", "banka"}, {"hedef_id", b}, {"belge_id", 1}, {"odeme_sekli", "Nakit"}, {"belge_no", "X"},
       {"aciklama", "Y"}, {"tarih", "2025-01-01"}},
      {{"tur", "odeme"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "senet"},
       {"cek", {{"vade", "2025-01-01"}, {"borclu", "B"}, {"no", "1"}, {"banka", "Z"}, {"sube", "S"}}}},
      {{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", k}, {"hedef_tur", "banka"},
       {"hedef_id", b}},
  };
  for (const Json& temel : temeller)
    for (const std::string& h : dusmanca_degerler()) {
      for (const auto& [anahtar, _] : temel.items())
        gonder("/api/finans", govde_metni(temel, anahtar, h), temel["tur"].get<std::string>() + "." + anahtar + "=" + h.substr(0, 40));
      if (temel.contains("cek"))
        for (const auto& [anahtar, _] : temel["cek"].items())
          gonder("/api/finans", govde_metni(temel, anahtar, h, "cek"), "cek." + anahtar + "=" + h.substr(0, 40));
    }
}

TEST_F(DusmancaPara, QuickSaleAndStockBodies) {
  const Json pos = {{"odeme", "nakit"}, {"cari_id", a}, {"kasa_id", k}, {"banka_id", b},
                    {"satirlar", {{{"stok_id", u}, {"miktar", 1}, {"fiyat", 10}, {"kdv_oran", 20}}}}};
  const Json har = {{"stok_id", u}, {"tur", "giris"}, {"miktar", 1}, {"tarih", "2025-01-01"}, {"fiyat", 1},
                    {"belge_no", "X"}, {"aciklama", "Y"}};
  for (const std::string& h : dusmanca_degerler()) {
    for (const auto& [anahtar, _] : pos.items()) gonder("/api/pos", govde_metni(pos, anahtar, h), "pos." + anahtar);
    for (const auto& [anahtar, _] : har.items())
      gonder("/api/stokhareket", govde_metni(har, anahtar, h), "stokhareket." + anahtar);
    Json sayim = har;
    sayim["tur"] = "sayim";
    gonder("/api/stokhareket", govde_metni(sayim, "miktar", h), "sayim.miktar");
  }
}

TEST_F(DusmancaPara, ChequeOperationBodies) {
  const std::vector<Json> temeller = {
      {{"islem", "tahsil"}, {"tarih", "2025-01-01"}, {"aciklama", "A"}, {"hesap_tur", "kasa"}, {"hesap_id", k}},
      {{"islem", "ciro"}, {"cari_id", cari("Alan")}},
  };
  int64_t cek_id = yeni_cek();
  for (const Json& temel : temeller)
    for (const std::string& h : dusmanca_degerler())
      for (const auto& [anahtar, _] : temel.items())
        if (gonder("/api/cek/" + std::to_string(cek_id) + "/islem", govde_metni(temel, anahtar, h), anahtar))
          cek_id = yeni_cek();
}

TEST_F(DusmancaPara, QueryValues) {
  fin_kaydet({{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
  for (const std::string& v : dusmanca_sorgular())
    for (const char* yol : {"/api/finans?tur=", "/api/finans?cari_id=", "/api/finans?bas=", "/api/finans?bit=",
                                   "/api/finans?q=", "/api/cek?vade_bit=", "/api/cek?durum=", "/api/stokhareket?stok_id="}) {
      Cevap c = get(std::string(yol) + v);
      EXPECT_TRUE(c.durum == 200 || (c.durum == 400 && bilinen_mesaj(hata_metni(c))))
          << yol << v << " -> " << c.durum << " " << c.govde.substr(0, 200);
    }
}

}  // namespace
