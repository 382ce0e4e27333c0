// Hostile input over the reminder, note, chat and backup bodies and the
// report, reminder and chat query values, and a hostile raw restore
// upload: every member is sent with wrong types, huge numbers, "NaN", very
// long texts, invalid UTF-8 and deep nesting. Each answer is 200 or a
// 4xx with one of the program's Turkish messages (never 500, never the
// database's own text), and a refused request leaves the tables as they
// were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "ortak/dusmanca.h"
#include "ortak/sunucu.h"
#include "storage/yardimci.h"

namespace {

std::string dokum(TestSunucu& s) {
  Baglanti con = s.baglan();
  std::string d;
  for (const char* t : {"hatirlatma", "hatirlatma_ertele", "not_defteri", "sohbet", "sohbet_okundu", "cari", "finans",
                        "belge", "kullanici"}) {
    Sorgu q = con.calistir(std::string("SELECT * FROM ") + t + " ORDER BY rowid");
    d += t;
    d += json_metni(q.hepsi());
    d += "\n";
  }
  Sorgu q = con.calistir("SELECT anahtar, deger FROM meta WHERE anahtar LIKE 'yedek%' ORDER BY anahtar");
  return d + json_metni(q.hepsi());
}

// The program's own words: a Turkish message, no unexpected error, no
// English text of the database or the library.
void kendi_mesaji(const Cevap& c, const std::string& ne) {
  const Json j = c.json();
  ASSERT_TRUE(j.is_object() && j.contains("hata") && j["hata"].is_string()) << ne << ": " << c.govde.substr(0, 200);
  const std::string m = j["hata"];
  EXPECT_FALSE(m.empty()) << ne;
  for (const char* yabanci : {"Beklenmeyen hata", "SQL", "constraint", "no such", "json", "type_error", "stoll",
                              "stod", "out of range", "invalid"})
    EXPECT_EQ(m.find(yabanci), std::string::npos) << ne << ": " << m.substr(0, 200);
}

class DusmancaYeni : public ::testing::Test {
 protected:
  void SetUp() override {
    o_ = s_.oturum_olustur("yonetici");
    diger_ = s_.oturum_olustur("kullanici", true, o_.firma_id);
    Cevap c = s_.post("/api/k/cari", {{"unvan", "Ada Ltd"}}, o_.token);
    ASSERT_EQ(c.durum, 200) << c.govde;
    cari_ = c.json()["id"].get<int64_t>();
    c = s_.post("/api/hatirlatma", {{"baslik", "Vergi"}, {"tarih", "2030-05-10"}}, o_.token);
    ASSERT_EQ(c.durum, 200) << c.govde;
    hat_ = c.json()["id"].get<int64_t>();
    c = s_.post("/api/not", {{"metin", "İlk not"}}, o_.token);
    ASSERT_EQ(c.durum, 200) << c.govde;
    not_ = c.json()["id"].get<int64_t>();
    c = s_.post("/api/sohbet/gonder", {{"metin", "Merhaba"}}, o_.token);
    ASSERT_EQ(c.durum, 200) << c.govde;
    mesaj_ = c.json()["id"].get<int64_t>();
  }

  // Sends and checks one request; answers its status.
  int gonder(const std::string& metod, const std::string& hedef, const std::string& govde, const std::string& ne,
             const std::string& tur = "application/json") {
    const std::string once = dokum(s_);
    Basliklar b = {{"Cookie", std::string(CEREZ) + "=" + o_.token}};
    if (metod != "GET") {
      b.emplace_back(YAZMA_BASLIGI, YAZMA_DEGERI);
      b.emplace_back("Content-Type", tur);
    }
    Cevap c = s_.istek(metod, hedef, govde, b);
    EXPECT_LT(c.durum, 500) << ne << ": " << c.govde.substr(0, 300);
    if (c.durum != 200) {
      EXPECT_GE(c.durum, 400) << ne;
      kendi_mesaji(c, ne);
      EXPECT_EQ(dokum(s_), once) << ne << ": a refused request changed the tables";
    }
    return c.durum;
  }

  TestSunucu s_;
  TestOturum o_, diger_;
  int64_t cari_ = 0, hat_ = 0, not_ = 0, mesaj_ = 0;
};

}  // namespace

TEST_F(DusmancaYeni, GovdeUyeleri) {
  struct Yol {
    std::string hedef;
    Json govde;
  };
  const std::vector<Yol> yollar = {
      {"/api/hatirlatma", {{"baslik", "Kira"}, {"tarih", "2030-06-01"}, {"saat", "09:30"}, {"tekrar", "aylik"},
                           {"tutar", 1500}, {"cari_id", cari_}, {"notlar", "n"}, {"herkes", true}}},
      {"/api/hatirlatma", {{"id", hat_}, {"baslik", "Vergi"}, {"tarih", "2030-05-11"}}},
      {"/api/hatirlatma-ertele", {{"anahtar", "h" + std::to_string(hat_)}, {"gun", 1}}},
      {"/api/not", {{"metin", "Bir not"}, {"sabit", true}}},
      {"/api/not", {{"id", not_}, {"metin", "Değişen"}, {"sabit", false}}},
      {"/api/sohbet/gonder", {{"kanal", "genel"}, {"metin", "Selam"}}},
      {"/api/sohbet/okundu", {{"kanal", "genel"}, {"son_id", mesaj_}}},
      {"/api/yedek-ayar", {{"siklik", "gunluk"}, {"ikinci_tur", ""}, {"ikinci", ""}}},
      {"/api/yedek-geri-yukle", {{"ad", "otomatik_20240101_120000.db"}}},
  };
  const auto degerler = dusmanca_degerler();
  for (const Yol& y : yollar) {
    for (const auto& [anahtar, _] : y.govde.items()) {
      for (const auto& [ad, ham] : degerler) {
        const std::string ne = y.hedef + " " + anahtar + " = " + ad;
        gonder("POST", y.hedef, govde_yap(y.govde, anahtar, ham), ne);
      }
    }
    // The whole body of the wrong shape.
    for (const char* govde : {"[]", "\"metin\"", "42", "null", "{\"a\":", ""})
      gonder("POST", y.hedef, govde, y.hedef + " gövde " + govde);
  }
  // Reads still work after all of it.
  EXPECT_EQ(s_.get("/api/hatirlatmalar", o_.token).durum, 200);
  EXPECT_EQ(s_.get("/api/sohbet/durum", o_.token).durum, 200);
}

TEST_F(DusmancaYeni, SorguDegerleri) {
  const std::vector<std::string> degerler = {
      "abc", "-1", "0", "1e999", "NaN", "99999999999999999999", "9223372036854775808", "%00", "%FF%FE",
      "2025-02-30", "31.12.99999", std::string(5000, '9'), "%27%3B%20DROP%20TABLE%20cari%3B--", "1%200"};
  const std::vector<std::string> hedefler = {
      "/api/rapor/cari_ekstre?cari_id=@&bas=2025-01-01", "/api/rapor/cari_ekstre?cari_id=1&bas=@",
      "/api/rapor/hesap_ekstre?hesap_tur=@&hesap_id=1", "/api/rapor/hesap_ekstre?hesap_tur=kasa&hesap_id=@",
      "/api/rapor/stok_ekstre?stok_id=@&bit=@", "/api/rapor/kdv?bas=@&bit=2025-12-31",
      "/api/rapor/karzarar?bas=2025-01-01&bit=@", "/api/rapor/cari_bakiye?tur=@&grup_id=@&bakiyeli=@",
      "/api/rapor/stok_durum?grup_id=@&kritik=@", "/api/rapor/satis_analiz?bas=@", "/api/rapor/ozet?x=@",
      "/api/rapor/kasiyer?tarih=@", "/api/rapor/@", "/api/hatirlatma-liste?tamam=@",
      "/api/sohbet/mesajlar?kanal=@&once=@", "/api/sohbet/durum?son=@", "/api/notlar?q=@"};
  for (const std::string& h : hedefler) {
    for (const std::string& d : degerler) {
      std::string hedef = h;
      for (size_t p; (p = hedef.find('@')) != std::string::npos;) hedef.replace(p, 1, d);
      const int durum = gonder("GET", hedef, "", hedef.substr(0, 120));
      EXPECT_TRUE(durum == 200 || durum == 400 || durum == 404) << hedef.substr(0, 120) << " -> " << durum;
    }
  }
}

// A raw restore upload that is no backup of the program: refused before
// anything is touched, the books and the signed-in session stay.
TEST_F(DusmancaYeni, HamGeriYuklemeGovdesi) {
  std::string sahte_baslik = "SQLite format 3";
  sahte_baslik.push_back('\0');
  const std::vector<std::pair<std::string, std::string>> govdeler = {
      {"boş", ""},
      {"metin", "merhaba"},
      {"JSON", "{\"ad\": \"x.db\"}"},
      {"yalnız imza", sahte_baslik},
      {"imza ve çöp", sahte_baslik + std::string(4096, '\xab')},
      {"imza ve sıfırlar", sahte_baslik + std::string(8192, '\0')},
      {"kesik imza", "SQLite form"},
  };
  for (const auto& [ad, govde] : govdeler) {
    const int d = gonder("POST", "/api/geri-yukle", govde, "geri-yükle " + ad, "application/octet-stream");
    EXPECT_EQ(d, 400) << ad;
  }
  EXPECT_EQ(s_.get("/api/k/cari/" + std::to_string(cari_), o_.token).durum, 200);
}
