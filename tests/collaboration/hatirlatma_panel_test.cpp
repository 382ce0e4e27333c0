// The reminder panel over real books: cheques written as rows, invoices
// saved through the document route, money rows and stock movements written
// as rows; buckets, item formats, postponements and the cashier's view.
#include <gtest/gtest.h>

#include "collaboration/isbirligi_ortak.h"

namespace {

// Rows written with sql() go straight into the tables, past the routes' checks, while the panel
// itself is read over HTTP, so the expectations cover the JSON a client receives.
class Panel : public IsbirligiTest {
 protected:
  // An empty token stands for the administrator session `yon`. A wrong status is recorded, but the
  // body is still parsed, so a failing call can also surface as a JSON error.
  Json panel(const std::string& tok = "") {
    Cevap c = s.get("/api/hatirlatmalar", tok.empty() ? yon.token : tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  }
  // Every item of the dated buckets, in bucket order.
  static std::vector<Json> hepsi(const Json& p) {
    // The buckets are named one by one because the panel object also holds "sayi", which is a
    // number and not a list. The result shows bucket order first, then the order inside each
    // bucket.
    std::vector<Json> v;
    for (const char* k : {"gecikmis", "bugun", "yaklasan", "stok"})
      for (const auto& o : p[k]) v.push_back(o);
    return v;
  }
  // Comparing the keys alone checks identity, count and order in one assertion, since each key is
  // a source prefix plus the row's id.
  static std::vector<std::string> anahtarlar(const Json& dizi) {
    std::vector<std::string> v;
    for (const auto& o : dizi) v.push_back(o["anahtar"].get<std::string>());
    return v;
  }
  // Member names in the order they arrive. The expected lists are not alphabetical, so this relies
  // on Json keeping insertion order.
  static std::vector<std::string> uyeler(const Json& o) {
    std::vector<std::string> v;
    for (auto& [k, _] : o.items()) v.push_back(k);
    return v;
  }

  // The defaults describe an open cheque of the test company: `firma` 0 is replaced by `fid`, and
  // a null account or number is stored as NULL. The returned id is what follows "cek:" in the
  // panel key.
  int64_t cek(const std::string& tur, const std::string& yon_, const std::string& vade, double tutar,
              Json cari_id = nullptr, Json no = nullptr, const std::string& durum = "portfoy", int64_t firma = 0) {
    return sql("INSERT INTO cek(firma_id, tur, yon, no, vade, tutar, cari_id, durum) VALUES(?,?,?,?,?,?,?,?)",
               Json::array({firma ? firma : fid, tur, yon_, no, vade, tutar, cari_id, durum}));
  }
  // An invoice of one line without VAT, so that it is payable for `tutar`.
  int64_t fatura(int64_t cari_id, const std::string& yon_, double tutar, Json vade, Json ek = Json::object()) {
    // The document date is fixed at 40 days ago while `vade` varies, so the due date alone decides
    // the bucket.
    Json g = {{"tur", "fatura"}, {"yon", yon_},      {"tarih", gun(-40)}, {"cari_id", cari_id},
              {"vade", vade},    {"satirlar", {{{"aciklama", "Hizmet"}, {"miktar", 1}, {"fiyat", tutar}, {"kdv_oran", 0}}}}};
    // Members of `ek` are added to the body or replace those already there, which is how one
    // helper also produces a proforma.
    for (auto& [k, v] : ek.items()) g[k] = v;
    Cevap c = s.post("/api/belge", g, yon.token);
    EXPECT_EQ(c.durum, 200) << c.govde;
    // A refused save answers 0 instead of reading an id that an error body does not hold.
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  // A money row on an account, linked to an invoice or not.
  void finans(const std::string& tur, int64_t cari_id, double tutar, Json belge_id = nullptr) {
    // With a null `belge_id` the row changes the account's balance but not the open part of any
    // invoice. The tests of the amount cap depend on that difference.
    sql("INSERT INTO finans(firma_id, tarih, tur, cari_id, belge_id, tutar) VALUES(?,?,?,?,?,?)",
        Json::array({fid, gun(-1), tur, cari_id, belge_id, tutar}));
  }
  // The quantity on hand is given by a single movement. Its sign picks the direction and the
  // absolute value is stored, so -4 becomes a "cikis" of 4.
  int64_t stok(const std::string& ad, double min_stok, double miktar, const std::string& birim = "Adet",
               int aktif = 1) {
    // The counter lives across calls, which gives every item its own code.
    static int n = 0;
    const int64_t id = sql("INSERT INTO stok(firma_id, kod, ad, birim, min_stok, aktif) VALUES(?,?,?,?,?,?)",
                           Json::array({fid, "S" + std::to_string(++n), ad, birim, min_stok, aktif}));
    // A zero quantity writes no movement at all, leaving an item without history.
    if (miktar != 0)
      sql("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,?)",
          Json::array({fid, gun(-5), id, miktar > 0 ? "giris" : "cikis", std::abs(miktar)}));
    return id;
  }
  // The token decides who owns the reminder. An answer without an id gives 0.
  int64_t elle(const Json& g, const std::string& tok = "") {
    Cevap c = s.post("/api/hatirlatma", g, tok.empty() ? yon.token : tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json().value("id", int64_t{0});
  }
};

}  // namespace

TEST_F(Panel, Bos) {
  // Without any data the four lists are still present as empty arrays, neither missing nor null.
  EXPECT_EQ(panel(), Json::parse(R"({"gecikmis": [], "bugun": [], "yaklasan": [], "stok": [], "sayi": 0})"));
}

// An invoice item shows the smaller of two amounts: what is open on the invoice and what the
// account owes overall. Here 1000 less the linked 400 leaves 600 on both sides.
TEST_F(Panel, FaturaTutariBakiyeyleSinirlanir) {
  const int64_t musteri = cari("Alıcı A.Ş.");
  const int64_t f = fatura(musteri, "satis", 1000, gun(0));
  finans("tahsilat", musteri, 400, f);
  Json p = panel();
  ASSERT_EQ(p["bugun"].size(), 1u) << p.dump();
  const Json o = p["bugun"][0];
  EXPECT_EQ(uyeler(o), (std::vector<std::string>{"anahtar", "kaynak", "tarih", "tutar", "link", "cari_id", "baslik", "alt"}));
  // The server assigns the document number, so it is read back before the expected text is built.
  const Json no = deger("SELECT no FROM belge WHERE id=?", Json::array({f}));
  EXPECT_EQ(o, Json({{"anahtar", "belge:" + std::to_string(f)}, {"kaynak", "fatura"}, {"tarih", gun(0)},
                     {"tutar", 600.0}, {"link", "#/belge/" + std::to_string(f)}, {"cari_id", musteri},
                     {"baslik", "Tahsilat bekleniyor — Alıcı A.Ş."}, {"alt", "Satış faturası " + no.get<std::string>()}}));
  EXPECT_EQ(p["sayi"], 1);
  // A collection on the account, not linked to the invoice, lowers it.
  finans("tahsilat", musteri, 350);
  // The invoice on its own is still open for 600, but the account now owes 1000 - 400 - 350 = 250,
  // and the lower figure wins.
  EXPECT_EQ(panel()["bugun"][0]["tutar"], 250.0);
  // Settled or in credit: nothing.
  finans("tahsilat", musteri, 250);
  EXPECT_EQ(panel()["bugun"].size(), 0u);
  // This takes the account to -10. A customer in credit must not produce an item with a negative
  // amount.
  finans("tahsilat", musteri, 10);
  EXPECT_EQ(panel()["bugun"].size(), 0u);

  // The same cap on the purchase side, where a debt is a negative balance. The item carries it as
  // a positive amount: the lower of 500 open and 300 owed is 300.
  const int64_t tedarikci = cari("Satıcı Ltd.");
  const int64_t a = fatura(tedarikci, "alis", 800, gun(-3));
  finans("odeme", tedarikci, 300, a);  // open 500
  finans("odeme", tedarikci, 200);     // supplier balance -300
  p = panel();
  ASSERT_EQ(p["gecikmis"].size(), 1u) << p.dump();
  EXPECT_EQ(p["gecikmis"][0]["tutar"], 300.0);
  EXPECT_EQ(p["gecikmis"][0]["baslik"], "Ödeme yapılacak — Satıcı Ltd.");
  EXPECT_EQ(p["gecikmis"][0]["alt"].get<std::string>().rfind("Alış faturası ", 0), 0u);
  finans("odeme", tedarikci, 300);  // supplier balance 0
  EXPECT_EQ(panel()["gecikmis"].size(), 0u);
}

TEST_F(Panel, FaturaEsikVeDislananlar) {
  // The two threshold cases use separate accounts, because a shared balance would let one
  // invoice's remainder affect the cap of the other.
  const int64_t c1 = cari("Bir");
  // Open 0.004 after the cap gives nothing, 0.01 gives an item.
  const int64_t e1 = fatura(c1, "satis", 100, gun(1));
  finans("tahsilat", c1, 99.996, e1);
  const int64_t c2 = cari("İki");
  const int64_t e2 = fatura(c2, "satis", 100, gun(1));
  finans("tahsilat", c2, 99.99, e2);
  // Never reminded: proforma, cancelled, returns, without a due date, due in
  // four days, without an account.
  const int64_t c3 = cari("Üç");
  fatura(c3, "satis", 100, gun(0), {{"proforma", true}});
  // The cancelled state is set directly on a saved invoice, so it differs from a listed one in
  // nothing but `durum`.
  const int64_t iptal = fatura(c3, "satis", 100, gun(0));
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({iptal}));
  fatura(c3, "satis_iade", 100, gun(0));
  fatura(c3, "alis_iade", 100, gun(0));
  fatura(c3, "satis", 100, nullptr);
  // One day past the window for invoices, which ends at three days; `uc_gun` below sits on its
  // last day. Cheques and manual reminders look seven days ahead instead.
  fatura(c3, "satis", 100, gun(4));
  const int64_t carisiz = fatura(c3, "satis", 100, gun(0));
  sql("UPDATE belge SET cari_id=NULL WHERE id=?", Json::array({carisiz}));
  // Given, due in three days and overdue by two years.
  const int64_t uc_gun = fatura(c3, "satis", 100, gun(3));
  const int64_t eski = fatura(c3, "satis", 100, gun(-730));
  Json p = panel();
  // Overdue items have no age limit: two years late is still listed.
  EXPECT_EQ(anahtarlar(p["gecikmis"]), std::vector<std::string>{"belge:" + std::to_string(eski)});
  EXPECT_EQ(anahtarlar(p["bugun"]), std::vector<std::string>{});
  // Sorted by due date, so `e2` for tomorrow precedes `uc_gun`. The absence of `e1` shows that
  // 0.004 was dropped.
  EXPECT_EQ(anahtarlar(p["yaklasan"]),
            (std::vector<std::string>{"belge:" + std::to_string(e2), "belge:" + std::to_string(uc_gun)}));
  EXPECT_EQ(p["yaklasan"][0]["tutar"], 0.01);
  // "sayi" counts the overdue and today's items only. The two upcoming ones are left out.
  EXPECT_EQ(p["sayi"], 1);
}

TEST_F(Panel, CokCariliFaturalar) {
  // More accounts than the narrowed balance reading takes: the whole
  // listing's balances are used, with the same result.
  std::vector<int64_t> faturalar;
  for (int i = 0; i < 23; ++i) {
    const int64_t c = cari("Müşteri " + std::to_string(i));
    faturalar.push_back(fatura(c, "satis", 100 + i, gun(2)));
    // These collections are not linked, so the invoices themselves stay open. Only the account
    // balance of 0 removes the 11 odd ones, leaving 12 of 23.
    if (i % 2) finans("tahsilat", c, 100 + i);  // settled on account
  }
  Json p = panel();
  ASSERT_EQ(p["yaklasan"].size(), 12u);
  // Every account has its own amount, so a balance matched to the wrong account would show. The
  // survivors are i = 0, 2, ... 22, giving 100, 102, ... 122.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(p["yaklasan"][i]["tutar"], 100.0 + 2 * static_cast<double>(i));
}

TEST_F(Panel, Cekler) {
  const int64_t hesap = cari("Çekçi");
  // Seven days ahead is the last day listed for cheques; the next one, at eight days, must not
  // appear.
  const int64_t alinan = cek("cek", "alinan", gun(7), 1500, hesap, "A-77");
  cek("cek", "alinan", gun(8), 10);
  const int64_t senet = cek("senet", "verilen", gun(-30), 250.5);
  const int64_t no_yalniz = cek("senet", "alinan", gun(0), 75, nullptr, "S9");
  // All of these are due today, so nothing but their state can keep them out.
  for (const char* d : {"tahsil", "ciro", "odendi", "karsiliksiz", "iade"}) cek("cek", "alinan", gun(0), 1, nullptr, nullptr, d);
  // A session created without a company argument brings a company of its own. The cheque stored
  // there is open and due today, and only its company sets it apart.
  const int64_t baska_firma = s.oturum_olustur("yonetici").firma_id.value();
  cek("cek", "alinan", gun(0), 1, nullptr, nullptr, "portfoy", baska_firma);
  Json p = panel();
  // Comparing the whole array also proves that the eight-day cheque is absent and that a cheque
  // item has no "cari_id" member, even when the cheque has an account.
  EXPECT_EQ(p["yaklasan"], Json::array({Json({{"anahtar", "cek:" + std::to_string(alinan)}, {"kaynak", "cek"},
                                              {"tarih", gun(7)}, {"tutar", 1500.0}, {"link", "#/cekler"},
                                              {"baslik", "Alınan çek tahsil edilecek"}, {"alt", "Çekçi · No A-77"}})}));
  EXPECT_EQ(p["gecikmis"], Json::array({Json({{"anahtar", "cek:" + std::to_string(senet)}, {"kaynak", "cek"},
                                              {"tarih", gun(-30)}, {"tutar", 250.5}, {"link", "#/cekler"},
                                              {"baslik", "Verilen senet ödenecek — hesapta para olmalı"},
                                              {"alt", ""}})}));
  EXPECT_EQ(anahtarlar(p["bugun"]), std::vector<std::string>{"cek:" + std::to_string(no_yalniz)});
  EXPECT_EQ(p["bugun"][0]["baslik"], "Alınan senet tahsil edilecek");
  // The text joins only the parts that exist: account and number with a dot between them, the
  // number alone, or nothing at all.
  EXPECT_EQ(p["bugun"][0]["alt"], "No S9");
  EXPECT_EQ(p["sayi"], 2);
}

TEST_F(Panel, KritikStok) {
  // An item is critical when it is active, has a minimum above zero and its quantity is at or
  // below that minimum. Equality counts, so 5 of 5 is listed while 5.001 is not. "Pul" has no
  // minimum and stays out even at -4.
  const int64_t tam = stok("Vida", 5, 5);
  stok("Somun", 5, 5.001);
  stok("Pul", 0, -4);
  stok("Eski", 5, 1, "Adet", 0);
  const int64_t birimsiz = stok("Tel", 2.5, 1234.5 - 1234, "");
  Json p = panel();
  // The larger shortfall comes first: "Tel" lacks 2.5 - 0.5 = 2, "Vida" lacks 0. The empty unit
  // leaves a trailing space in the text, and the comparison includes it.
  EXPECT_EQ(p["stok"], Json::array({Json({{"anahtar", "stok:" + std::to_string(birimsiz)}, {"kaynak", "stok"},
                                          {"tarih", nullptr}, {"link", "#/stok/" + std::to_string(birimsiz)},
                                          {"baslik", "Kritik stok: Tel"}, {"alt", "Eldeki 0,5 / kritik 2,5 "}}),
                                    Json({{"anahtar", "stok:" + std::to_string(tam)}, {"kaynak", "stok"},
                                          {"tarih", nullptr}, {"link", "#/stok/" + std::to_string(tam)},
                                          {"baslik", "Kritik stok: Vida"}, {"alt", "Eldeki 5 / kritik 5 Adet"}})}));
  // Critical stock never adds to the count.
  EXPECT_EQ(p["sayi"], 0);
}

TEST_F(Panel, KritikStokYirmiIleSinirli) {
  // 25 critical items, shortfalls 1..25: only the 20 largest, largest first.
  std::vector<int64_t> ids;
  // Item i has a minimum of 1000 + i and 1000 on hand, so its shortfall is exactly i.
  for (int i = 1; i <= 25; ++i) ids.push_back(stok("Ürün " + std::to_string(i), 1000 + i, 1000));
  stok("Yeterli", 10, 2000);
  Json p = panel();
  ASSERT_EQ(p["stok"].size(), 20u);
  // Position 0 is ids[24] with shortfall 25 and position 19 is ids[5] with shortfall 6. Shortfalls
  // 1 to 5 fall off the end.
  for (size_t k = 0; k < 20; ++k) EXPECT_EQ(p["stok"][k]["anahtar"], "stok:" + std::to_string(ids[24 - k]));
  EXPECT_EQ(p["stok"][0]["alt"], "Eldeki 1.000 / kritik 1.025 Adet");
}

TEST_F(Panel, ElleHatirlatmalar) {
  const int64_t hesap = cari("Kira Sahibi");
  // Added by the other user and shared, so the administrator sees it with the name of the person
  // who added it. The amount is sent as Turkish-formatted text and comes back as the number 1500.
  const int64_t h = elle({{"baslik", "Kira"}, {"tarih", gun(0)}, {"saat", "14:00"}, {"tekrar", "ay"},
                          {"cari_id", hesap}, {"tutar", "1.500,00"}, {"notlar", "Banka"}, {"herkes", 1}},
                         kul.token);
  elle({{"baslik", "Uzak"}, {"tarih", gun(8)}});
  // Seven days ahead is still listed, while the eight-day reminder above is not.
  const int64_t yedi = elle({{"baslik", "Yedi"}, {"tarih", gun(7)}, {"tekrar", "yil"}});
  const int64_t eski = elle({{"baslik", "Eski"}, {"tarih", gun(-365)}});
  const int64_t ozel = elle({{"baslik", "Başkasının"}, {"tarih", gun(0)}}, kul.token);
  const int64_t kapali = elle({{"baslik", "Bitti"}, {"tarih", gun(0)}});
  ASSERT_EQ(s.post("/api/hatirlatma/" + std::to_string(kapali) + "/tamam", Json::object(), yon.token).durum, 200);

  Json p = panel();
  EXPECT_EQ(anahtarlar(p["gecikmis"]), std::vector<std::string>{"h:" + std::to_string(eski)});
  EXPECT_EQ(anahtarlar(p["bugun"]), std::vector<std::string>{"h:" + std::to_string(h)});
  EXPECT_EQ(anahtarlar(p["yaklasan"]), std::vector<std::string>{"h:" + std::to_string(yedi)});
  EXPECT_EQ(p["sayi"], 2);
  const Json o = p["bugun"][0];
  EXPECT_EQ(o, Json({{"anahtar", "h:" + std::to_string(h)}, {"kaynak", "elle"}, {"id", h}, {"tarih", gun(0)},
                     {"saat", "14:00"}, {"baslik", "Kira"},
                     {"alt", "Kira Sahibi · Her ay · Ekleyen: " + kul.ad}, {"notlar", "Banka"}, {"tutar", 1500.0},
                     {"cari_id", hesap}, {"cari_unvan", "Kira Sahibi"}, {"tekrar", "ay"}, {"herkes", 1},
                     {"link", "#/cari/" + std::to_string(hesap)}}));
  EXPECT_EQ(p["yaklasan"][0]["alt"], "Her yıl");
  EXPECT_EQ(p["gecikmis"][0]["alt"], "");
  // The link leads to the reminder's account, so without an account it is null.
  EXPECT_EQ(p["gecikmis"][0]["link"], nullptr);
  EXPECT_EQ(p["gecikmis"][0]["saat"], nullptr);
  EXPECT_EQ(p["gecikmis"][0]["tekrar"], "");
  // The owner's own view has no "Ekleyen" part; the private one is the owner's alone.
  Json kp = panel(kul.token);
  // Both are due today. The one without a time comes before the one at 14:00, although it was
  // created later.
  EXPECT_EQ(anahtarlar(kp["bugun"]), (std::vector<std::string>{"h:" + std::to_string(ozel), "h:" + std::to_string(h)}));
  EXPECT_EQ(kp["bugun"][1]["alt"], "Kira Sahibi · Her ay");
}

TEST_F(Panel, AyniGunSirasi) {
  const int64_t musteri = cari("Sıra");
  const int64_t saatli = elle({{"baslik", "Sabah"}, {"tarih", gun(0)}, {"saat", "09:00"}});
  const int64_t f = fatura(musteri, "satis", 100, gun(0));
  const int64_t c = cek("cek", "alinan", gun(0), 5);
  const int64_t saatsiz = elle({{"baslik", "Gün içinde"}, {"tarih", gun(0)}});
  // Within one date a manual reminder without a time comes first, then the cheque, then the
  // invoice, and a reminder with a time comes last.
  EXPECT_EQ(anahtarlar(panel()["bugun"]),
            (std::vector<std::string>{"h:" + std::to_string(saatsiz), "cek:" + std::to_string(c),
                                      "belge:" + std::to_string(f), "h:" + std::to_string(saatli)}));
}

TEST_F(Panel, Ertelemeler) {
  const int64_t musteri = cari("Ertelenen");
  const int64_t f = fatura(musteri, "satis", 100, gun(-1));
  const int64_t c = cek("cek", "alinan", gun(1), 5);
  const int64_t st = stok("Kablo", 3, 1);
  const int64_t h = elle({{"baslik", "Elle"}, {"tarih", gun(0)}});
  const std::string fk = "belge:" + std::to_string(f), ck = "cek:" + std::to_string(c), sk = "stok:" + std::to_string(st);
  // One automatic item of each kind is put off until tomorrow, which hides all three from this
  // user in this company.
  for (const std::string& a : {fk, ck, sk})
    ASSERT_EQ(s.post("/api/hatirlatma-ertele", Json{{"anahtar", a}, {"gun", 1}}, yon.token).durum, 200);
  // A row with a manual key hides nothing.
  sql("INSERT INTO hatirlatma_ertele(kullanici_id, firma_id, anahtar, kadar) VALUES(?,?,?,?)",
      Json::array({yon.kullanici_id, fid, "h:" + std::to_string(h), gun(5)}));
  std::vector<std::string> gorunen;
  for (const Json& o : hepsi(panel())) gorunen.push_back(o["anahtar"].get<std::string>());
  // Only the manual reminder is left, although it too has a postponement row that runs for five
  // more days.
  EXPECT_EQ(gorunen, std::vector<std::string>{"h:" + std::to_string(h)});
  // Another user of the company, and this user in another company, see them.
  std::vector<std::string> oteki;
  for (const Json& o : hepsi(panel(kul.token))) oteki.push_back(o["anahtar"].get<std::string>());
  // The manual reminder is missing here because it is private to the administrator, not because of
  // a postponement.
  EXPECT_EQ(oteki, (std::vector<std::string>{fk, ck, sk}));
  // Back on the day the postponement runs out (moved here to today).
  sql("UPDATE hatirlatma_ertele SET kadar=? WHERE anahtar=?", Json::array({gun(0), ck}));
  sql("UPDATE hatirlatma_ertele SET kadar=? WHERE anahtar=?", Json::array({gun(-3), sk}));
  gorunen.clear();
  for (const Json& o : hepsi(panel())) gorunen.push_back(o["anahtar"].get<std::string>());
  // A postponement hides an item only while `kadar` is later than today, so today and a past day
  // both bring it back. The invoice still has tomorrow's date and stays hidden.
  EXPECT_EQ(gorunen, (std::vector<std::string>{"h:" + std::to_string(h), ck, sk}));
  // A postponement stored under another company hides nothing here.
  const int64_t baska = s.oturum_olustur("yonetici").firma_id.value();
  sql("UPDATE hatirlatma_ertele SET firma_id=? WHERE anahtar=?", Json::array({baska, fk}));
  gorunen.clear();
  for (const Json& o : hepsi(panel())) gorunen.push_back(o["anahtar"].get<std::string>());
  // The invoice's row still names this user and a future day. Changing its company is enough to
  // show the item again, first because it is overdue.
  EXPECT_EQ(gorunen, (std::vector<std::string>{fk, "h:" + std::to_string(h), ck, sk}));
}

TEST_F(Panel, KasiyerCekVeAlisFaturasiGormez) {
  // The cashier belongs to the same company, so any difference between the two panels comes from
  // the role.
  TestOturum kasa = s.oturum_olustur("kasiyer", true, fid);
  const int64_t musteri = cari("Müşteri");
  const int64_t tedarikci = cari("Tedarikçi");
  const int64_t satis = fatura(musteri, "satis", 100, gun(-2));
  fatura(tedarikci, "alis", 100, gun(-2));
  fatura(tedarikci, "alis", 100, gun(0));
  cek("cek", "alinan", gun(-1), 5);
  cek("senet", "verilen", gun(0), 5);
  cek("cek", "alinan", gun(3), 5);
  const int64_t st = stok("Kalem", 5, 1);
  const int64_t h = elle({{"baslik", "Kasa sayımı"}, {"tarih", gun(0)}}, kasa.token);

  const Json y = panel();
  // Three overdue (sale, purchase, cheque) plus two for today (purchase, note). The cashier's
  // private reminder is not among them.
  EXPECT_EQ(y["sayi"], 5);
  const Json k = panel(kasa.token);
  EXPECT_EQ(anahtarlar(k["gecikmis"]), std::vector<std::string>{"belge:" + std::to_string(satis)});
  EXPECT_EQ(anahtarlar(k["bugun"]), std::vector<std::string>{"h:" + std::to_string(h)});
  EXPECT_EQ(anahtarlar(k["yaklasan"]), std::vector<std::string>{});
  EXPECT_EQ(anahtarlar(k["stok"]), std::vector<std::string>{"stok:" + std::to_string(st)});
  // One overdue sales invoice plus the cashier's own reminder: the count follows the filtered
  // lists, so it does not reveal hidden items.
  EXPECT_EQ(k["sayi"], 2);
  // The cashier gets the same members as everyone else; items are filtered out of the buckets, and
  // no bucket is dropped.
  EXPECT_EQ(uyeler(k), (std::vector<std::string>{"gecikmis", "bugun", "yaklasan", "stok", "sayi"}));
}
