// Card objects, computed balances and the list filters, through the server.
#include <gtest/gtest.h>

#include "kart_yardim.h"

using Adlar = std::vector<std::string>;

TEST_F(KartTest, KartNesnesiTureGoreUyeleriVeSirasi) {
  struct Durum {
    std::string tur;
    Json govde;
    // Compared as a vector, so the order of the members counts as well as their names.
    Adlar uyeler;
  };
  // The table's own columns come first, the computed ones last. A new or moved column has to be
  // entered here too.
  const std::vector<Durum> durumlar = {
      {"cari", {{"unvan", "Ada"}},
       {"id", "firma_id", "kod", "unvan", "tur", "grup_id", "yetkili", "tel", "gsm", "eposta", "adres", "il", "ilce",
        "vergi_dairesi", "vergi_no", "iskonto", "vade_gun", "risk_limit", "notlar", "aktif", "olusturma", "grup_ad",
        "borc", "alacak", "bakiye"}},
      {"stok", {{"ad", "Çay"}},
       {"id", "firma_id", "kod", "barkod", "ad", "grup_id", "birim", "kdv", "alis_fiyat", "satis_fiyat",
        "satis_fiyat2", "min_stok", "raf", "notlar", "aktif", "olusturma", "grup_ad", "miktar"}},
      {"kasa", {{"ad", "Şube"}}, {"id", "firma_id", "kod", "ad", "aciklama", "aktif", "bakiye"}},
      {"banka", {{"ad", "Banka"}},
       {"id", "firma_id", "kod", "ad", "sube", "hesap_no", "iban", "aciklama", "aktif", "bakiye"}},
      {"grup", {{"tur", "cari"}, {"ad", "Toptan"}}, {"id", "firma_id", "tur", "ad", "adet"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur);
    Cevap c = ekle(d.tur, d.govde);
    ASSERT_EQ(c.durum, 200) << c.govde;
    Json k = c.json();
    EXPECT_EQ(adlar(k), d.uyeler);
    EXPECT_EQ(k["firma_id"], fid);
    // The card read alone and the card in the list are the same object.
    Json b = bir(d.tur, k["id"]).json();
    EXPECT_EQ(b, k);
    Json l = liste(d.tur).json();
    // Starts as false so that a card missing from the list fails the test just like one that
    // differs.
    bool bulundu = false;
    for (const auto& e : l)
      if (e["id"] == k["id"]) bulundu = (e == k);
    EXPECT_TRUE(bulundu);
  }
  // Defaults and the computed columns of a card without movements.
  Json c = liste("cari", "q=Ada").json()[0];
  EXPECT_EQ(c["tur"], "musteri");
  EXPECT_TRUE(c["grup_id"].is_null());
  EXPECT_TRUE(c["grup_ad"].is_null());
  // The type is checked apart from the value because the JSON comparison treats 0 and 0.0 as
  // equal.
  EXPECT_TRUE(c["borc"].is_number_float());
  EXPECT_EQ(c["borc"], 0.0);
  EXPECT_EQ(c["bakiye"], 0.0);
  EXPECT_EQ(c["aktif"], 1);
  EXPECT_EQ(c["kod"], "C00001");
  Json st = liste("stok").json()[0];
  EXPECT_EQ(st["birim"], "Adet");
  EXPECT_TRUE(st["kdv"].is_number_float());
  EXPECT_EQ(st["kdv"], 20.0);
  EXPECT_EQ(st["miktar"], 0.0);
  // The count of a group without cards is 0, not null.
  EXPECT_EQ(liste("grup").json()[0]["adet"], 0);
}

TEST_F(KartTest, BakiyeMiktarVeAdetHareketlerdenHesaplanir) {
  int64_t g = kart("grup", {{"tur", "cari"}, {"ad", "Toptancılar"}});
  int64_t ali = kart("cari", {{"unvan", "Ali"}, {"grup_id", g}});
  int64_t veli = kart("cari", {{"unvan", "Veli"}});
  // A stock card in a group of the account kind, on purpose: the group's count below takes in both
  // tables.
  int64_t cay = kart("stok", {{"ad", "Çay"}, {"grup_id", g}});
  int64_t kasa = kart("kasa", {{"ad", "Kasa"}});
  int64_t banka = kart("banka", {{"ad", "Banka"}});

  // Invoices: only real, uncancelled ones move the account.
  int64_t sf = fatura(ali, "satis", 118.006);
  fatura(ali, "alis", 50.004);
  fatura(ali, "satis_iade", 10.0);
  // This and the next three calls would each add 1000 to the debit if they were counted, far off
  // the expected 125.01.
  fatura(ali, "satis", 1000.0, "fatura", "iptal");
  fatura(ali, "satis", 1000.0, "fatura", "acik", 1);
  fatura(ali, "satis", 1000.0, "irsaliye");
  fatura(ali, "satis", 1000.0, "siparis");
  finans("tahsilat", ali, "kasa", kasa, 30.0);
  finans("odeme", ali, "banka", banka, 5.0);
  finans("borc_dekont", ali, nullptr, nullptr, 2.0);
  finans("alacak_dekont", ali, nullptr, nullptr, 1.0);
  finans("gelir", ali, "kasa", kasa, 7.0);  // moves the till, not the account
  // One row moves two accounts: 4 leaves the till and enters the bank.
  finans("virman", nullptr, "kasa", kasa, 4.0, "banka", banka);
  finans("gider", nullptr, "banka", banka, 1.5);
  // Another company's rows never count.
  TestOturum baska = s.oturum_olustur("yonetici");
  // The row names this company's own account and till, so only the company stored on the movement
  // keeps the 999 out.
  finans("tahsilat", ali, "kasa", kasa, 999.0, nullptr, nullptr, *baska.firma_id);

  // Stock: waybills and invoices without a waybill, and manual movements.
  satir(sf, cay, 3.0);
  // The amount is zero because only the quantities matter here; Veli's account is not checked.
  satir(fatura(veli, "alis", 0.0), cay, 10.0);
  satir(fatura(veli, "alis", 0.0, "irsaliye"), cay, 5.0);
  satir(fatura(veli, "alis", 0.0, "fatura", "acik", 0, 1), cay, 5.0);  // its waybill moved it
  // This line and the next carry 100 each, so counting either would show at once in the expected
  // 12.25.
  satir(fatura(veli, "alis", 0.0, "fatura", "iptal"), cay, 100.0);
  satir(fatura(veli, "satis", 0.0, "teklif"), cay, 100.0);
  stok_hareket(cay, "giris", 0.5);
  stok_hareket(cay, "fire", 0.25);

  Json a = bir("cari", ali).json();
  // borc: satis 118.006 + odeme 5 + borc_dekont 2 = 125.006; alacak: alis
  // 50.004 + satis_iade 10 + tahsilat 30 + alacak_dekont 1 = 91.004.
  EXPECT_DOUBLE_EQ(a["borc"].get<double>(), 125.01);
  EXPECT_DOUBLE_EQ(a["alacak"].get<double>(), 91.0);
  // Taken from the unrounded sums: 34.002, not 125.01 - 91.0.
  EXPECT_DOUBLE_EQ(a["bakiye"].get<double>(), 34.0);
  EXPECT_EQ(a["grup_ad"], "Toptancılar");

  EXPECT_DOUBLE_EQ(bir("stok", cay).json()["miktar"].get<double>(), 12.25);  // -3 +10 +5 +0.5 -0.25
  EXPECT_DOUBLE_EQ(bir("kasa", kasa).json()["bakiye"].get<double>(), 33.0);  // 30 + 7 - 4
  EXPECT_DOUBLE_EQ(bir("banka", banka).json()["bakiye"].get<double>(), -2.5);  // -5 + 4 - 1.5
  // Ali and the tea card: accounts and stock cards of the group are added together.
  EXPECT_EQ(bir("grup", g).json()["adet"], 2);

  // The list carries the same values as the single card.
  for (const char* tur : {"cari", "stok", "kasa", "banka", "grup"})
    for (const auto& e : liste(tur).json()) EXPECT_EQ(bir(tur, e["id"]).json(), e) << tur;
}

TEST_F(KartTest, BaskaFirmaninKartiVeBilinmeyenTur) {
  TestOturum baska = s.oturum_olustur("yonetici");
  int64_t id = kart("cari", {{"unvan", "Ali"}});
  // A foreign card gets the same answer as one that does not exist, so the reply does not tell
  // that the id is in use.
  Cevap c = bir("cari", id, baska.token);
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(c.json(), Json({{"hata", "Kayıt bulunamadı"}}));
  EXPECT_EQ(liste("cari", "", baska.token).json(), Json::array());
  // Holds because this test creates no stock card; with one, the same id could exist in both
  // tables.
  EXPECT_EQ(bir("stok", id).durum, 404);  // the id of a card of another kind
  // An unknown kind has its own message, different from the one for a missing card.
  Cevap p = s.get("/api/k/personel", yon.token);
  EXPECT_EQ(p.durum, 404);
  EXPECT_EQ(p.json()["hata"], "Bulunamadı");
  // An id that is not all digits is a 404, unlike a bad number in the query, which is a 400.
  EXPECT_EQ(s.get("/api/k/cari/12a", yon.token).durum, 404);
  // An id beyond 64 bits names no card.
  Cevap b = s.get("/api/k/cari/99999999999999999999", yon.token);
  EXPECT_EQ(b.durum, 404);
  EXPECT_EQ(b.json(), Json({{"hata", "Kayıt bulunamadı"}}));
  EXPECT_EQ(s.put("/api/k/cari/99999999999999999999", {{"unvan", "x"}}, yon.token).durum, 404);
  EXPECT_EQ(s.del("/api/k/cari/99999999999999999999", yon.token).durum, 404);
  // Without a token the request is refused with 401.
  EXPECT_EQ(s.get("/api/k/cari").durum, 401);
}

TEST_F(KartTest, ListeAramasiTurkceHarfKurallariyla) {
  for (const char* u : {"İSTANBUL Gıda", "ISPARTA Tekstil", "Izmir_Yapı", "Çelik 50% İndirim", "ada ticaret"})
    kart("cari", {{"unvan", u}});
  // Has no match in its title for the searches below; it can be found only through its province or
  // phone.
  kart("cari", {{"unvan", "Kaya"}, {"il", "İstanbul"}, {"tel", "0212 555"}});
  struct Durum {
    std::string sorgu;
    Adlar unvanlar;
  };
  // "isparta" finds nothing because ISPARTA folds to ısparta. "+++" decodes to three blanks, which
  // are trimmed away and leave no filter, so all six cards come back. The code is searched as
  // well: C00002 is the second card made.
  const std::vector<Durum> durumlar = {
      {"q=istanbul", {"İSTANBUL Gıda", "Kaya"}},   // title and province
      {"q=%C4%B1sparta", {"ISPARTA Tekstil"}},    // ısparta
      {"q=isparta", {}},
      {"q=ADA", {"ada ticaret"}},
      {"q=+++", {"Çelik 50% İndirim", "Izmir_Yapı", "ISPARTA Tekstil", "İSTANBUL Gıda", "ada ticaret", "Kaya"}},
      {"q=50%25+i", {"Çelik 50% İndirim"}},       // "%" is a wildcard here
      {"q=%C4%B1zmir_", {"Izmir_Yapı"}},
      {"q=0212", {"Kaya"}},
      {"q=C00002", {"ISPARTA Tekstil"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.sorgu);
    Cevap c = liste("cari", d.sorgu);
    ASSERT_EQ(c.durum, 200) << c.govde;
    // Both sides are sorted because only the set of hits matters here; the order has its own test.
    Adlar beklenen = d.unvanlar, bulunan = sutun(c.json(), "unvan");
    std::sort(beklenen.begin(), beklenen.end());
    std::sort(bulunan.begin(), bulunan.end());
    EXPECT_EQ(bulunan, beklenen);
  }
}

TEST_F(KartTest, ListeSuzgecleri) {
  int64_t gc = kart("grup", {{"tur", "cari"}, {"ad", "Cari grubu"}});
  int64_t gs = kart("grup", {{"tur", "stok"}, {"ad", "Stok grubu"}});
  kart("cari", {{"unvan", "Müşteri"}, {"tur", "musteri"}, {"grup_id", gc}});
  kart("cari", {{"unvan", "Tedarikçi"}, {"tur", "tedarikci"}});
  kart("cari", {{"unvan", "İkisi"}, {"tur", "her_ikisi"}});
  // No kind is given, so this card takes the default "musteri" and shows up under that filter.
  kart("cari", {{"unvan", "Pasif"}, {"aktif", 0}});
  int64_t a = kart("stok", {{"ad", "A"}, {"barkod", "8690001"}, {"min_stok", 5}, {"grup_id", gs}});
  int64_t b = kart("stok", {{"ad", "B"}, {"kod", "X-1"}, {"min_stok", 2}});
  // Has neither a minimum nor any stock. Zero on hand against a minimum of zero is not critical,
  // so kritik=1 leaves it out. Its lower-case barcode serves the exact case check.
  kart("stok", {{"ad", "C"}, {"barkod", "abc"}});
  kart("kasa", {{"ad", "Kasa"}});
  stok_hareket(a, "giris", 5);   // at its minimum: critical
  stok_hareket(b, "giris", 2.5);  // above: not critical

  struct Durum {
    std::string tur, sorgu;
    Adlar adlar;  // in the answer's order
  };
  // Only the value 1 switches on aktif and kritik; aktif=0 does not mean passive cards only. A
  // customer or supplier filter also takes the cards that are both, and her_ikisi filters nothing.
  // A limit below zero gives no rows, and one too big for 64 bits is accepted. Filters that do not
  // belong to a kind are ignored unread: grup_id=abc passes for groups but is a 400 for accounts.
  // Unlike in the bulk price change, grup_id=0 matches no card.
  const std::vector<Durum> durumlar = {
      // NOCASE folds A to Z only: "İkisi" comes after every ASCII name.
      {"cari", "aktif=1", {"Müşteri", "Tedarikçi", "İkisi"}},
      {"cari", "aktif=0", {"Müşteri", "Pasif", "Tedarikçi", "İkisi"}},
      {"cari", "tur=musteri", {"Müşteri", "Pasif", "İkisi"}},
      {"cari", "tur=tedarikci", {"Tedarikçi", "İkisi"}},
      {"cari", "tur=her_ikisi", {"Müşteri", "Pasif", "Tedarikçi", "İkisi"}},
      {"cari", "grup_id=" + std::to_string(gc), {"Müşteri"}},
      {"cari", "grup_id=0", {}},
      {"cari", "limit=2", {"Müşteri", "Pasif"}},
      {"cari", "limit=0", {}},
      {"cari", "limit=-5", {}},
      {"cari", "limit=99999999999999999999", {"Müşteri", "Pasif", "Tedarikçi", "İkisi"}},
      {"stok", "barkod=+8690001+", {"A"}},
      {"stok", "barkod=X-1", {"B"}},   // the code too
      {"stok", "barkod=x-1", {}},      // exact letter case
      {"stok", "barkod=ABC", {}},
      {"stok", "kritik=1", {"A"}},
      {"stok", "kritik=2", {"A", "B", "C"}},
      {"stok", "tur=x&aktif=1", {"A", "B", "C"}},
      {"stok", "grup_id=" + std::to_string(gs), {"A"}},
      {"kasa", "grup_id=5&kritik=1&tur=x", {"Kasa"}},
      {"grup", "tur=stok", {"Stok grubu"}},
      {"grup", "tur=x", {}},
      {"grup", "aktif=1", {"Cari grubu", "Stok grubu"}},
      {"grup", "grup_id=abc", {"Cari grubu", "Stok grubu"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur + "?" + d.sorgu);
    Cevap c = liste(d.tur, d.sorgu);
    ASSERT_EQ(c.durum, 200) << c.govde;
    // Accounts carry their name in unvan, the other kinds in ad. The order is compared too.
    EXPECT_EQ(sutun(c.json(), d.tur == "cari" ? "unvan" : "ad"), d.adlar);
  }
}

TEST_F(KartTest, SorgudakiTamSayiOlmayanDeger400) {
  struct Durum {
    std::string tur, sorgu, mesaj;
  };
  // The whole text must be an integer, so 10x is not read as 10. The message shows the value after
  // URL decoding.
  const std::vector<Durum> durumlar = {
      {"cari", "grup_id=abc", "Geçersiz değer: abc"},
      {"stok", "grup_id=1.5", "Geçersiz değer: 1.5"},
      {"kasa", "limit=%C3%A7ok", "Geçersiz değer: çok"},
      {"cari", "limit=10x", "Geçersiz değer: 10x"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.sorgu);
    Cevap c = liste(d.tur, d.sorgu);
    EXPECT_EQ(c.durum, 400);
    EXPECT_EQ(c.json(), Json({{"hata", d.mesaj}}));
  }
}

TEST_F(KartTest, ListeSirasiNocaseIleVeSinir) {
  for (const char* u : {"zeki", "Çınar", "ahmet", "Şule", "Bora"}) kart("cari", {{"unvan", u}});
  // NOCASE folds A to Z only: names that begin with Ç or Ş come after Z.
  EXPECT_EQ(sutun(liste("cari").json(), "unvan"), (Adlar{"ahmet", "Bora", "zeki", "Çınar", "Şule"}));
  // Equal names fall back to the code, compared as text: K10 comes before K9.
  for (const char* k : {"K9", "K10", "A1"}) kart("kasa", {{"ad", "Kasa"}, {"kod", k}});
  EXPECT_EQ(sutun(liste("kasa").json(), "kod"), (Adlar{"A1", "K10", "K9"}));
  // Without a limit at most 5000 cards.
  {
    // Written directly in one transaction, which spares 5005 requests. The commit has to come
    // before the list is asked for, as other connections do not see uncommitted rows.
    Baglanti con = s.baglan();
    for (int i = 0; i < 5005; ++i)
      con.calistir("INSERT INTO grup(firma_id, tur, ad) VALUES(?, 'stok', ?)", Json::array({fid, "g" + std::to_string(i)}));
    con.commit();
  }
  // 5000 is only the default; the next line shows that an explicit limit may go beyond it.
  EXPECT_EQ(liste("grup").json().size(), 5000u);
  EXPECT_EQ(liste("grup", "limit=5005").json().size(), 5005u);
}
