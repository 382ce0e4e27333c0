// First-run set-up through the real server.
#include <algorithm>
#include <future>

#include "accounts/hesap_test.h"

namespace {

// Checks that the first set-up request creates a company, its cash box, its groups, an
// administrator and a signed-in session together, or none of them. tam_govde gives a valid body
// whose padded fields show which values are trimmed. The KurulumTest cases share the account
// fixture and cover the created rows, the refusal once a user exists, and simultaneous requests.
// KurulumGovde stays outside the fixture because one accepted body closes set-up for its database,
// so it starts a server for each case.
Json tam_govde() {
  return {{"unvan", "  Deniz Ticaret  "}, {"ad", " Ayşe Yılmaz "}, {"kullanici_adi", " ayse "},
          {"sifre", "gizli1"},          {"vergi_no", " 123 "},       {"il", "İzmir"}};
}

using KurulumTest = HesapTest;

TEST_F(KurulumTest, IlkKurulumFirmaVarsayilanlarYoneticiVeOturumYapar) {
  Cevap c = s.post("/api/kurulum", tam_govde());
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), (Json{{"tamam", true}}));
  // Has to stop the test on failure, since the cookie is dereferenced further down.
  ASSERT_TRUE(c.cerez() && !c.cerez()->empty());

  Json f = satir_listesi("SELECT * FROM firma");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]["unvan"], "Deniz Ticaret");
  EXPECT_EQ(f[0]["vergi_no"], " 123 ");  // optional fields are stored as sent
  EXPECT_EQ(f[0]["il"], "İzmir");
  EXPECT_TRUE(f[0]["tel"].is_null());
  EXPECT_TRUE(f[0]["vergi_dairesi"].is_null());
  EXPECT_EQ(f[0]["varsayilan_kdv"], 20.0);
  EXPECT_EQ(f[0]["aktif"], 1);
  const int64_t fid = f[0]["id"];

  Json k = satir_listesi("SELECT id, firma_id, kod, ad, aciklama, aktif FROM kasa");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0]["kod"], "K00001");
  EXPECT_EQ(k[0]["ad"], "Merkez Kasa");
  EXPECT_TRUE(k[0]["aciklama"].is_null());
  EXPECT_EQ(k[0]["firma_id"], fid);
  // The company and its cash box refer to each other: the box carries firma_id and the company
  // names the box as its default.
  EXPECT_EQ(f[0]["varsayilan_kasa_id"], k[0]["id"]);

  // Ordering by id makes the order in which the groups are created part of what is checked.
  EXPECT_EQ(satir_listesi("SELECT tur, ad FROM grup WHERE firma_id=? ORDER BY id", Json::array({fid})),
            (Json::parse(R"([{"tur":"cari","ad":"Müşteriler"},{"tur":"cari","ad":"Tedarikçiler"},)"
                         R"({"tur":"stok","ad":"Genel"}])")));

  Json u = satir_listesi("SELECT id, ad, kullanici_adi, rol, aktif, son_giris, length(sifre_hash) h, "
                         "length(tuz) t FROM kullanici");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0]["ad"], "Ayşe Yılmaz");
  EXPECT_EQ(u[0]["kullanici_adi"], "ayse");
  EXPECT_EQ(u[0]["rol"], "yonetici");
  EXPECT_EQ(u[0]["aktif"], 1);
  // Set-up counts as a sign-in, so the last sign-in time is filled without a call to /api/giris.
  EXPECT_TRUE(u[0]["son_giris"].is_string());
  EXPECT_EQ(u[0]["h"], 64);
  EXPECT_EQ(u[0]["t"], 32);

  Json o = satir_listesi("SELECT kullanici_id, firma_id FROM oturum");
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0]["kullanici_id"], u[0]["id"]);
  EXPECT_EQ(o[0]["firma_id"], fid);

  // The cookie is a working administrator's session on that company.
  Cevap l = s.get("/api/kullanicilar", *c.cerez());
  EXPECT_EQ(l.durum, 200) << l.govde;
  // The password works for signing in.
  EXPECT_EQ(giris("AYSE", "gizli1").durum, 200);
}

TEST_F(KurulumTest, KullaniciVarkenReddedilir) {
  ASSERT_EQ(s.post("/api/kurulum", tam_govde()).durum, 200);
  Cevap c = s.post("/api/kurulum", tam_govde());
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Kurulum zaten yapılmış");
  EXPECT_FALSE(c.cerez());
  // Every user inactive: still refused, before the body is read.
  yaz("UPDATE kullanici SET aktif=0");
  // An empty body would get 400 if it were validated first; the 403 shows that the user check
  // comes before it and counts inactive users too.
  c = s.post("/api/kurulum", Json::object());
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Kurulum zaten yapılmış");
  EXPECT_EQ(deger("SELECT COUNT(*) FROM firma"), 1);
}

// The hashing runs with the write lock let go; the second of two set-ups
// at once still finds the first one's user.
TEST_F(KurulumTest, AyniAndaIkiKurulumdanBiriKazanir) {
  std::vector<std::future<Cevap>> f;
  for (int i = 0; i < 4; ++i) {
    // Each request has its own sign-in name, so the losers cannot be stopped by a taken name and
    // must meet the check for an existing user. The body is captured by value because g ends with
    // each turn of the loop while the thread may still be using it.
    Json g = tam_govde();
    g["kullanici_adi"] = "k" + std::to_string(i);
    f.push_back(std::async(std::launch::async, [this, g] { return s.post("/api/kurulum", g); }));
  }
  std::vector<int> durumlar;
  for (auto& x : f) durumlar.push_back(x.get().durum);
  std::sort(durumlar.begin(), durumlar.end());
  // The losers get the 403 of a finished set-up and not a 400 or a server error. The counts below
  // show that they left no company, user or cash box behind.
  EXPECT_EQ(durumlar, (std::vector<int>{200, 403, 403, 403}));
  EXPECT_EQ(deger("SELECT COUNT(*) FROM firma"), 1);
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kullanici"), 1);
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kasa"), 1);
}

// Each case on a fresh database.
TEST(KurulumGovde, ZorunlularVeSifre) {
  const char* ZORUNLU = "Firma ünvanı, adınız ve kullanıcı adı zorunludur";
  const char* KISA = "Şifre en az 4 karakter olmalı";
  struct Durum {
    Json govde;
    int durum;
    const char* hata;
  };
  const Json tam = {{"unvan", "F"}, {"ad", "A"}, {"kullanici_adi", "k"}, {"sifre", "1234"}};
  // Both helpers change a copy of tam, so each case differs from a valid body in one field.
  auto ile = [&](const char* k, const Json& v) {
    Json g = tam;
    g[k] = v;
    return g;
  };
  auto olmadan = [&](const char* k) {
    Json g = tam;
    g.erase(k);
    return g;
  };
  // For the required texts, null and 0 count as empty and give the required message, while 5 is a
  // wrong type and gives "Geçersiz veri". The password follows the same split: false is empty and
  // so too short, an array is invalid. A null hata marks a body that is accepted.
  const Durum durumlar[] = {
      {Json::object(), 400, ZORUNLU},  // the required test comes before the password's
      {ile("unvan", "   "), 400, ZORUNLU},
      {ile("ad", nullptr), 400, ZORUNLU},
      {ile("kullanici_adi", 0), 400, ZORUNLU},
      {olmadan("ad"), 400, ZORUNLU},
      {olmadan("sifre"), 400, KISA},
      {ile("sifre", "abc"), 400, KISA},
      {ile("sifre", false), 400, KISA},
      {ile("sifre", "    "), 200, nullptr},  // blanks count
      {ile("sifre", "şşşş"), 200, nullptr},  // characters, not bytes
      {ile("sifre", "şşş"), 400, KISA},      // six bytes, three characters
      {ile("vergi_no", Json::array({1})), 400, "Geçersiz veri"},  // no column form
      {ile("unvan", 5), 400, "Geçersiz veri"},                   // neither text nor empty
      {ile("sifre", Json::array({"abcd"})), 400, "Geçersiz veri"},
      {ile("vergi_no", Json(UINT64_MAX)), 200, nullptr},  // kept as its text
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.govde.dump());
    // A new server for each case; after the first accepted body a shared one would answer 403 to
    // all later ones.
    TestSunucu s;
    Cevap c = s.post("/api/kurulum", d.govde);
    EXPECT_EQ(c.durum, d.durum) << c.govde;
    if (d.hata) {
      EXPECT_EQ(hata_metni(c), d.hata);
    }
    Baglanti con = s.baglan();
    // The same number is expected in all four tables: a refused body leaves no row in them, an
    // accepted one leaves exactly one in each.
    const int beklenen = d.durum == 200 ? 1 : 0;
    EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM firma"), beklenen);
    EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM kasa"), beklenen);
    EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM kullanici"), beklenen);
    EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM oturum"), beklenen);
    EXPECT_EQ(c.cerez().has_value(), d.durum == 200);
  }
}

}  // namespace
