// Hostile input over the JSON interface: every member of the card bodies
// and of the document body (header and line) is sent with wrong types,
// huge numbers, "NaN", very long texts, invalid UTF-8 and deep nesting, on
// creation and on change. Each answer is 200 or a 400 with one of the
// program's Turkish messages, never 500, and a refused request leaves
// every card and document table exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "ortak/dusmanca.h"
#include "ortak/sunucu.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// The program's own refusals: a 400 must carry one of these.
bool bilinen_mesaj(const std::string& m) {
  static const std::vector<std::string> PARCALAR = {
      "Geçersiz sayı: ", "Geçersiz değer: ", "Geçersiz tarih: ", "Geçersiz veri", " alanı zorunludur",
      "Grup türü geçersiz", "Grup bulunamadı", " oranı 0 ile 100 arasında olmalı", "Geçersiz belge türü", "Geçersiz belge yönü",
      "Lütfen bir cari seçin", "Cari bulunamadı", "Tevkifat oranı geçersiz (örnek: 5/10)",
      ". satırdaki stok bulunamadı", ". satırda miktar sıfırdan büyük olmalı", ". satırda fiyat negatif olamaz",
      ". satırda iskonto/KDV oranı 0-100 arasında olmalı", "Belgeye en az bir satır ekleyin",
      " numaralı belge zaten var", " kodu zaten kullanılıyor", " çok büyük (en fazla "};
  for (const auto& p : PARCALAR)
    if (m.find(p) != std::string::npos) return true;
  return false;
}

// Every card and document row, as text.
std::string durum_dokumu(TestSunucu& s) {
  Baglanti con = s.baglan();
  std::string d;
  for (const char* t : {"cari", "stok", "kasa", "banka", "grup", "belge", "belge_satir"}) {
    Sorgu q = con.calistir(std::string("SELECT * FROM ") + t + " ORDER BY id");
    d += t;
    d += json_metni(q.hepsi());
    d += "\n";
  }
  return d;
}

class DusmancaGirdi : public ::testing::Test {
 protected:
  void SetUp() override {
    tok_ = s_.oturum_hazirla();
    Cevap c = s_.post("/api/k/cari", {{"unvan", "Ada Ltd"}}, tok_);
    ASSERT_EQ(c.durum, 200) << c.govde;
    cari_ = c.json()["id"].get<int64_t>();
    c = s_.post("/api/k/stok", {{"ad", "Vida"}}, tok_);
    ASSERT_EQ(c.durum, 200) << c.govde;
    stok_ = c.json()["id"].get<int64_t>();
  }

  // Sends the body and checks the answer; answers its status. What a
  // creation stored is deleted again, so that the tables stay small.
  int gonder(const std::string& metod, const std::string& hedef, const std::string& govde,
             const std::string& ne) {
    const int d = gonder_bak(metod, hedef, govde, ne);
    if (d == 200 && metod == "POST") {
      const int64_t id = son_cevap_.json()["id"].get<int64_t>();
      EXPECT_EQ(s_.del(hedef + "/" + std::to_string(id), tok_).durum, 200) << ne;
    }
    return d;
  }

  // `siki`: a 400 must carry one of the messages of the card and document
  // writers; otherwise any message that is the program's own (no unexpected
  // error, no database text).
  int gonder_bak(const std::string& metod, const std::string& hedef, const std::string& govde,
                 const std::string& ne, bool siki = true) {
    const std::string once = durum_dokumu(s_);
    Cevap c = s_.istek(metod, hedef, govde,
                       {{YAZMA_BASLIGI, YAZMA_DEGERI},
                        {"Cookie", std::string(CEREZ) + "=" + tok_},
                        {"Content-Type", "application/json"}});
    const std::string neresi = metod + " " + hedef + " " + ne;
    EXPECT_TRUE(c.durum == 200 || c.durum == 400) << neresi << ": " << c.durum << " " << c.govde.substr(0, 300);
    Json j;
    EXPECT_NO_THROW(j = c.json()) << neresi;
    EXPECT_TRUE(j.is_object()) << neresi;
    if (c.durum != 200) {
      const std::string m = j.value("hata", "");
      if (siki)
        EXPECT_TRUE(bilinen_mesaj(m)) << neresi << ": " << m.substr(0, 300);
      else
        EXPECT_TRUE(!m.empty() && m.find("Beklenmeyen hata") == std::string::npos &&
                    m.find("Kayıt kurallara uymuyor") == std::string::npos)
            << neresi << ": " << m.substr(0, 300);
      EXPECT_EQ(durum_dokumu(s_), once) << neresi << ": reddedilen istek bir şey yazdı";
    }
    son_cevap_ = c;
    return c.durum;
  }

  TestSunucu s_;
  Cevap son_cevap_;
  std::string tok_;
  int64_t cari_ = 0, stok_ = 0;
};

// One kind of card per test, so that the kinds run side by side.
class DusmancaKart : public DusmancaGirdi, public ::testing::WithParamInterface<std::string> {};

TEST_P(DusmancaKart, Govde) {
  const auto degerler = dusmanca_degerler();
  const std::string tur = GetParam();
  const KartTuru& k = KARTLAR.at(tur);
  Json taban = Json::object();
  for (const auto& z : k.zorunlu) taban[z] = z == "tur" ? "cari" : "Deneme";
  Cevap c = s_.post("/api/k/" + tur, taban, tok_);
  ASSERT_EQ(c.durum, 200) << tur << ": " << c.govde;
  const std::string kart = "/api/k/" + tur + "/" + std::to_string(c.json()["id"].get<int64_t>());
  for (const auto& alan : k.alanlar) {
    for (const auto& [ad, ham] : degerler) {
      const std::string ne = alan + " = " + ad;
      gonder("POST", "/api/k/" + tur, govde_yap(taban, alan, ham), ne);
      gonder("PUT", kart, govde_yap(Json::object(), alan, ham), ne);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Turler, DusmancaKart, ::testing::Values("cari", "stok", "kasa", "banka", "grup"));

// The document body, its header members or its line members.
class DusmancaBelge : public DusmancaGirdi, public ::testing::WithParamInterface<bool> {};

TEST_P(DusmancaBelge, Govde) {
  const bool satir_uyeleri = GetParam();
  const Json taban = {
      {"tur", "fatura"},       {"yon", "satis"},         {"tarih", "2024-05-01"}, {"vade", "2024-06-01"},
      {"cari_id", cari_},      {"kdv_dahil", 0},         {"proforma", 0},         {"tevkifat_pay", 0},
      {"tevkifat_payda", 10},  {"no", ""},               {"durum", "acik"},       {"saat", "10:00"},
      {"aciklama", "deneme"},  {"teslim_adresi", "adres"},
      {"satirlar", Json::array({{{"stok_id", stok_},
                                 {"aciklama", "vida"},
                                 {"miktar", 2},
                                 {"fiyat", 10.5},
                                 {"iskonto_oran", 0},
                                 {"kdv_oran", 20},
                                 {"birim", "Adet"}}})}};
  Cevap c = s_.post("/api/belge", taban, tok_);
  ASSERT_EQ(c.durum, 200) << c.govde;
  const std::string belge = "/api/belge/" + std::to_string(c.json()["id"].get<int64_t>());
  std::vector<std::string> yollar;
  if (!satir_uyeleri)
    for (const auto& [anahtar, deger] : taban.items()) yollar.push_back(anahtar);
  else
    for (const auto& [anahtar, deger] : taban["satirlar"][0].items()) yollar.push_back("satirlar/0/" + anahtar);
  int kabul = 0, ret = 0;
  for (const auto& yol : yollar) {
    for (const auto& [ad, ham] : dusmanca_degerler()) {
      Json g = taban;
      g["no"] = "";  // a new number each time, so that no duplicate number is in the way
      for (const auto& [metod, hedef] : {std::pair<std::string, std::string>{"POST", "/api/belge"}, {"PUT", belge}}) {
        const int d = gonder(metod, hedef, govde_yap(g, yol, ham), yol + " = " + ad);
        (d == 200 ? kabul : ret)++;
      }
    }
  }
  // The table is no formality: most of these must be refused.
  EXPECT_GT(ret, kabul / 2);
  // Whatever was accepted reads back whole.
  Baglanti con = s_.baglan();
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge b WHERE NOT EXISTS (SELECT 1 FROM belge_satir s WHERE s.belge_id=b.id)"),
            0);
}

// The other bodies of the card and document routes: an import row, the
// bulk price change and the conversion.
TEST_F(DusmancaGirdi, AktarimFiyatVeDonusum) {
  const auto degerler = dusmanca_degerler();
  Cevap c = s_.post("/api/belge",
                    {{"tur", "siparis"}, {"yon", "satis"}, {"cari_id", cari_},
                     {"satirlar", Json::array({{{"stok_id", stok_}, {"miktar", 1}, {"fiyat", 3}}})}},
                    tok_);
  ASSERT_EQ(c.durum, 200) << c.govde;
  const std::string donustur = "/api/belge/" + std::to_string(c.json()["id"].get<int64_t>()) + "/donustur";
  for (const auto& [ad, ham] : degerler) {
    for (const std::string tur : {"cari", "stok"}) {
      const Json satir = tur == "cari" ? Json{{"unvan", "Aktarılan"}, {"iskonto", 5}, {"grup_id", nullptr}}
                                       : Json{{"ad", "Aktarılan"}, {"satis_fiyat", 5}, {"kdv", 20}};
      for (const auto& [alan, deger] : satir.items()) {
        const std::string govde = govde_yap(Json::object(), "satirlar", "[" + govde_yap(satir, alan, ham) + "]");
        gonder_bak("POST", "/api/ice-aktar/" + tur, govde, "aktarım " + alan + " = " + ad, false);
      }
      gonder_bak("POST", "/api/ice-aktar/" + tur, govde_yap(Json::object(), "satirlar", ham),
                 "aktarım satirlar = " + ad, false);
    }
    const Json fiyat = {{"alan", "satis_fiyat"}, {"oran", 10}, {"hane", 2}, {"grup_id", nullptr}};
    for (const auto& [alan, deger] : fiyat.items())
      gonder_bak("POST", "/api/toplu-fiyat", govde_yap(fiyat, alan, ham), "toplu fiyat " + alan + " = " + ad, false);
    gonder_bak("POST", donustur, govde_yap(Json::object(), "hedef", ham), "dönüşüm hedef = " + ad, false);
  }
}

INSTANTIATE_TEST_SUITE_P(Uyeler, DusmancaBelge, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "Satir" : "Baslik"); });

}  // namespace
