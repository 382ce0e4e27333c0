// Hostile input over every body of the account routes: set-up, sign-in,
// company selection, password change, company creation and update, user
// creation and edit. Each member of a valid body is replaced in turn by
// every hostile value. No answer is 500: a value of the wrong type is the
// client's mistake, answered with one of the program's Turkish messages,
// and a refused request leaves the account tables exactly as they were.
#include <string>
#include <vector>

#include "hesap_test.h"
#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "ortak/dusmanca.h"

namespace {

struct Govde {
  const char* ad;
  std::string metod;
  std::string hedef;  // "{firma}" and "{kullanici}" stand for the fixture's ids
  Json taban;         // a body the route accepts
};

const std::vector<Govde>& GOVDELER() {
  static const std::vector<Govde> g = {
      {"kurulum", "POST", "/api/kurulum",
       {{"unvan", "Kurulan Ltd"}, {"ad", "Kuran"}, {"kullanici_adi", "kuran"}, {"sifre", "gizli123"},
        {"vergi_dairesi", "Kadıköy"}, {"vergi_no", "123"}, {"tel", "0216"}, {"adres", "Moda"}, {"il", "İstanbul"}}},
      {"giris", "POST", "/api/giris", {{"kullanici_adi", "yonetici"}, {"sifre", TEST_SIFRE}, {"firma_id", 1}}},
      {"firma_sec", "POST", "/api/firma-sec", {{"id", "{firma}"}}},
      {"sifre", "POST", "/api/sifre-degistir", {{"eski", TEST_SIFRE}, {"yeni", "yenisi123"}}},
      {"firma_ekle", "POST", "/api/firmalar",
       {{"unvan", "Yeni Ltd"}, {"yetkili", "Ali"}, {"adres", "a"}, {"il", "b"}, {"ilce", "c"}, {"tel", "1"},
        {"eposta", "a@b"}, {"web", "w"}, {"vergi_dairesi", "v"}, {"vergi_no", "1"}, {"mersis_no", "2"},
        {"iban", "TR1"}, {"logo", "data:image/png;base64,AA=="}, {"fatura_notu", "n"}, {"varsayilan_kdv", 18},
        {"varsayilan_kasa_id", nullptr}, {"aktif", 1}}},
      {"firma_guncelle", "PUT", "/api/firmalar/{firma}",
       {{"unvan", "Değişen Ltd"}, {"yetkili", "Ali"}, {"adres", "a"}, {"il", "b"}, {"ilce", "c"}, {"tel", "1"},
        {"eposta", "a@b"}, {"web", "w"}, {"vergi_dairesi", "v"}, {"vergi_no", "1"}, {"mersis_no", "2"},
        {"iban", "TR1"}, {"logo", nullptr}, {"fatura_notu", "n"}, {"varsayilan_kdv", 18},
        {"varsayilan_kasa_id", nullptr}, {"aktif", 1}}},
      {"kullanici_ekle", "POST", "/api/kullanicilar",
       {{"ad", "Yeni Kişi"}, {"kullanici_adi", "yeni"}, {"rol", "kullanici"}, {"aktif", 1}, {"sifre", "gizli123"}}},
      {"kullanici_duzenle", "PUT", "/api/kullanicilar/{kullanici}",
       {{"ad", "Öteki Kişi"}, {"kullanici_adi", "oteki"}, {"rol", "kasiyer"}, {"aktif", 1}, {"sifre", "gizli123"}}},
  };
  return g;
}

std::string degistir(std::string m, const std::string& ne, const std::string& ile) {
  for (size_t p = m.find(ne); p != std::string::npos; p = m.find(ne, p + ile.size())) m.replace(p, ne.size(), ile);
  return m;
}

class DusmancaHesap : public HesapTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    HesapTest::SetUp();
    const Govde& g = GOVDELER()[GetParam()];
    if (std::string(g.ad) != "kurulum") {
      TestOturum o = s.oturum_olustur("yonetici");
      tok_ = o.token;
      firma_ = *o.firma_id;
      kullanici_adi_ = o.kullanici_adi;
      kullanici_ = kullanici_ekle("Öteki", "oteki", "eski1234");
    }
  }

  // The account tables as text; a session's expiry is left out, since every
  // request renews it.
  std::string dokum() {
    std::string d;
    for (const char* sql : {"SELECT * FROM firma ORDER BY id", "SELECT * FROM kullanici ORDER BY id",
                            "SELECT token, kullanici_id, firma_id FROM oturum ORDER BY token",
                            "SELECT * FROM kasa ORDER BY id", "SELECT * FROM grup ORDER BY id"})
      d += json_metni(satir_listesi(sql)) + "\n";
    return d;
  }

  // What an accepted request stored is taken away again, so that the next
  // request meets the same tables.
  void geri_al(const std::string& ad, const Json& cevap, const std::string& once_kullanici) {
    if (ad == "kurulum") {
      for (const char* t : {"oturum", "kullanici", "grup", "kasa", "firma"}) yaz(std::string("DELETE FROM ") + t);
    } else if (ad == "firma_ekle") {
      yaz("DELETE FROM grup WHERE firma_id<>?", Json::array({firma_}));
      yaz("DELETE FROM kasa WHERE firma_id<>?", Json::array({firma_}));
      yaz("DELETE FROM firma WHERE id<>?", Json::array({firma_}));
    } else if (ad == "kullanici_ekle") {
      yaz("DELETE FROM kullanici WHERE id=?", Json::array({cevap["id"]}));
    } else if (ad == "sifre") {
      // The password and salt as they were, so that the current one is right again.
      const Json k = Json::parse(once_kullanici);
      yaz("UPDATE kullanici SET sifre_hash=?, tuz=? WHERE kullanici_adi=?",
          Json::array({k["sifre_hash"], k["tuz"], kullanici_adi_}));
    }
  }

  std::string tok_, kullanici_adi_;
  int64_t firma_ = 0, kullanici_ = 0;
};

TEST_P(DusmancaHesap, Govde) {
  const Govde& g = GOVDELER()[GetParam()];
  const std::string hedef = degistir(degistir(g.hedef, "{firma}", std::to_string(firma_)), "{kullanici}",
                                     std::to_string(kullanici_));
  Json taban = g.taban;
  if (taban.contains("kullanici_adi") && std::string(g.ad) == "giris") taban["kullanici_adi"] = kullanici_adi_;
  if (taban.contains("firma_id")) taban["firma_id"] = firma_;
  if (std::string(g.ad) == "firma_sec") taban["id"] = firma_;
  int kabul = 0, ret = 0;
  for (const auto& [alan, deger] : taban.items()) {
    for (const auto& [ad, ham] : dusmanca_degerler()) {
      const std::string ne = std::string(g.ad) + " " + alan + " = " + ad;
      saat().ilerle(1e6);  // the sign-in limiter forgets the last attempt
      const std::string once = dokum();
      const std::string once_kullanici =
          tok_.empty() ? "" : json_metni(satir_listesi("SELECT sifre_hash, tuz FROM kullanici WHERE kullanici_adi=?",
                                                       Json::array({kullanici_adi_}))[0]);
      Basliklar b = {{YAZMA_BASLIGI, YAZMA_DEGERI}, {"Content-Type", "application/json"}};
      if (!tok_.empty()) b.push_back({"Cookie", std::string(CEREZ) + "=" + tok_});
      const Cevap c = s.istek(g.metod, hedef, govde_yap(taban, alan, ham), b);
      EXPECT_NE(c.durum, 500) << ne << ": " << c.govde.substr(0, 300);
      Json j;
      ASSERT_NO_THROW(j = c.json()) << ne;
      ASSERT_TRUE(j.is_object()) << ne;
      if (c.durum == 200) {
        ++kabul;
        geri_al(g.ad, j, once_kullanici);
        continue;
      }
      ++ret;
      // 413: a body past what a caller without a session may send.
      EXPECT_TRUE(c.durum == 400 || c.durum == 401 || c.durum == 404 || c.durum == 429 ||
                  (c.durum == 413 && tok_.empty()))
          << ne << ": " << c.durum;
      const std::string m = j.value("hata", "");
      EXPECT_TRUE(!m.empty() && m.find("Beklenmeyen hata") == std::string::npos &&
                  m.find("Kayıt kurallara uymuyor") == std::string::npos)
          << ne << ": " << m.substr(0, 300);
      EXPECT_EQ(dokum(), once) << ne << ": reddedilen istek bir şey yazdı";
    }
  }
  EXPECT_GT(ret, 0) << g.ad;
  EXPECT_GT(kabul, 0) << g.ad;
}

INSTANTIATE_TEST_SUITE_P(Rotalar, DusmancaHesap, ::testing::Range<size_t>(0, GOVDELER().size()),
                         [](const auto& p) { return std::string(GOVDELER()[p.param].ad); });

// The cases the table is there for: a value of the wrong type in a member
// the route reads as text is the client's mistake, 400 "Geçersiz veri".
TEST_F(HesapTest, YanlisTurGecersizVeri) {
  struct Durum {
    const char* metod;
    std::string hedef;
    Json govde;
  };
  const std::vector<Durum> KURULUM = {
      {"POST", "/api/kurulum", {{"unvan", 5}, {"ad", "A"}, {"kullanici_adi", "a"}, {"sifre", "1234"}}},
      {"POST", "/api/kurulum", {{"unvan", "U"}, {"ad", {{"x", 1}}}, {"kullanici_adi", "a"}, {"sifre", "1234"}}},
      {"POST", "/api/kurulum", {{"unvan", "U"}, {"ad", "A"}, {"kullanici_adi", "a"}, {"sifre", Json::array({"a"})}}},
      {"POST", "/api/kurulum",
       {{"unvan", "U"}, {"ad", "A"}, {"kullanici_adi", "a"}, {"sifre", "1234"}, {"tel", Json::array({1})}}},
  };
  for (const auto& d : KURULUM) {
    const Cevap c = s.post(d.hedef, d.govde);
    EXPECT_EQ(c.durum, 400) << d.govde.dump();
    EXPECT_EQ(hata_metni(c), "Geçersiz veri") << d.govde.dump();
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM firma"), 0);

  TestOturum o = s.oturum_olustur("yonetici");
  const int64_t diger = kullanici_ekle("Öteki", "oteki", "eski1234");
  const std::vector<Durum> OTURUMLU = {
      {"POST", "/api/kullanicilar", {{"ad", "B"}, {"kullanici_adi", "b"}, {"sifre", Json::array({"a"})}}},
      {"POST", "/api/kullanicilar", {{"ad", true}, {"kullanici_adi", "b"}, {"sifre", "1234"}}},
      {"PUT", "/api/kullanicilar/" + std::to_string(diger),
       {{"ad", "Öteki"}, {"kullanici_adi", "oteki"}, {"sifre", {{"a", 1}}}}},
      {"PUT", "/api/kullanicilar/" + std::to_string(diger), {{"ad", "Öteki"}, {"kullanici_adi", 7}}},
      {"POST", "/api/sifre-degistir", {{"eski", Json::array({TEST_SIFRE})}, {"yeni", "yenisi"}}},
      {"POST", "/api/sifre-degistir", {{"eski", TEST_SIFRE}, {"yeni", 12345}}},
      {"POST", "/api/giris", {{"kullanici_adi", Json::array({o.kullanici_adi})}, {"sifre", TEST_SIFRE}}},
  };
  const Json once = satir_listesi("SELECT * FROM kullanici ORDER BY id");
  for (const auto& d : OTURUMLU) {
    const Cevap c = s.istek(d.metod, d.hedef, d.govde.dump(),
                            {{YAZMA_BASLIGI, YAZMA_DEGERI}, {"Cookie", std::string(CEREZ) + "=" + o.token}});
    EXPECT_EQ(c.durum, 400) << d.metod << " " << d.hedef << " " << d.govde.dump();
    EXPECT_EQ(hata_metni(c), "Geçersiz veri") << d.govde.dump();
  }
  EXPECT_EQ(satir_listesi("SELECT * FROM kullanici ORDER BY id"), once);
}

}  // namespace
