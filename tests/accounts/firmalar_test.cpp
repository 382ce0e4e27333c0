// Company administration through the real server.
#include "accounts/hesap_test.h"

namespace {

// Sends company create, update and list requests to the server and then reads the tables directly,
// so what was stored is checked as well as what was answered. The set-up starts with the base
// class, then opens an administrator's session and keeps the id of that session's company, which
// the update tests use as their target. Rows that a test needs but the routes do not provide are
// written straight to the database. Refusal tests take a count or a whole row beforehand and
// compare it once all the bad requests have been sent.
class FirmaTest : public HesapTest {
 protected:
  void SetUp() override {
    HesapTest::SetUp();
    yonetici = s.oturum_olustur("yonetici");
    // The session is opened with a company, so the optional holds a value here; passing false as
    // the second argument, as the list test does, opens one without.
    fid = *yonetici.firma_id;
  }
  // Reads the row afresh on each call; an id with no row gives null instead of an index into an
  // empty array.
  Json firma(int64_t id) {
    auto r = satir_listesi("SELECT * FROM firma WHERE id=?", Json::array({id}));
    return r.empty() ? Json(nullptr) : r[0];
  }
  TestOturum yonetici;
  int64_t fid = 0;
};

TEST_F(FirmaTest, EkleKirpilmisUnvanVarsayilanlarVeKasa) {
  // One request carries a name with blanks around it and two ids that the client may not decide,
  // the till's and the company's own.
  Cevap c = s.post("/api/firmalar", {{"unvan", "  Yeni Firma  "}, {"varsayilan_kasa_id", 7}, {"id", 500}},
                   yonetici.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  const int64_t id = c.json()["id"];
  // Comparing the whole object means that any member besides the id fails the test.
  EXPECT_EQ(c.json(), (Json{{"id", id}}));
  EXPECT_NE(id, 500);
  Json f = firma(id);
  EXPECT_EQ(f["unvan"], "Yeni Firma");
  EXPECT_EQ(f["aktif"], 1);
  EXPECT_EQ(f["varsayilan_kdv"], 20.0);
  EXPECT_TRUE(f["yetkili"].is_null());
  const Json kasa = deger("SELECT id FROM kasa WHERE firma_id=? AND kod='K00001' AND ad='Merkez Kasa'",
                          Json::array({id}));
  EXPECT_NE(kasa, 0);
  EXPECT_EQ(f["varsayilan_kasa_id"], kasa);  // the new till, not the 7 that was sent
  // Sorting by id makes the order of the three groups part of the check, not just their names.
  EXPECT_EQ(satir_listesi("SELECT ad FROM grup WHERE firma_id=? ORDER BY id", Json::array({id})),
            Json::parse(R"([{"ad":"Müşteriler"},{"ad":"Tedarikçiler"},{"ad":"Genel"}])"));

  // An inactive company gets its defaults all the same.
  c = s.post("/api/firmalar", {{"unvan", "Kapalı"}, {"aktif", false}}, yonetici.token);
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(firma(c.json()["id"])["aktif"], 0);
  EXPECT_EQ(deger("SELECT COUNT(*) FROM grup WHERE firma_id=?", Json::array({c.json()["id"]})), 3);
}

TEST_F(FirmaTest, EkleReddiHicbirSeyYazmaz) {
  const Json sayi0 = deger("SELECT COUNT(*) FROM firma");
  // The first three bodies differ only in how the name is missing: absent, blank or null. The
  // others have a valid name, so the refusal can only come from their second field.
  const std::pair<Json, std::string> durumlar[] = {
      {Json::object(), "Firma ünvanı zorunludur"},
      {{{"unvan", "   "}}, "Firma ünvanı zorunludur"},
      {{{"unvan", nullptr}}, "Firma ünvanı zorunludur"},
      {{{"unvan", "F"}, {"logo", "resim"}}, "Logo geçersiz veya çok büyük (en fazla ~500 KB)"},
      {{{"unvan", "F"}, {"varsayilan_kdv", "%18"}}, "Geçersiz sayı: %18"},
      {{{"unvan", "F"}, {"varsayilan_kasa_id", "bir"}}, "Geçersiz değer: bir"},
  };
  for (const auto& [govde, hata] : durumlar) {
    Cevap c = s.post("/api/firmalar", govde, yonetici.token);
    EXPECT_EQ(c.durum, 400) << govde.dump();
    EXPECT_EQ(hata_metni(c), hata);
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM firma"), sayi0);
  // Zero holds because the session's company comes without a till; any till found here would be
  // left over from a refused request.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kasa"), 0);
}

// Each field's conversion, sent alone through PUT.
TEST_F(FirmaTest, FirmaVerisininDonusumleri) {
  // The prefix is 22 bytes long, so the whole text is exactly 700000 bytes, the longest logo
  // accepted here; the refusals below add one more letter to it.
  const std::string logo = "data:image/png;base64," + std::string(700000 - 22, 'A');
  ASSERT_EQ(logo.size(), 700000u);
  struct Durum {
    const char* alan;
    Json gonderilen;
    Json saklanan;
  };
  // In "1.2,5" the dot is dropped and the comma is the decimal sign, giving 12.5. The flag goes by
  // truthiness: the text "0" is not empty and so gives 1, while the number 0, false and an empty
  // array give 0. An empty logo becomes null, but an empty yetkili stays an empty text.
  const Durum durumlar[] = {
      {"varsayilan_kdv", "", 20.0},         {"varsayilan_kdv", nullptr, 20.0},
      {"varsayilan_kdv", "18", 18.0},       {"varsayilan_kdv", true, 1.0},
      {"varsayilan_kdv", "1.2,5", 12.5}, {"varsayilan_kdv", 8, 8.0},
      {"varsayilan_kasa_id", "0", nullptr}, {"varsayilan_kasa_id", 0, nullptr},
      {"varsayilan_kasa_id", "", nullptr},  {"aktif", "0", 1},
      {"aktif", 0, 0},                      {"aktif", false, 0},
      {"aktif", "evet", 1},                 {"aktif", Json::array(), 0},
      {"logo", logo, logo},                 {"logo", "", nullptr},
      {"logo", nullptr, nullptr},           {"yetkili", "", ""},
      {"yetkili", nullptr, nullptr},        {"yetkili", "  Ali  ", "Ali"},
      {"vergi_no", 12345, "12345"},         {"eposta", " a@b.c\n", "a@b.c"},
  };
  for (const Durum& d : durumlar) {
    // Cut to 40 characters, since one of the values is the 700000-byte logo.
    SCOPED_TRACE(std::string(d.alan) + " = " + d.gonderilen.dump().substr(0, 40));
    Cevap c = s.put("/api/firmalar/" + std::to_string(fid), {{d.alan, d.gonderilen}}, yonetici.token);
    ASSERT_EQ(c.durum, 200) << c.govde.substr(0, 200);
    EXPECT_EQ(firma(fid)[d.alan], d.saklanan);
    EXPECT_EQ(c.json()[d.alan], d.saklanan);
  }
  // Refusals: the first bad field in list order answers, nothing changes.
  const Json once = firma(fid);
  // In the body with two bad fields the till stands before the rate, yet the rate's message is
  // expected, so the order is the server's and not the body's. "1.234,5" reads as 1234.5: it is a
  // valid number and fails on the range.
  const std::pair<Json, std::string> redler[] = {
      {{{"logo", logo + "A"}}, "Logo geçersiz veya çok büyük (en fazla ~500 KB)"},
      {{{"logo", "http://x/y.png"}}, "Logo geçersiz veya çok büyük (en fazla ~500 KB)"},
      {{{"logo", 5}}, "Logo geçersiz veya çok büyük (en fazla ~500 KB)"},
      {{{"varsayilan_kasa_id", "1.5"}, {"varsayilan_kdv", "x"}}, "Geçersiz sayı: x"},
      // A rate that no line of a document would take.
      {{{"varsayilan_kdv", "1.234,5"}}, "Varsayılan KDV oranı 0 ile 100 arasında olmalı"},
      {{{"varsayilan_kdv", -1}}, "Varsayılan KDV oranı 0 ile 100 arasında olmalı"},
      {{{"unvan", "   "}}, "Firma ünvanı zorunludur"},
      {{{"unvan", nullptr}}, "Firma ünvanı zorunludur"},
  };
  for (const auto& [govde, hata] : redler) {
    Cevap c = s.put("/api/firmalar/" + std::to_string(fid), govde, yonetici.token);
    EXPECT_EQ(c.durum, 400) << govde.dump().substr(0, 60);
    EXPECT_EQ(hata_metni(c), hata);
  }
  EXPECT_EQ(firma(fid), once);
}

TEST_F(FirmaTest, GuncelleYalnizcaGonderilenleriDegistirirTumSatiriCevaplar) {
  // Two known values, so that sending only tel later shows il left untouched.
  yaz("UPDATE firma SET il='Ankara', tel='1' WHERE id=?", Json::array({fid}));
  const Json once = firma(fid);
  Cevap c = s.put("/api/firmalar/" + std::to_string(fid), Json::object(), yonetici.token);
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(c.json(), once);  // the whole row, every column in order

  // Fields that may not be set, and one that does not exist, are ignored without an error; the
  // valid ones beside them are still stored.
  c = s.put("/api/firmalar/" + std::to_string(fid),
            {{"tel", "2"}, {"unvan", " Yeni Ad "}, {"id", 99}, {"olusturma", "x"}, {"bilinmeyen", 1}},
            yonetici.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json sonra = firma(fid);
  EXPECT_EQ(c.json(), sonra);
  EXPECT_EQ(sonra["unvan"], "Yeni Ad");
  EXPECT_EQ(sonra["tel"], "2");
  EXPECT_EQ(sonra["il"], "Ankara");
  EXPECT_EQ(sonra["id"], fid);
  EXPECT_EQ(sonra["olusturma"], once["olusturma"]);
  std::vector<std::string> sutunlar;
  // items() refers to the object it walks, so the answer is kept in a variable that outlives the
  // loop.
  const Json cevap = c.json();
  for (const auto& [k, v] : cevap.items()) sutunlar.push_back(k);
  EXPECT_EQ(sutunlar.front(), "id");
  EXPECT_EQ(sutunlar.back(), "olusturma");
  // A column added to the company table or removed from it changes this count.
  EXPECT_EQ(sutunlar.size(), 19u);
}

TEST_F(FirmaTest, GuncelleOlmayanFirma404KotuGovdeyleBile) {
  // The second id does not fit in 64 bits and must still end as not found. The bad rate would give
  // 400 if the body were checked before the company was looked up.
  for (const std::string yol : {"/api/firmalar/9999", "/api/firmalar/99999999999999999999999"}) {
    Cevap c = s.put(yol, {{"varsayilan_kdv", "x"}}, yonetici.token);
    EXPECT_EQ(c.durum, 404) << yol;
    EXPECT_EQ(hata_metni(c), "Firma bulunamadı");
  }
}

// The default till must be one of the company's own tills.
TEST_F(FirmaTest, VarsayilanKasaFirmanınKendiKasasiOlmali) {
  // A company created through the route gets its own till, which gives a till that exists but
  // belongs to another company.
  Cevap b = s.post("/api/firmalar", {{"unvan", "Başka"}}, yonetici.token);
  ASSERT_EQ(b.durum, 200);
  const int64_t baska = b.json()["id"];
  const Json baska_kasa = deger("SELECT id FROM kasa WHERE firma_id=?", Json::array({baska}));
  yaz("INSERT INTO kasa (firma_id, kod, ad) VALUES (?, 'K00001', 'Kasa')", Json::array({fid}));
  const Json kendi_kasa = deger("SELECT id FROM kasa WHERE firma_id=?", Json::array({fid}));

  Cevap c = s.put("/api/firmalar/" + std::to_string(fid), {{"varsayilan_kasa_id", baska_kasa}}, yonetici.token);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Kasa/banka hesabı bulunamadı");
  // An id that no till has gets the same message as another company's till, so the answer does not
  // tell the two apart.
  c = s.put("/api/firmalar/" + std::to_string(fid), {{"varsayilan_kasa_id", 424242}}, yonetici.token);
  EXPECT_EQ(hata_metni(c), "Kasa/banka hesabı bulunamadı");
  EXPECT_TRUE(firma(fid)["varsayilan_kasa_id"].is_null());

  // dump() turns the id into text, such as 2 into "2"; digits sent as text are accepted and stored
  // as the number.
  c = s.put("/api/firmalar/" + std::to_string(fid), {{"varsayilan_kasa_id", kendi_kasa.dump()}}, yonetici.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(firma(fid)["varsayilan_kasa_id"], kendi_kasa);
  c = s.put("/api/firmalar/" + std::to_string(fid), {{"varsayilan_kasa_id", nullptr}}, yonetici.token);
  ASSERT_EQ(c.durum, 200);
  EXPECT_TRUE(firma(fid)["varsayilan_kasa_id"].is_null());
}

TEST_F(FirmaTest, ListeHerkeseAcikPasiflerDahilBaytSirasinda) {
  firma_ekle("Çınar");
  firma_ekle("ahşap", 0);
  // The logo is filled in so that the exact key list below also shows it being left out.
  yaz("UPDATE firma SET unvan='Zebra', il='Van', vergi_no='42', logo='data:image/png;x' WHERE id=?",
      Json::array({fid}));
  TestOturum kasiyer = s.oturum_olustur("kasiyer");
  TestOturum firmasiz = s.oturum_olustur("kullanici", false);
  for (const std::string& tok : {yonetici.token, kasiyer.token, firmasiz.token}) {
    Cevap c = s.get("/api/firmalar", tok);
    ASSERT_EQ(c.durum, 200) << c.govde;
    Json j = c.json();
    std::vector<std::string> unvanlar;
    for (const Json& f : j) unvanlar.push_back(f["unvan"]);
    // Capitals A to Z, then small letters, then letters beyond ASCII.
    ASSERT_GE(unvanlar.size(), 3u);
    // std::string compares bytes as unsigned values: Z is 0x5A, a is 0x61 and the UTF-8 form of Ç
    // begins with 0xC3, hence Zebra, ahşap, Çınar.
    EXPECT_TRUE(std::is_sorted(unvanlar.begin(), unvanlar.end()));
    EXPECT_EQ(unvanlar.back(), "Çınar");
    // This company was added as inactive, so finding it here shows that the list does not filter
    // on aktif.
    EXPECT_EQ(unvanlar[unvanlar.size() - 2], "ahşap");
    for (const Json& f : j) {
      std::vector<std::string> k;
      for (const auto& [ad, v] : f.items()) k.push_back(ad);
      EXPECT_EQ(k, (std::vector<std::string>{"id", "unvan", "vergi_no", "il", "aktif"}));
    }
  }
  Cevap g = s.get("/api/firmalar");
  EXPECT_EQ(g.durum, 401);
}

TEST_F(FirmaTest, YonetimYalnizcaYoneticiye) {
  TestOturum k = s.oturum_olustur("kullanici");
  Cevap c = s.post("/api/firmalar", {{"unvan", "X"}}, k.token);
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Bu işlem için yönetici yetkisi gerekir");
  c = s.put("/api/firmalar/" + std::to_string(fid), {{"unvan", "X"}}, k.token);
  EXPECT_EQ(c.durum, 403);
  // Without a session the answer is 401; the 403 above is for a caller who is signed in but has
  // the wrong role.
  EXPECT_EQ(s.post("/api/firmalar", {{"unvan", "X"}}).durum, 401);
}

}  // namespace
