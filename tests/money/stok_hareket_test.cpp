// Manual stock movements and counts: each kind's effect on the quantity,
// the count's difference and its refusals, the list, and deletion.
#include <gtest/gtest.h>

#include "money/finans.h"
#include "money/para_ortak.h"
#include "storage/yardimci.h"

namespace {

// Drives the manual stock movement route over HTTP and checks each result from a second side: the
// item's quantity, the stored row, the v_stok_hareket view or the list. Requests go out through
// ekle, which hands back the raw answer so refusals can be examined, while ekle_id is for requests
// that must succeed. Every test starts with one item without movements, so the quantities expected
// are sums of what that test itself posted. A count is posted like a movement but stored as the
// difference from the current stock, so its outcome depends on what was entered before it.
class StokHareket : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    urun = stok("Un");
  }
  Cevap ekle(const Json& g, const std::string& tok = "") { return post("/api/stokhareket", g, tok); }
  // Takes the request by value, so filling in the default item does not alter the caller's object.
  // A refusal is recorded as a failure but does not stop the test, which goes on with id 0.
  int64_t ekle_id(Json g) {
    if (!g.contains("stok_id")) g["stok_id"] = urun;
    Cevap c = ekle(g);
    EXPECT_EQ(c.durum, 200) << g.dump() << " -> " << c.govde;
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  Json hareket(int64_t id) { return satir("SELECT * FROM stok_hareket WHERE id=?", Json::array({id})); }
  // The current quantity as the count reads it, on a connection of its own.
  double stok_miktar_oku(int64_t id) {
    Baglanti con = s.baglan();
    return stok_miktar(con, fid, id);
  }
  int64_t urun = 0;
};

// 0.0625 and 0.1875 are exact in binary and so are real ties: 62.5 thousandths goes down to 62,
// 187.5 up to 188. 10.5005 has no exact binary form, so the even rule does not apply and 10.501 is
// expected. The comparison is exact, though a result of -0.0 would also equal 0.0.
TEST(MiktarYuvarla, ThreeDecimalsTiesToEven) {
  const std::vector<std::pair<double, double>> durumlar = {
      {1.5, 1.5},         {0.0625, 0.062},  {0.1875, 0.188}, {-0.0625, -0.062},
      {10.50049, 10.5},   {10.5005, 10.501}, {2.0004, 2.0},   {1.0 / 3, 0.333},
      {-0.0004, 0.0},     {123456.7894, 123456.789}};
  for (const auto& [x, beklenen] : durumlar) EXPECT_EQ(miktar_yuvarla(x), beklenen) << x;
}

TEST_F(StokHareket, EachKindMovesTheQuantity) {
  struct Durum {
    const char* tur;
    double miktar, fark;
    const char* etiket;
  };
  // fark is the signed effect on the stock, while miktar is always posted as a positive number.
  // The cases build on one item: 10 - 3 - 0.5 + 7.25 gives the 13.75 checked after the loop.
  const std::vector<Durum> durumlar = {
      {"giris", 10, 10, "Stok Girişi"}, {"cikis", 3, -3, "Stok Çıkışı"}, {"fire", 0.5, -0.5, "Fire"},
      {"devir", 7.25, 7.25, "Devir / Açılış"}};
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.tur);
    const double once = miktar(urun);
    const int64_t id = ekle_id({{"tur", d.tur}, {"miktar", d.miktar}});
    EXPECT_DOUBLE_EQ(miktar(urun) - once, d.fark);
    const Json v = satir("SELECT islem, giris, cikis FROM v_stok_hareket WHERE kaynak='stok' AND kaynak_id=?",
                         Json::array({id}));
    EXPECT_EQ(v["islem"], d.etiket);
    const Json l = get("/api/stokhareket").json();
    // No date is posted, so the movements carry today's date and the higher id decides the order;
    // the one just added must therefore come first.
    EXPECT_EQ(l[0]["id"], id);
    EXPECT_EQ(l[0]["etiket"], d.etiket);
  }
  EXPECT_DOUBLE_EQ(miktar(urun), 13.75);
}

// An item at 10.5 (an entry of 12 and an issue of 1.5), counted.
TEST_F(StokHareket, CountWritesTheDifference) {
  // Makes a new item for each case, because a count changes the stock and the next case needs to
  // start from 12 - 1.5 = 10.5 again.
  auto hazir = [&](const std::string& ad) {
    const int64_t id = stok(ad);
    ekle_id({{"stok_id", id}, {"tur", "giris"}, {"miktar", 12}, {"tarih", "2025-06-01"}});
    ekle_id({{"stok_id", id}, {"tur", "cikis"}, {"miktar", 1.5}, {"tarih", "2025-06-02"}});
    return id;
  };
  struct Durum {
    Json sayim;
    const char* tur;
    double miktar;
  };
  // The stored quantity is the size of the difference and the kind carries its sign: "10,25"
  // against 10.5 is stored as sayim_eksik with 0.25. 10.5006 is first rounded to 10.501, which
  // leaves 0.001.
  const std::vector<Durum> durumlar = {
      {12, "sayim_fazla", 1.5},
      {"9", "sayim_eksik", 1.5},
      {"10,25", "sayim_eksik", 0.25},
      {nullptr, "sayim_eksik", 10.5},  // an empty count is a count of 0
      {10.5006, "sayim_fazla", 0.001},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.sayim.dump());
    const int64_t id = hazir("Sayılan " + d.sayim.dump());
    // On that date the item had no stock yet. A count of 12 is still expected to give 1.5 and not
    // 12, so the difference is taken from the present quantity, whatever date the count bears.
    Json g = {{"stok_id", id}, {"tur", "sayim"}, {"tarih", "2025-05-01"}};  // dated before the movements
    if (!d.sayim.is_null()) g["miktar"] = d.sayim;
    const Json h = hareket(ekle_id(g));
    EXPECT_EQ(h["tur"], d.tur);
    EXPECT_DOUBLE_EQ(h["miktar"].get<double>(), d.miktar);
    EXPECT_EQ(h["tarih"], "2025-05-01");
    EXPECT_DOUBLE_EQ(miktar(id), miktar_yuvarla(d.sayim.is_null() ? 0.0 : sayi(d.sayim)));
    EXPECT_DOUBLE_EQ(stok_miktar_oku(id), miktar(id));
  }
  const int64_t ayni = hazir("Aynı");
  // The last two values round to 10.5 at three decimals, so the difference is zero and they are
  // refused like an exact match.
  for (const Json& sayim : {Json(10.5), Json("10,5"), Json(10.5004), Json(10.4996)}) {
    Cevap c = ekle({{"stok_id", ayni}, {"tur", "sayim"}, {"miktar", sayim}});
    EXPECT_EQ(c.durum, 400) << sayim.dump();
    EXPECT_EQ(hata_metni(c), "Sayılan miktar mevcut stokla aynı; düzeltme gerekmiyor") << sayim.dump();
  }
  Cevap c = ekle({{"stok_id", ayni}, {"tur", "sayim"}, {"miktar", -1}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Sayım miktarı negatif olamaz");
  // Only the two movements made by hazir remain, so none of the five refused counts was stored.
  EXPECT_EQ(satir("SELECT count(*) AS n FROM stok_hareket WHERE stok_id=?", Json::array({ayni}))["n"], 2);
  // A count of 0 for an item without movements changes nothing and is refused.
  c = ekle({{"stok_id", stok("Boş")}, {"tur", "sayim"}, {"miktar", 0}});
  EXPECT_EQ(hata_metni(c), "Sayılan miktar mevcut stokla aynı; düzeltme gerekmiyor");
}

// Movements each within the bound can bring the stock past it; a count
// whose difference would pass it is refused, and nothing is stored.
TEST_F(StokHareket, CountDifferencePastTheBoundIsRefused) {
  const int64_t buyuk = stok("Çok");
  // Each entry is accepted by itself, and together they bring the stock to 30 times the bound. A
  // count of 0 would then need a difference of 30 bounds and a count of one bound a difference of
  // 29, so both must be refused.
  for (int i = 0; i < 30; ++i) ekle_id({{"stok_id", buyuk}, {"tur", "giris"}, {"miktar", MIKTAR_SINIRI}});
  // Number of rows and total quantity are compared together, so an added row and a changed
  // quantity would both show.
  const Json once = satir("SELECT count(*) AS n, SUM(miktar) AS m FROM stok_hareket", nullptr);
  for (const Json& sayim : {Json(0), Json(MIKTAR_SINIRI)}) {
    Cevap c = ekle({{"stok_id", buyuk}, {"tur", "sayim"}, {"miktar", sayim}});
    EXPECT_EQ(c.durum, 400) << c.govde;
    EXPECT_EQ(hata_metni(c), "Sayım farkı çok büyük (en fazla 1.000.000.000)");
    EXPECT_EQ(satir("SELECT count(*) AS n, SUM(miktar) AS m FROM stok_hareket", nullptr), once);
  }
  // A difference of the bound itself is taken.
  const int64_t sinirda = stok("Sınırda");
  ekle_id({{"stok_id", sinirda}, {"tur", "giris"}, {"miktar", MIKTAR_SINIRI}});
  const int64_t id = ekle_id({{"stok_id", sinirda}, {"tur", "sayim"}, {"miktar", 0}});
  EXPECT_EQ(hareket(id)["tur"], "sayim_eksik");
  EXPECT_EQ(hareket(id)["miktar"], MIKTAR_SINIRI);
}

TEST_F(StokHareket, RefusalsComeInTheOrderOfTheChecks) {
  const int64_t baska = s.oturum_olustur().firma_id.value();
  const int64_t el_stok = stok("Başka", baska);
  const Json U = urun;
  // Many rows break several rules at once, and the message expected shows which check runs first:
  // item, quantity as a number, kind, quantity above zero, date, then price. "Giris" with a
  // quantity of 0, for example, is refused for its kind. The two kinds that a count produces
  // cannot be posted directly.
  const std::vector<std::pair<Json, std::string>> durumlar = {
      {{{"tur", "xyz"}, {"miktar", "abc"}}, "Stok bulunamadı"},
      {{{"stok_id", 0}, {"tur", "giris"}, {"miktar", 1}}, "Stok bulunamadı"},
      {{{"stok_id", el_stok}, {"tur", "giris"}, {"miktar", 1}}, "Stok bulunamadı"},
      {{{"stok_id", "x"}, {"tur", "giris"}, {"miktar", 1}}, "Geçersiz değer: x"},
      {{{"stok_id", U}, {"tur", "xyz"}, {"miktar", "abc"}}, "Geçersiz sayı: abc"},
      {{{"stok_id", U}, {"tur", "sayim"}, {"miktar", "abc"}}, "Geçersiz sayı: abc"},
      {{{"stok_id", U}, {"tur", "sayim_fazla"}, {"miktar", 1}}, "Geçersiz hareket türü"},
      {{{"stok_id", U}, {"tur", "sayim_eksik"}, {"miktar", 1}}, "Geçersiz hareket türü"},
      {{{"stok_id", U}, {"miktar", 1}}, "Geçersiz hareket türü"},
      {{{"stok_id", U}, {"tur", "Giris"}, {"miktar", 0}}, "Geçersiz hareket türü"},
      {{{"stok_id", U}, {"tur", "giris"}, {"miktar", 0}, {"tarih", "x"}}, "Miktar sıfırdan büyük olmalı"},
      {{{"stok_id", U}, {"tur", "fire"}, {"miktar", -3}}, "Miktar sıfırdan büyük olmalı"},
      {{{"stok_id", U}, {"tur", "cikis"}}, "Miktar sıfırdan büyük olmalı"},
      {{{"stok_id", U}, {"tur", "giris"}, {"miktar", 1}, {"tarih", "31.02.2025"}, {"fiyat", "x"}},
       "Geçersiz tarih: 31.02.2025"},
      {{{"stok_id", U}, {"tur", "giris"}, {"miktar", 1}, {"fiyat", "x"}}, "Geçersiz sayı: x"},
  };
  for (const auto& [g, mesaj] : durumlar) {
    // Posted with ekle, since ekle_id would fill in the item that the first case leaves out on
    // purpose.
    Cevap c = ekle(g);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata_metni(c), mesaj) << g.dump();
  }
  EXPECT_EQ(say("stok_hareket"), 0);
}

TEST_F(StokHareket, StoredValues) {
  // A decimal comma is accepted, a document number of spaces is stored as NULL, and a missing date
  // becomes today.
  const Json h = hareket(ekle_id({{"tur", "giris"}, {"miktar", "2,5"}, {"belge_no", "   "}, {"fiyat", ""}}));
  EXPECT_EQ(h["miktar"], 2.5);
  EXPECT_EQ(h["fiyat"], 0.0);
  EXPECT_TRUE(h["belge_no"].is_null());
  EXPECT_TRUE(h["aciklama"].is_null());
  EXPECT_EQ(h["tarih"], bugun());
  EXPECT_EQ(h["firma_id"], fid);
  // The item id may come as text, the date is read day first, and spaces around texts are trimmed.
  const Json h2 = hareket(ekle_id({{"stok_id", std::to_string(urun)}, {"tur", "devir"}, {"miktar", 1.23456},
                                   {"fiyat", "12,3456"}, {"tarih", "01.02.2025"}, {"belge_no", " D-1 "},
                                   {"aciklama", " Açılış "}}));
  EXPECT_EQ(h2["miktar"], 1.23456);  // ordinary quantities are not rounded
  EXPECT_EQ(h2["fiyat"], 12.3456);
  EXPECT_EQ(h2["tarih"], "2025-02-01");
  EXPECT_EQ(h2["belge_no"], "D-1");
  EXPECT_EQ(h2["aciklama"], "Açılış");
  EXPECT_EQ(satir("SELECT birim_fiyat FROM v_stok_hareket WHERE kaynak='stok' AND kaynak_id=?",
                  Json::array({h2["id"]}))["birim_fiyat"],
            12.3456);
}

TEST_F(StokHareket, ListIsTheCompanysNewestFirst) {
  const int64_t diger = stok("Şeker");
  {
    Baglanti con = s.baglan();
    // Written with SQL in a single transaction, one row more than the list returns. The first two
    // rows share the oldest date, so the limit of 5000 must drop exactly one of them, the one with
    // the lower id.
    for (int i = 0; i < 5001; ++i)
      con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,?)",
                   Json::array({fid, i < 2 ? "2020-01-01" : "2025-0" + std::to_string(1 + i % 9) + "-01", urun,
                                "giris", 1}));
    // Until the commit, the server's own connections cannot see these rows.
    con.commit();
  }
  // Has the highest id so far but a date between 2020 and 2025, so id order and date order
  // disagree.
  const int64_t d1 = ekle_id({{"stok_id", diger}, {"tur", "fire"}, {"miktar", 1}, {"tarih", "2024-01-01"}});
  TestOturum baska = s.oturum_olustur();
  const int64_t el_stok = stok("Başka", *baska.firma_id);
  ASSERT_EQ(post("/api/stokhareket", {{"stok_id", el_stok}, {"tur", "giris"}, {"miktar", 1}}, baska.token).durum, 200);

  const Json l = get("/api/stokhareket?stok_id=" + std::to_string(urun)).json();
  ASSERT_EQ(l.size(), 5000u);
  const int64_t ilk = satir("SELECT min(id) AS id FROM stok_hareket")["id"].get<int64_t>();
  // Dates in year-month-day form compare correctly as text. The id must fall strictly within a
  // date, which also rules out a row listed twice.
  for (size_t i = 1; i < l.size(); ++i) {
    const std::string t0 = l[i - 1]["tarih"], t1 = l[i]["tarih"];
    ASSERT_TRUE(t0 > t1 || (t0 == t1 && l[i - 1]["id"] > l[i]["id"])) << i;
  }
  // The row with id ilk is the one cut off, so the list ends with its neighbour of the same date.
  EXPECT_EQ(l.back()["id"], ilk + 1);
  EXPECT_EQ(adlar(l[0]), (std::vector<std::string>{"id", "firma_id", "tarih", "stok_id", "tur", "miktar", "fiyat",
                                                    "belge_no", "aciklama", "olusturma", "stok_kod", "stok_ad",
                                                    "etiket"}));
  EXPECT_EQ(l[0]["stok_ad"], "Un");
  const Json d = get("/api/stokhareket?stok_id=" + std::to_string(diger)).json();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["id"], d1);
  EXPECT_EQ(d[0]["etiket"], "Fire");
  // An unreadable item id gives an empty list here, whereas posting a movement with one is
  // refused.
  EXPECT_EQ(get("/api/stokhareket?stok_id=abc").json(), Json::array());
  // That item does have a movement, posted above by its own company, so the empty list shows that
  // the company filter holds.
  EXPECT_EQ(get("/api/stokhareket?stok_id=" + std::to_string(el_stok)).json(), Json::array());
  EXPECT_EQ(get("/api/stokhareket").json().size(), 5000u);
}

TEST_F(StokHareket, DeleteNeedsAnAdministrator) {
  const int64_t id = ekle_id({{"tur", "giris"}, {"miktar", 4}});
  TestOturum kul = s.oturum_olustur("kullanici", true, fid);
  Cevap c = del("/api/stokhareket/" + std::to_string(id), kul.token);
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Silme işlemi için yönetici yetkisi gerekir");
  EXPECT_DOUBLE_EQ(miktar(urun), 4);

  // Another company's administrator deletes nothing, and is told it is done.
  TestOturum baska = s.oturum_olustur();
  // The three paths name a movement of a different company, an id that does not exist and a number
  // too large for 64 bits. All get the same answer, so only the quantity checked afterwards proves
  // that nothing was removed.
  for (const std::string& yol : {"/api/stokhareket/" + std::to_string(id), std::string("/api/stokhareket/999999"),
                                 std::string("/api/stokhareket/99999999999999999999")}) {
    c = del(yol, baska.token);
    EXPECT_EQ(c.durum, 200) << yol;
    EXPECT_EQ(c.json(), Json({{"tamam", true}})) << yol;
  }
  EXPECT_DOUBLE_EQ(miktar(urun), 4);
  // A count's correction is deleted like any movement.
  const int64_t sayim = ekle_id({{"tur", "sayim"}, {"miktar", 1}});
  EXPECT_DOUBLE_EQ(miktar(urun), 1);
  ASSERT_EQ(del("/api/stokhareket/" + std::to_string(sayim)).durum, 200);
  EXPECT_DOUBLE_EQ(miktar(urun), 4);
  ASSERT_EQ(del("/api/stokhareket/" + std::to_string(id)).durum, 200);
  EXPECT_DOUBLE_EQ(miktar(urun), 0);
  EXPECT_EQ(say("stok_hareket"), 0);
}

TEST_F(StokHareket, CashierHasNoStockMovements) {
  const int64_t id = ekle_id({{"tur", "giris"}, {"miktar", 4}});
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  // Reading is refused to a cashier as well as adding and deleting. All three requests are sent
  // before the first answer is checked.
  for (Cevap c : {get("/api/stokhareket", kas.token), ekle({{"stok_id", urun}, {"tur", "giris"}, {"miktar", 1}}, kas.token),
                  del("/api/stokhareket/" + std::to_string(id), kas.token)}) {
    EXPECT_EQ(c.durum, 403);
    EXPECT_EQ(hata_metni(c), "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.");
  }
  // The one row left is the administrator's entry, so the refused requests neither added nor
  // deleted anything.
  EXPECT_EQ(say("stok_hareket"), 1);
}

}  // namespace
