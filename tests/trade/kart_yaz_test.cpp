// Cleaning, codes, create, update and delete of cards, through the server.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "kart_yardim.h"

// Posts each body through ekle and compares the card in the create answer with the case. Only the
// members named in beklenen are checked, so a new case lists just what it is about. The first case
// also sends members a client has no say in: id, bakiye and x are ignored, borc comes back as 0
// although 1 was sent, and firma_id is the session's company rather than 77.
TEST_F(KartTest, TemizlemeDonusumleri) {
  int64_t g = kart("grup", {{"tur", "stok"}, {"ad", "Stok grubu"}});
  struct Durum {
    std::string tur;
    Json govde;
    Json beklenen;  // members of the stored card
  };
  // Numbers are read in Turkish notation: "1.250,75 ₺" loses the grouping dot and the currency
  // sign and becomes 1250.75. Whole-number fields are cut toward zero, so "30,9" gives 30 and
  // "-2,5" gives -2, not -3. An unknown tur on a cari falls back to "musteri" instead of failing.
  // Null stays null in a text field but becomes 0 in a numeric one, and a barcode loses its inner
  // whitespace as well as the outer.
  const std::vector<Durum> durumlar = {
      {"cari", {{"unvan", "  Ada  "}, {"bakiye", 5}, {"id", 9}, {"firma_id", 77}, {"borc", 1}, {"x", 1}},
       {{"unvan", "Ada"}, {"tur", "musteri"}, {"borc", 0.0}}},
      {"cari", {{"unvan", "A"}, {"tur", "bayi"}}, {{"tur", "musteri"}}},
      {"cari", {{"unvan", "A"}, {"tur", nullptr}}, {{"tur", "musteri"}}},
      {"cari", {{"unvan", "A"}, {"tur", "her_ikisi"}}, {{"tur", "her_ikisi"}}},
      {"cari", {{"unvan", "A"}, {"vade_gun", "30,9"}, {"iskonto", "12,5"}, {"risk_limit", "1.250,75 ₺"}},
       {{"vade_gun", 30}, {"iskonto", 12.5}, {"risk_limit", 1250.75}}},
      {"cari", {{"unvan", "A"}, {"vade_gun", "-2,5"}}, {{"vade_gun", -2}}},
      {"cari", {{"unvan", "A"}, {"vade_gun", ""}, {"iskonto", nullptr}}, {{"vade_gun", 0}, {"iskonto", 0.0}}},
      {"cari", {{"unvan", "A"}, {"tel", 123}, {"il", nullptr}, {"adres", "  "}},
       {{"tel", "123"}, {"il", nullptr}, {"adres", ""}}},
      {"cari", {{"unvan", "A"}, {"grup_id", g}}, {{"grup_id", g}, {"grup_ad", "Stok grubu"}}},  // any group kind
      {"cari", {{"unvan", "A"}, {"grup_id", "0"}}, {{"grup_id", nullptr}}},
      {"stok", {{"ad", "Çay"}, {"barkod", " 86 90\t12 "}, {"kdv", "10"}}, {{"barkod", "869012"}, {"kdv", 10.0}}},
      {"stok", {{"ad", "Çay"}, {"barkod", "   "}}, {{"barkod", ""}}},
      {"grup", {{"tur", "cari"}, {"ad", "G"}, {"kod", "X1"}}, {{"tur", "cari"}}},
  };
  for (const auto& d : durumlar) {
    // The same checks run for every row of the table, so the trace puts the body into a failure
    // message to show which row it was.
    SCOPED_TRACE(d.govde.dump());
    Cevap c = ekle(d.tur, d.govde);
    // Stops here on a refusal, since the body would then hold an error and the member checks below
    // would only add noise.
    ASSERT_EQ(c.durum, 200) << c.govde;
    Json k = c.json();
    for (auto& [ad, deger] : d.beklenen.items()) EXPECT_EQ(k[ad], deger) << ad;
    // Compared in every case, because the first one tries to place its card in company 77.
    EXPECT_EQ(k["firma_id"], fid);
    EXPECT_FALSE(k.contains("x"));
  }
  // The group carries no code.
  EXPECT_FALSE(liste("grup").json()[0].contains("kod"));
}

// The text forms that switch the flag on are matched exactly and in lower case: "evet" gives 1
// while "EVET" and "True" give 0. Among numbers only 1 counts, so 2 is stored as 0, and an
// explicit null is 0 too.
TEST_F(KartTest, AktifBayragi) {
  const std::vector<std::pair<Json, int>> durumlar = {
      {true, 1},   {1, 1},      {1.0, 1},     {"1", 1},     {"true", 1},  {"on", 1},  {"evet", 1},
      {false, 0},  {0, 0},      {"0", 0},     {"false", 0}, {"True", 0},  {"EVET", 0}, {"yes", 0},
      {nullptr, 0}, {2, 0},     {"", 0},
  };
  for (const auto& [deger, beklenen] : durumlar) {
    SCOPED_TRACE(deger.dump());
    // The name repeats in every round without a clash because no kod is sent: each cash box gets a
    // generated code, and only codes have to be unique.
    Cevap c = ekle("kasa", {{"ad", "K"}, {"aktif", deger}});
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json()["aktif"], beklenen);
  }
}

// Every case must answer 400 with its exact message, and the counts after the loop show that no
// refused card left a row behind.
TEST_F(KartTest, TemizlemeRetleriHicbirSeyYazmaz) {
  TestOturum baska = s.oturum_olustur("yonetici");
  // Written by SQL because kart() would create the group in the company of yon. It must answer
  // like an id that does not exist, "Grup bulunamadı", so the reply does not reveal another
  // company's group.
  int64_t baska_grup = sql("INSERT INTO grup(firma_id, tur, ad) VALUES(?, 'cari', 'Onların')", Json::array({*baska.firma_id}));
  struct Durum {
    std::string tur;
    Json govde;
    std::string mesaj;
  };
  // Several cases fix the order of the checks. A group with tur "x" and no ad is told about the
  // missing ad, so the kind is judged only after the required fields. The last stok case has no ad
  // either, yet the answer is about grup_id, ahead of the missing name. "100,01" and "-0,5" sit
  // just outside the range on either side.
  const std::vector<Durum> durumlar = {
      {"cari", Json::object(), "Ünvan alanı zorunludur"},
      {"cari", {{"unvan", "   "}}, "Ünvan alanı zorunludur"},
      {"cari", {{"unvan", nullptr}}, "Ünvan alanı zorunludur"},
      {"stok", {{"kod", "S1"}}, "Ad alanı zorunludur"},
      {"kasa", {{"ad", ""}}, "Ad alanı zorunludur"},
      {"banka", {{"sube", "x"}}, "Ad alanı zorunludur"},
      {"grup", {{"ad", "G"}, {"tur", ""}}, "Tür alanı zorunludur"},
      {"grup", {{"tur", "x"}}, "Ad alanı zorunludur"},
      {"grup", {{"ad", "G"}, {"tur", "x"}}, "Grup türü geçersiz"},
      {"cari", {{"unvan", "A"}, {"grup_id", "abc"}}, "Geçersiz değer: abc"},
      {"cari", {{"unvan", "A"}, {"grup_id", baska_grup}}, "Grup bulunamadı"},
      {"cari", {{"unvan", "A"}, {"grup_id", 999999}}, "Grup bulunamadı"},
      {"stok", {{"ad", "A"}, {"alis_fiyat", "abc"}}, "Geçersiz sayı: abc"},
      {"cari", {{"unvan", "A"}, {"vade_gun", "on"}}, "Geçersiz sayı: on"},
      {"cari", {{"unvan", "A"}, {"iskonto", 150}}, "İskonto oranı 0 ile 100 arasında olmalı"},
      {"cari", {{"unvan", "A"}, {"iskonto", "-0,5"}}, "İskonto oranı 0 ile 100 arasında olmalı"},
      {"stok", {{"ad", "A"}, {"kdv", "100,01"}}, "KDV oranı 0 ile 100 arasında olmalı"},
      {"stok", {{"ad", "A"}, {"kdv", -1}}, "KDV oranı 0 ile 100 arasında olmalı"},
      // The first failing field in the kind's field order wins.
      {"stok", {{"min_stok", "y"}, {"grup_id", "x"}, {"kdv", "z"}}, "Geçersiz değer: x"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde.dump());
    Cevap c = ekle(d.tur, d.govde);
    EXPECT_EQ(c.durum, 400);
    // The whole body is compared, so an additional member in the error answer fails the test too.
    EXPECT_EQ(c.json(), Json({{"hata", d.mesaj}}));
  }
  // The grup table is left out of this loop since the setup already put a row there.
  for (const char* t : {"cari", "stok", "kasa", "banka"})
    EXPECT_EQ(tek_satir(std::string("SELECT COUNT(*) AS n FROM ") + t)["n"], 0) << t;
  // The one row is baska_grup; the refused group bodies added none.
  EXPECT_EQ(tek_satir("SELECT COUNT(*) AS n FROM grup")["n"], 1);
}

// A card's discount and VAT rate go onto every invoice line, which refuses
// a rate outside 0-100; a card is refused such a rate when written, on a
// change and in an import too. A rate stored earlier is read as it is, and
// a change that leaves it alone goes through.
TEST_F(KartTest, OranSinirlari) {
  // Both ends of the range are allowed: 100 for the discount here and 0 for the VAT rate below.
  const int64_t cari = kart("cari", {{"unvan", "Ali"}, {"iskonto", 100}});
  const int64_t stok = kart("stok", {{"ad", "Çay"}, {"kdv", 0}});
  EXPECT_EQ(bir("cari", cari).json()["iskonto"], 100.0);
  EXPECT_EQ(bir("stok", stok).json()["kdv"], 0.0);
  const std::vector<std::tuple<std::string, int64_t, Json, std::string>> degisiklik = {
      {"cari", cari, {{"iskonto", 100.5}}, "İskonto oranı 0 ile 100 arasında olmalı"},
      {"stok", stok, {{"kdv", 150}}, "KDV oranı 0 ile 100 arasında olmalı"},
  };
  for (const auto& [tur, id, govde, mesaj] : degisiklik) {
    Cevap c = s.put("/api/k/" + tur + "/" + std::to_string(id), govde, yon.token);
    EXPECT_EQ(c.durum, 400) << govde.dump();
    EXPECT_EQ(c.json(), Json({{"hata", mesaj}}));
  }
  // Json compares numbers by value, so the stored rate may come back as 100 or 100.0.
  EXPECT_EQ(bir("cari", cari).json()["iskonto"], 100.0);
  EXPECT_EQ(bir("stok", stok).json()["kdv"], 0.0);
  // An imported row with such a rate is refused, the others are stored.
  Cevap c = s.post("/api/ice-aktar/stok",
                   {{"satirlar", Json::array({{{"ad", "Kötü"}, {"kdv", 150}}, {{"ad", "İyi"}, {"kdv", 20}}})}},
                   yon.token);
  // The import as a whole answers 200 even when it refuses a row; refusals are reported in
  // "hatalar".
  ASSERT_EQ(c.durum, 200) << c.govde;
  // The first element of satirlar is reported as "Satır 2", so the number in the message is not
  // the array index.
  EXPECT_EQ(c.json()["hatalar"], Json::array({"Satır 2: KDV oranı 0 ile 100 arasında olmalı"})) << c.govde;
  EXPECT_EQ(tek_satir("SELECT COUNT(*) AS n FROM stok WHERE ad='Kötü'")["n"], 0);
  EXPECT_EQ(tek_satir("SELECT COUNT(*) AS n FROM stok WHERE ad='İyi'")["n"], 1);
  // Stored earlier: read as it is, and a change of another field passes.
  sql("UPDATE stok SET kdv=150 WHERE id=?", Json::array({stok}));
  // The UPDATE above goes past the range check, which is how a rate of 150 can be in the table at
  // all.
  EXPECT_EQ(bir("stok", stok).json()["kdv"], 150.0);
  EXPECT_EQ(liste("stok", "q=çay").json()[0]["kdv"], 150.0);
  // Only raf is sent. If the update checked the whole stored card instead of the fields received,
  // the old 150 would make this fail.
  c = s.put("/api/k/stok/" + std::to_string(stok), {{"raf", "A-1"}}, yon.token);
  EXPECT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json()["kdv"], 150.0);
}

// The next code is the highest number in use plus one, padded to five digits, counted separately
// for each company and kind. The steps build on each other: every create raises the number the
// next one expects, so their order matters.
TEST_F(KartTest, KodUretimi) {
  TestOturum baska = s.oturum_olustur("yonetici");
  // Only a capital C followed by nothing but digits counts. That leaves 7 and 12, so the next code
  // is C00013; "c00099", "C-50", "CX001" and "C12A" are passed over.
  for (const char* k : {"C00007", "C12", "c00099", "C-50", "CX001", "C12A"})
    sql("INSERT INTO cari(firma_id, kod, unvan) VALUES(?,?,'x')", Json::array({fid, k}));
  // The higher number of the other company must not push this company's count to 501.
  sql("INSERT INTO cari(firma_id, kod, unvan) VALUES(?,'C00500','x')", Json::array({*baska.firma_id}));
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}}).json()["kod"], "C00013");
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}, {"kod", "  "}}).json()["kod"], "C00014");
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}, {"kod", nullptr}}).json()["kod"], "C00015");
  // A code typed by hand is stored as given, and counts from then on.
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}, {"kod", " C99999 "}}).json()["kod"], "C99999");
  // Five digits is a minimum width, not a limit: 99999 + 1 gives C100000.
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}}).json()["kod"], "C100000");
  // A typed code need not follow the letter and number pattern.
  EXPECT_EQ(ekle("cari", {{"unvan", "Yeni"}, {"kod", "özel-1"}}).json()["kod"], "özel-1");
  // Another company and the other kinds begin at 00001.
  EXPECT_EQ(ekle("cari", {{"unvan", "Onların"}}, baska.token).json()["kod"], "C00501");
  // Each kind has its own letter and its own count, so the many cari codes above do not matter
  // here. The other company went on from its own C00500 to C00501.
  EXPECT_EQ(ekle("stok", {{"ad", "Çay"}}).json()["kod"], "S00001");
  EXPECT_EQ(ekle("kasa", {{"ad", "Kasa"}}).json()["kod"], "K00001");
  EXPECT_EQ(ekle("banka", {{"ad", "Banka"}}).json()["kod"], "B00001");
  // A very long number goes on counting.
  sql("INSERT INTO stok(firma_id, kod, ad) VALUES(?, 'S999999999999999999999999', 'x')", Json::array({fid}));
  // The number has far more digits than a 64-bit integer can hold, so the increment must not pass
  // through one; every 9 carries and the code grows by a digit.
  EXPECT_EQ(ekle("stok", {{"ad", "Şeker"}}).json()["kod"], "S1000000000000000000000000");
}

// A code is unique within one company and one kind, compared letter for letter.
TEST_F(KartTest, AyniKodReddedilir) {
  kart("cari", {{"unvan", "Ali"}, {"kod", "C00001"}});
  Cevap c = ekle("cari", {{"unvan", "Veli"}, {"kod", "C00001"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(c.json(), Json({{"hata", "'C00001' kodu zaten kullanılıyor"}}));
  // Counts over all companies, so it must run before the creates below add further cari rows.
  EXPECT_EQ(tek_satir("SELECT COUNT(*) AS n FROM cari")["n"], 1);
  // The same code on another kind, on another company, or in another letter case.
  EXPECT_EQ(ekle("stok", {{"ad", "Çay"}, {"kod", "C00001"}}).durum, 200);
  EXPECT_EQ(ekle("cari", {{"unvan", "Veli"}, {"kod", "c00001"}}).durum, 200);
  TestOturum baska = s.oturum_olustur("yonetici");
  EXPECT_EQ(ekle("cari", {{"unvan", "Veli"}, {"kod", "C00001"}}, baska.token).durum, 200);
}

// An update touches just the fields present in the body. The steps share one card, and later
// expectations rely on what earlier ones stored or failed to store.
TEST_F(KartTest, GuncellemeYalnizcaGelenAlanlariYazar) {
  int64_t g = kart("grup", {{"tur", "cari"}, {"ad", "G"}});
  int64_t id = kart("cari", {{"unvan", "Ali"}, {"tel", "1"}, {"grup_id", g}, {"iskonto", 5}});
  // Exists only to hold the code V1, which the first card later tries to take.
  kart("cari", {{"unvan", "Veli"}, {"kod", "V1"}});
  std::string yol = "/api/k/cari/" + std::to_string(id);
  // Snapshot of the full card, so the comparison below also notices a change in a field that was
  // not sent.
  Json once = bir("cari", id).json();

  // Nothing writable: the card unchanged.
  for (const Json& govde : {Json::object(), Json{{"id", 5}, {"firma_id", 9}, {"bakiye", 3}}, Json{{"kod", ""}}}) {
    Cevap c = s.put(yol, govde, yon.token);
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), once);
  }
  // A null or empty code is never written; the other fields are.
  Cevap c = s.put(yol, {{"kod", nullptr}, {"tel", " 2 "}, {"grup_id", ""}}, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json k = c.json();
  // C00001 was generated at creation, as no kod was given and the company had no cards yet.
  EXPECT_EQ(k["kod"], "C00001");
  EXPECT_EQ(k["tel"], "2");
  // An empty grup_id takes the card out of its group, unlike an empty kod, which is ignored.
  EXPECT_TRUE(k["grup_id"].is_null());
  EXPECT_EQ(k["unvan"], "Ali");
  EXPECT_EQ(k["iskonto"], 5.0);
  // A required field sent empty is refused; one not sent is not required.
  EXPECT_EQ(s.put(yol, {{"unvan", " "}}, yon.token).json(), Json({{"hata", "Ünvan alanı zorunludur"}}));
  // A code taken by another card: refused, the card unchanged.
  c = s.put(yol, {{"kod", "V1"}, {"tel", "3"}}, yon.token);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(c.json(), Json({{"hata", "'V1' kodu zaten kullanılıyor"}}));
  // tel "3" came in the same body as the taken code, so a refused update must not write part of
  // its fields.
  EXPECT_EQ(bir("cari", id).json()["tel"], "2");
  // A new code is taken.
  EXPECT_EQ(s.put(yol, {{"kod", "A7"}}, yon.token).json()["kod"], "A7");
  // Changing a group's kind leaves its cards alone.
  int64_t s1 = kart("stok", {{"ad", "Çay"}, {"grup_id", g}});
  // The group now holds a cari created kind and a stok card; its kind does not restrict which
  // cards may point to it.
  EXPECT_EQ(s.put("/api/k/grup/" + std::to_string(g), {{"tur", "stok"}}, yon.token).json()["tur"], "stok");
  EXPECT_EQ(bir("stok", s1).json()["grup_id"], g);
}

// The card is looked up within the caller's company before the body is cleaned. The second body
// would otherwise fail with 400 for its empty unvan or its grup_id "abc", and so show that the id
// exists.
TEST_F(KartTest, BaskaFirmaninKartinaGuncelleme404) {
  TestOturum baska = s.oturum_olustur("yonetici");
  int64_t id = kart("cari", {{"unvan", "Ali"}});
  for (const Json& govde : {Json{{"unvan", "X"}}, Json{{"unvan", ""}, {"grup_id", "abc"}}}) {
    Cevap c = s.put("/api/k/cari/" + std::to_string(id), govde, baska.token);
    EXPECT_EQ(c.durum, 404);
    EXPECT_EQ(c.json(), Json({{"hata", "Kayıt bulunamadı"}}));
  }
  // An id that exists nowhere gets the same status, again ahead of the empty unvan.
  EXPECT_EQ(s.put("/api/k/cari/999999", {{"unvan", ""}}, yon.token).durum, 404);
  EXPECT_EQ(bir("cari", id).json()["unvan"], "Ali");
}

TEST_F(KartTest, SilmeYoneticiIsterVeBaskaFirmayaDokunmaz) {
  // Belongs to the same company as the card, so only the role can be the reason for the refusal.
  TestOturum kul = s.oturum_olustur("kullanici", true, fid);
  int64_t id = kart("kasa", {{"ad", "Kasa"}});
  // The unknown id must answer 403 as well: the role is checked before the card is looked up.
  for (const std::string& yol : {"/api/k/kasa/" + std::to_string(id), std::string("/api/k/kasa/999999")}) {
    Cevap c = s.del(yol, kul.token);
    EXPECT_EQ(c.durum, 403);
    EXPECT_EQ(c.json(), Json({{"hata", "Silme işlemi için yönetici yetkisi gerekir"}}));
  }
  // An administrator passes the role check, but only for cards of their own company; here the card
  // counts as not found.
  TestOturum baska = s.oturum_olustur("yonetici");
  Cevap c = s.del("/api/k/kasa/" + std::to_string(id), baska.token);
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(c.json(), Json({{"hata", "Kayıt bulunamadı"}}));
  EXPECT_EQ(bir("kasa", id).durum, 200);
  // The successful delete comes last because every step before it needs the card to exist.
  c = s.del("/api/k/kasa/" + std::to_string(id), yon.token);
  EXPECT_EQ(c.durum, 200);
  EXPECT_EQ(c.json(), Json({{"tamam", true}}));
  EXPECT_EQ(bir("kasa", id).durum, 404);
}

// One case for each kind of row that can name a card. Cancelled documents and offers block the
// delete like open ones, and a transfer blocks it from its target side too. Each case makes a
// fresh card, so the row written by bagla is its only tie.
TEST_F(KartTest, HareketiOlanKartSilinmez) {
  const std::string MESAJ =
      "Bu kayda bağlı hareketler var; silinemez. Bunun yerine kartı \"Pasif\" yapabilirsiniz.";
  struct Durum {
    std::string ad, tur;
    std::function<void(int64_t)> bagla;  // writes a row that names the card
  };
  // Declared before the table because a lambda in it captures c0 by reference. It gets its value
  // after the table is built but before the loop calls any bagla, so the lambda sees the real id,
  // not 0.
  int64_t c0 = 0;
  const std::vector<Durum> durumlar = {
      {"fatura", "cari", [&](int64_t id) { fatura(id, "satis", 10); }},
      {"iptal teklif", "cari", [&](int64_t id) { fatura(id, "satis", 0, "teklif", "iptal"); }},
      {"para", "cari", [&](int64_t id) { finans("gelir", id, "kasa", 1, 5); }},
      {"çek", "cari",
       [&](int64_t id) { sql("INSERT INTO cek(firma_id, tur, yon, vade, tutar, cari_id) VALUES(?, 'cek', 'alinan', '2026-02-01', 5, ?)", Json::array({fid, id})); }},
      {"ciro", "cari",
       [&](int64_t id) { sql("INSERT INTO cek(firma_id, tur, yon, vade, tutar, ciro_cari_id) VALUES(?, 'cek', 'alinan', '2026-02-01', 5, ?)", Json::array({fid, id})); }},
      {"iptal belge satırı", "stok", [&](int64_t id) { satir(fatura(c0, "satis", 0, "fatura", "iptal"), id, 1); }},
      {"stok hareketi", "stok", [&](int64_t id) { stok_hareket(id, "giris", 1); }},
      {"kasa hesabı", "kasa", [&](int64_t id) { finans("gider", nullptr, "kasa", id, 5); }},
      {"virman hedefi kasa", "kasa", [&](int64_t id) { finans("virman", nullptr, "banka", 1, 5, "kasa", id); }},
      {"banka hesabı", "banka", [&](int64_t id) { finans("tahsilat", nullptr, "banka", id, 5); }},
      {"virman hedefi banka", "banka", [&](int64_t id) { finans("virman", nullptr, "kasa", 1, 5, "banka", id); }},
  };
  c0 = kart("cari", {{"unvan", "Belge carisi"}});
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // A cari requires unvan while the other kinds here require ad.
    int64_t id = kart(d.tur, d.tur == "cari" ? Json{{"unvan", "X"}} : Json{{"ad", "X"}});
    d.bagla(id);
    Cevap c = s.del("/api/k/" + d.tur + "/" + std::to_string(id), yon.token);
    EXPECT_EQ(c.durum, 400);
    EXPECT_EQ(c.json(), Json({{"hata", MESAJ}}));
    EXPECT_EQ(bir(d.tur, id).durum, 200);
  }
  // Same id in another account kind is no reference: a cash box whose id is
  // only a bank account's in the money rows is deleted.
  int64_t k = kart("kasa", {{"ad", "Boş"}});
  finans("tahsilat", nullptr, "banka", k, 5);
  EXPECT_EQ(s.del("/api/k/kasa/" + std::to_string(k), yon.token).durum, 200);
}

// Deleting a card clears the optional links that point to it, in contrast to the money and stock
// rows that forbid the delete.
TEST_F(KartTest, SilmeninYanEtkileri) {
  // A deleted group leaves its cards without a group.
  int64_t g = kart("grup", {{"tur", "cari"}, {"ad", "G"}});
  int64_t c = kart("cari", {{"unvan", "Ali"}, {"grup_id", g}});
  // The group is of kind "cari" but holds a stok card too, so the delete has to detach cards in
  // both tables.
  int64_t st = kart("stok", {{"ad", "Çay"}, {"grup_id", g}});
  EXPECT_EQ(s.del("/api/k/grup/" + std::to_string(g), yon.token).durum, 200);
  EXPECT_TRUE(bir("cari", c).json()["grup_id"].is_null());
  EXPECT_TRUE(bir("stok", st).json()["grup_ad"].is_null());

  // The company's default cash box is deleted, and the company has none then.
  int64_t k = kart("kasa", {{"ad", "Merkez Kasa"}});
  // Set by SQL directly on the company row; being the default does not protect a cash box from
  // deletion.
  sql("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({k, fid}));
  EXPECT_EQ(s.del("/api/k/kasa/" + std::to_string(k), yon.token).durum, 200);
  EXPECT_TRUE(tek_satir("SELECT varsayilan_kasa_id FROM firma WHERE id=?", Json::array({fid}))["varsayilan_kasa_id"].is_null());

  // Reminders stay, without the deleted account.
  int64_t h = sql("INSERT INTO hatirlatma(firma_id, kullanici_id, baslik, tarih, cari_id) VALUES(?,?,?,?,?)",
                  Json::array({fid, yon.kullanici_id, "Ara", "2026-02-01", c}));
  // The reminder names this card, yet it does not count as a movement and so does not block the
  // delete.
  EXPECT_EQ(s.del("/api/k/cari/" + std::to_string(c), yon.token).durum, 200);
  EXPECT_TRUE(tek_satir("SELECT cari_id FROM hatirlatma WHERE id=?", Json::array({h}))["cari_id"].is_null());

  // A failed delete changes nothing: the default cash box mark stays.
  int64_t k2 = kart("kasa", {{"ad", "İkinci"}});
  sql("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({k2, fid}));
  finans("gider", nullptr, "kasa", k2, 1);
  EXPECT_EQ(s.del("/api/k/kasa/" + std::to_string(k2), yon.token).durum, 400);
  // Clearing the mark and deleting the card must take effect together: if the mark were cleared
  // and saved before the refusal, this would read null instead of k2.
  EXPECT_EQ(tek_satir("SELECT varsayilan_kasa_id FROM firma WHERE id=?", Json::array({fid}))["varsayilan_kasa_id"], k2);
}

// A cashier may read the lists with some members left out and may create a cari, but neither a
// stok card nor an import, not even an import of cari rows.
TEST_F(KartTest, KasiyerKapisiVeKasiyerSuzgeci) {
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  kart("stok", {{"ad", "Çay"}, {"alis_fiyat", 3}});
  kart("kasa", {{"ad", "Kasa"}});
  Json st = liste("stok", "", kas.token).json();
  // Guards the st[0] access below against an empty list.
  ASSERT_EQ(st.size(), 1u);
  // The purchase price must be absent altogether; a null member would still fail this check.
  EXPECT_FALSE(st[0].contains("alis_fiyat"));
  EXPECT_FALSE(liste("kasa", "", kas.token).json()[0].contains("bakiye"));
  EXPECT_EQ(ekle("cari", {{"unvan", "Perakende"}}, kas.token).durum, 200);
  EXPECT_EQ(ekle("stok", {{"ad", "X"}}, kas.token).durum, 403);
  EXPECT_EQ(s.post("/api/ice-aktar/cari", {{"satirlar", Json::array({Json{{"unvan", "A"}}})}}, kas.token).durum, 403);
}
