// Sign-in, the limiter's answers, sign-out and company choice through the
// real server.
#include <chrono>
#include <future>

#include "accounts/hesap_test.h"

namespace {

using namespace std::chrono_literals;
using GirisTest = HesapTest;

const std::string HATALI = "Kullanıcı adı veya şifre hatalı";
std::string kilit_metni(const char* sure) {
  return std::string("Çok fazla hatalı giriş denemesi. Lütfen ") + sure + " sonra tekrar deneyin.";
}

TEST_F(GirisTest, AdKirpilirVeAZHarfBuyuklugunuGozetmez) {
  const int64_t id = kullanici_ekle("Ahmet Kaya", "Ahmet", "parola1");
  const int64_t fid = firma_ekle("Bir");
  for (const char* ad : {"Ahmet", "ahmet", "AHMET", "  ahmet\t"}) {
    SCOPED_TRACE(ad);
    Cevap c = giris(ad, "parola1");
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), (Json{{"tamam", true}}));
    ASSERT_TRUE(c.cerez() && c.cerez()->size() == 43);
    // The cookie names a session of that user on the company.
    Cevap f = s.get("/api/firmalar", *c.cerez());
    EXPECT_EQ(f.durum, 200);
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM oturum WHERE kullanici_id=? AND firma_id=?", Json::array({id, fid})), 4);
  EXPECT_TRUE(deger("SELECT son_giris FROM kullanici WHERE id=?", Json::array({id})).is_string());
  // The password is not trimmed; the name's collation folds A to Z only.
  EXPECT_EQ(giris("ahmet", " parola1").durum, 401);
  kullanici_ekle("İlker", "İlker", "parola1");
  EXPECT_EQ(giris("ilker", "parola1").durum, 401);
  EXPECT_EQ(giris("İlker", "parola1").durum, 200);
}

// Four failures, the lock, the right password refused while locked, and the
// whole allowance back after a success.
TEST_F(GirisTest, SinirlayicininCevaplari) {
  kullanici_ekle("Ahmet", "ahmet", "dogru1");
  std::vector<std::pair<int, std::string>> cevaplar;
  auto dene = [&](const std::string& ad, const std::string& sifre) {
    Cevap c = giris(ad, sifre);
    cevaplar.emplace_back(c.durum, hata_metni(c));
    return c;
  };
  dene("ahmet", "x");
  dene("AHMET", "x");  // other capitals share the count
  dene(" ahmet ", "x");
  dene("ahmet", "x");
  dene("Ahmet", "x");
  const std::vector<std::pair<int, std::string>> beklenen = {
      {401, HATALI},
      {401, HATALI},
      {401, HATALI + " (kalan deneme hakkı: 2)"},
      {401, HATALI + " (kalan deneme hakkı: 1)"},
      {429, kilit_metni("5 dakika")},
  };
  EXPECT_EQ(cevaplar, beklenen);
  EXPECT_EQ(duraklama.load(), 5);

  // Locked: even the right password is refused, at once, and not counted.
  Cevap c = giris("ahmet", "dogru1");
  EXPECT_EQ(c.durum, 429);
  EXPECT_EQ(hata_metni(c), kilit_metni("5 dakika"));
  EXPECT_FALSE(c.cerez());
  EXPECT_EQ(duraklama.load(), 5);
  saat().ilerle(200);
  EXPECT_EQ(hata_metni(giris("ahmet", "dogru1")), kilit_metni("2 dakika"));
  saat().ilerle(100);
  EXPECT_EQ(giris("ahmet", "dogru1").durum, 200);

  // A success gives the pair its whole allowance back.
  cevaplar.clear();
  for (int i = 0; i < 4; ++i) dene("ahmet", "x");
  ASSERT_EQ(giris("ahmet", "dogru1").durum, 200);
  for (int i = 0; i < 4; ++i) dene("ahmet", "x");
  EXPECT_EQ(cevaplar[4], cevaplar[0]);
  EXPECT_EQ(cevaplar[6].second, HATALI + " (kalan deneme hakkı: 2)");
  EXPECT_EQ(cevaplar[7].second, HATALI + " (kalan deneme hakkı: 1)");
}

TEST_F(GirisTest, PasifKullaniciYanlisSifreGibiSayilir) {
  kullanici_ekle("Pasif", "pasif", "dogru1", "kullanici", 0);
  Cevap c = giris("pasif", "dogru1");
  EXPECT_EQ(c.durum, 401);
  EXPECT_EQ(hata_metni(c), HATALI);
  EXPECT_EQ(duraklama.load(), 1);
  EXPECT_FALSE(c.cerez());
  EXPECT_EQ(deger("SELECT COUNT(*) FROM oturum"), 0);
}

// Twenty failures from one address under twenty names lock the address.
TEST_F(GirisTest, AdresSiniri) {
  kullanici_ekle("Veli", "veli", "dogru1");
  for (int i = 1; i <= 20; ++i) {
    Cevap c = giris("kimse" + std::to_string(i), "x");
    ASSERT_EQ(c.durum, 401) << i;  // the twentieth too: its pair has attempts left
    ASSERT_EQ(hata_metni(c), HATALI);
  }
  Cevap c = giris("veli", "dogru1");
  EXPECT_EQ(c.durum, 429);
  EXPECT_EQ(hata_metni(c), kilit_metni("15 dakika"));
  saat().ilerle(899);
  EXPECT_EQ(giris("veli", "dogru1").durum, 429);
  saat().ilerle(2);
  EXPECT_EQ(giris("veli", "dogru1").durum, 200);
}

// An unknown name costs the same password hashing as a wrong password. The
// floor of a request is one hash: the shortest unknown-name attempt is set
// against the shortest hash measured here (a request without the hash takes
// a millisecond or two, far below).
TEST_F(GirisTest, BilinmeyenAdYanlisSifreKadarSurer) {
  kullanici_ekle("Ali", "ali", "dogru1");
  using saat_t = std::chrono::steady_clock;
  auto olc = [](auto&& f) {
    auto t0 = saat_t::now();
    f();
    return std::chrono::duration<double>(saat_t::now() - t0).count();
  };
  double hash = 1e9, bilinmeyen = 1e9, yanlis = 1e9;
  for (int i = 0; i < 4; ++i) {
    hash = std::min(hash, olc([] { (void)sifre_hash("yanlis"); }));
    bilinmeyen = std::min(bilinmeyen, olc([&] { EXPECT_EQ(giris("yok" + std::to_string(i), "yanlis").durum, 401); }));
    yanlis = std::min(yanlis, olc([&] { EXPECT_EQ(giris("ali", "yanlis").durum, 401); }));
  }
  EXPECT_GT(bilinmeyen, hash * 0.3) << "bir özet " << hash << " s, bilinmeyen ad " << bilinmeyen
                                    << " s, yanlış şifre " << yanlis << " s";
}

// The pause of a failed sign-in holds no lock that other writers need.
TEST_F(GirisTest, BeklemeYazmaKilidiniTutmaz) {
  const std::string yonetici = s.oturum_hazirla();
  std::promise<void> basladi;
  std::promise<void> birak;
  std::shared_future<void> birakildi = birak.get_future().share();
  GIRIS_SINIRI.bekleme_ayarla([&](double) {
    if (++duraklama == 1) basladi.set_value();
    birakildi.wait();
  });
  auto deneme = std::async(std::launch::async, [&] { return giris("yok", "yanlis"); });
  ASSERT_EQ(basladi.get_future().wait_for(30s), std::future_status::ready);

  // A second attempt from the same address waits for its turn, and waits
  // without the write lock too.
  auto ikinci = std::async(std::launch::async, [&] { return giris("yok2", "yanlis"); });
  std::this_thread::sleep_for(100ms);
  // Meanwhile an administrator's writing request runs to its end.
  auto yazan = std::async(std::launch::async, [&] { return s.post("/api/firmalar", {{"unvan", "Yeni"}}, yonetici); });
  const bool bitti = yazan.wait_for(30s) == std::future_status::ready;
  birak.set_value();
  EXPECT_TRUE(bitti) << "yazan istek, hatalı girişin beklemesini bekledi";
  EXPECT_EQ(yazan.get().durum, 200);
  Cevap c = deneme.get();
  EXPECT_EQ(c.durum, 401);
  EXPECT_EQ(hata_metni(c), HATALI);
  EXPECT_EQ(ikinci.get().durum, 401);
  EXPECT_EQ(duraklama.load(), 2);
}

TEST_F(GirisTest, IstenenFirmaYoksaEnKucukIdliAktifFirma) {
  const int64_t pasif = firma_ekle("Pasif", 0);
  const int64_t ilk = firma_ekle("İlk");
  const int64_t ikinci = firma_ekle("İkinci");
  const int64_t uid = kullanici_ekle("Can", "can", "dogru1");
  struct Durum {
    Json firma_id;
    int64_t beklenen;
  };
  const Durum durumlar[] = {
      {ikinci, ikinci}, {std::to_string(ikinci), ikinci}, {pasif, ilk}, {9999, ilk},
      {"0", ilk},       {0, ilk},                         {"", ilk},    {nullptr, ilk},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.firma_id.dump());
    yaz("DELETE FROM oturum");
    Cevap c = giris("can", "dogru1", {{"firma_id", d.firma_id}});
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(deger("SELECT firma_id FROM oturum WHERE kullanici_id=?", Json::array({uid})), d.beklenen);
  }
  // Without an active company the session has none: company routes ask for one.
  yaz("UPDATE firma SET aktif=0");
  yaz("DELETE FROM oturum");
  Cevap c = giris("can", "dogru1");
  ASSERT_EQ(c.durum, 200);
  EXPECT_TRUE(satir_listesi("SELECT firma_id FROM oturum")[0]["firma_id"].is_null());
  EXPECT_EQ(s.get("/api/firmalar", *c.cerez()).durum, 200);  // a `giris` route

  // A firma_id that is no whole number: 400 after the password test, no
  // session, and the pair's failures are already forgotten.
  yaz("DELETE FROM oturum");
  for (int i = 0; i < 3; ++i) giris("can", "x");
  c = giris("can", "dogru1", {{"firma_id", "abc"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Geçersiz değer: abc");
  EXPECT_FALSE(c.cerez());
  EXPECT_EQ(deger("SELECT COUNT(*) FROM oturum"), 0);
  EXPECT_EQ(hata_metni(giris("can", "x")), HATALI);  // the count starts again
}

TEST_F(GirisTest, MetinOlmayanAdVeSifre) {
  kullanici_ekle("Can", "can", "dogru1");
  Cevap c = s.post("/api/giris", {{"kullanici_adi", Json::array({"can"})}, {"sifre", "dogru1"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Geçersiz veri");
  c = s.post("/api/giris", {{"kullanici_adi", "can"}, {"sifre", 1234}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(duraklama.load(), 0);
  // The empty forms are the empty text: a failed attempt.
  c = s.post("/api/giris", {{"kullanici_adi", false}, {"sifre", 0}});
  EXPECT_EQ(c.durum, 401);
}

TEST_F(GirisTest, GirisFirmalariAktifOlanlarBaytSirasinda) {
  firma_ekle("Çelik");
  firma_ekle("armut");
  firma_ekle("Zeytin");
  firma_ekle("Kapalı", 0);
  Cevap c = s.get("/api/giris-firmalar");
  ASSERT_EQ(c.durum, 200);
  Json j = c.json();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0]["unvan"], "Zeytin");
  EXPECT_EQ(j[1]["unvan"], "armut");
  EXPECT_EQ(j[2]["unvan"], "Çelik");
  std::vector<std::string> anahtarlar;
  for (const auto& [k, v] : j[0].items()) anahtarlar.push_back(k);
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"id", "unvan"}));
}

TEST_F(GirisTest, CikisOturumuSilerCereziTemizler) {
  TestOturum o = s.oturum_olustur("kullanici");
  TestOturum diger = s.oturum_olustur("kullanici");
  Cevap c = s.post("/api/cikis", Json::object(), o.token);
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(c.json(), (Json{{"tamam", true}}));
  EXPECT_EQ(c.cerez(), std::optional<std::string>(""));
  Cevap f = s.get("/api/firmalar", o.token);
  EXPECT_EQ(f.durum, 401);
  EXPECT_EQ(s.get("/api/firmalar", diger.token).durum, 200);
  // Without a session, or with a stale one: the same answer, nothing deleted.
  for (const std::string& tok : {std::string(), o.token, std::string("bilinmeyen")}) {
    Cevap b = s.post("/api/cikis", Json::object(), tok);
    EXPECT_EQ(b.durum, 200);
    EXPECT_EQ(b.cerez(), std::optional<std::string>(""));
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM oturum"), 1);
}

TEST_F(GirisTest, FirmaSecimi) {
  TestOturum o = s.oturum_olustur("kasiyer", false);  // no company yet; any role may choose
  const int64_t a = firma_ekle("A");
  const int64_t pasif = firma_ekle("P", 0);
  EXPECT_EQ(s.get("/api/durum", o.token).durum, 200);
  Cevap c = s.post("/api/firma-sec", {{"id", a}}, o.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), (Json{{"tamam", true}}));
  EXPECT_FALSE(c.cerez());
  EXPECT_EQ(deger("SELECT firma_id FROM oturum"), a);

  struct Durum {
    Json id;
    std::string hata;
  };
  const Durum durumlar[] = {
      {pasif, "Firma bulunamadı"}, {9999, "Firma bulunamadı"}, {0, "Firma bulunamadı"},
      {nullptr, "Firma bulunamadı"}, {"abc", "Geçersiz değer: abc"},
  };
  for (const Durum& d : durumlar) {
    Cevap r = s.post("/api/firma-sec", {{"id", d.id}}, o.token);
    EXPECT_EQ(r.durum, 400) << d.id;
    EXPECT_EQ(hata_metni(r), d.hata);
  }
  EXPECT_EQ(hata_metni(s.post("/api/firma-sec", Json::object(), o.token)), "Firma bulunamadı");
  EXPECT_EQ(deger("SELECT firma_id FROM oturum"), a);
  EXPECT_EQ(s.post("/api/firma-sec", {{"id", a}}).durum, 401);  // needs a session
}

}  // namespace
