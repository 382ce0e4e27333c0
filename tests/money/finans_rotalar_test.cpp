// The money routes: the list with its filters, order and cap, one row with
// the names it carries, deletion with its cheque rules, and what a cashier
// may do with money.
#include <gtest/gtest.h>

#include "money/para_ortak.h"
#include "storage/yardimci.h"

namespace {

// The general refusal for a cashier, expected when reading a movement that is not a collection and
// on any attempt to delete.
const std::string KASIYER_RET = "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";
// The refusal for a cashier's write whose kind or account is outside what the role may record.
const std::string TAHSILAT_RET =
    "Satış / Kasiyer yetkisiyle yalnızca nakit, kredi kartı veya havale tahsilatı alınabilir.";

// Two current accounts give the account filter and the text search something to tell apart, while
// the cash box and bank account carry names that the single-row answer must repeat.
class FinansRota : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    a = cari("Işık Ltd");
    d = cari("Deniz Ticaret");
    k = kasa("Merkez Kasa");
    b = banka("Ziraat");
  }
  // The query goes into the address as it stands, so callers write %20 and the like themselves.
  // The status is checked with EXPECT because googletest's ASSERT macros can only be used in
  // functions that return void.
  Json liste(const std::string& sorgu, const std::string& tok = "") {
    Cevap c = get("/api/finans" + (sorgu.empty() ? "" : "?" + sorgu), tok);
    EXPECT_EQ(c.durum, 200) << sorgu << " -> " << c.govde;
    return c.json();
  }
  // Keeps the order of the answer, so comparing the result with a list of ids checks the sorting
  // as well as the filter.
  std::vector<int64_t> idler(const Json& l) {
    std::vector<int64_t> v;
    for (const Json& x : l) v.push_back(x["id"].get<int64_t>());
    return v;
  }
  // A cash collection into the fixture's cash box. Fields in ek are merged last, so they can add
  // to the body, as belge_id does, or replace a default.
  int64_t tahsilat(int64_t cari_id, double tutar, const std::string& tarih, const Json& ek = Json::object()) {
    Json g = {{"tur", "tahsilat"}, {"tutar", tutar}, {"tarih", tarih}, {"cari_id", cari_id}, {"hesap_tur", "kasa"},
              {"hesap_id", k}};
    g.update(ek);
    return fin_kaydet(g);
  }
  int64_t a = 0, d = 0, k = 0, b = 0;
};

TEST_F(FinansRota, ListFilters) {
  const int64_t t1 = tahsilat(a, 10, "2025-01-01", {{"aciklama", "Ocak başı"}});
  const int64_t t2 = tahsilat(d, 20, "2025-01-31", {{"belge_no", "MKB-77"}});
  const int64_t o1 = fin_kaydet({{"tur", "odeme"}, {"tutar", 5}, {"tarih", "2025-01-15"}, {"cari_id", a},
                                 {"hesap_tur", "banka"}, {"hesap_id", b}});
  const int64_t g1 = fin_kaydet({{"tur", "gelir"}, {"tutar", 7}, {"tarih", "2025-02-01"}, {"hesap_tur", "kasa"},
                                 {"hesap_id", k}, {"aciklama", "Kira geliri"}});
  // Entered last but dated first. It is expected at the end of every list that holds it, which
  // shows that the date decides the order and not the order of entry.
  const int64_t t0 = tahsilat(a, 1, "2024-12-31");
  const std::string cid = std::to_string(a);
  // The kinds are split at commas without trimming, so " odeme" matches nothing. Empty pieces are
  // ignored, yet a list made only of them selects no row instead of lifting the filter. An account
  // id is trimmed, and 0 is a real filter that matches nobody. Both date limits are inclusive:
  // January keeps the rows of the 1st and the 31st. The text search reaches the account's title,
  // the document number and the description.
  const std::vector<std::pair<std::string, std::vector<int64_t>>> durumlar = {
      {"", {g1, t2, o1, t1, t0}},
      {"tur=tahsilat,odeme", {t2, o1, t1, t0}},
      {"tur=tahsilat,%20odeme", {t2, t1, t0}},  // the second piece begins with a blank
      {"tur=,", {}},
      {"tur=gelir,,", {g1}},
      {"cari_id=" + cid, {o1, t1, t0}},
      {"cari_id=%20" + cid + "%20", {o1, t1, t0}},
      {"cari_id=0", {}},
      {"bas=01.01.2025&bit=31.01.2025", {t2, o1, t1}},
      {"bas=2025-01-15", {g1, t2, o1}},
      {"bit=2025-01-15", {o1, t1, t0}},
      {"q=I%C5%9EIK", {o1, t1, t0}},  // IŞIK: Turkish lower case on both sides
      {"q=mkb", {t2}},
      {"q=kira", {g1}},
      {"tur=tahsilat&cari_id=" + cid + "&bas=2025-01-01", {t1}},
  };
  for (const auto& [sorgu, beklenen] : durumlar) {
    EXPECT_EQ(idler(liste(sorgu)), beklenen) << sorgu;
  }
  // Values that are no whole number or no date are refused, not answered 500.
  for (const auto& [sorgu, mesaj] : std::vector<std::pair<std::string, std::string>>{
           {"cari_id=abc", "Geçersiz değer: abc"},
           {"cari_id=1.5", "Geçersiz değer: 1.5"},
           {"bas=2025-13-01", "Geçersiz tarih: 2025-13-01"},
           {"bit=yarın", "Geçersiz tarih: yarın"}}) {
    // Calls the route directly, because liste expects a 200 answer.
    Cevap c = get("/api/finans?" + sorgu);
    EXPECT_EQ(c.durum, 400) << sorgu;
    EXPECT_EQ(hata_metni(c), mesaj) << sorgu;
  }
  // Another company's rows never show.
  TestOturum baska = s.oturum_olustur();
  // A company without movements gets an empty list and not an error.
  Cevap c = get("/api/finans", baska.token);
  EXPECT_EQ(c.json(), Json::array());
}

// With 5001 rows the oldest one is left out; within a date the higher id
// comes first.
TEST_F(FinansRota, ListIsCappedNewestFirst) {
  {
    // The rows go straight into the table. They must be committed before the request, which would
    // otherwise not see them, and the block ends the connection's life before the list is asked
    // for.
    Baglanti con = s.baglan();
    // One row more than the cap of 5000. The first two (i = 0 and 1) share the date 2020-01-01,
    // and the rest spread over the first days of January to September 2025; i = 2, for example,
    // falls on 2025-03-01. The cut therefore lands between two rows of the same date.
    for (int i = 0; i < 5001; ++i)
      con.calistir("INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, tutar) VALUES(?,?,?,?,?,?)",
                   Json::array({fid, i < 2 ? "2020-01-01" : "2025-0" + std::to_string(1 + i % 9) + "-01", "gelir",
                                "kasa", k, 1.0 + i}));
    con.commit();
  }
  const Json l = liste("");
  ASSERT_EQ(l.size(), 5000u);
  // Ids grow with each insert, so the smallest belongs to the first row entered.
  const int64_t ilk = satir("SELECT min(id) AS id FROM finans")["id"].get<int64_t>();
  // Each neighbouring pair must fall strictly: a later date first, or on equal dates the higher
  // id. Dates are stored as year-month-day, so comparing them as text gives calendar order.
  for (size_t i = 1; i < l.size(); ++i) {
    const std::string t0 = l[i - 1]["tarih"], t1 = l[i]["tarih"];
    ASSERT_TRUE(t0 > t1 || (t0 == t1 && l[i - 1]["id"] > l[i]["id"])) << i;
  }
  EXPECT_EQ(l.back()["id"], ilk + 1);  // the two oldest share a date: the earlier entered is out
  for (const Json& x : l) ASSERT_NE(x["id"], ilk);
}

// ozet=1 sums every row under the list's filters, beyond the list's cap:
// money into and out of cash boxes and bank accounts, in kuruş.
TEST_F(FinansRota, SummaryCountsEveryRowUnderTheSameFilters) {
  // The cheque's 300 must not count as money in when it is received, only when it is collected
  // into the bank further down. Counting both rows would give 600.
  const int64_t ck = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 300}, {"tarih", "2025-01-03"}, {"cari_id", a},
                                 {"hesap_tur", "cek"}, {"cek", {{"vade", "2025-06-01"}, {"no", "C-1"}}}});
  ASSERT_GT(ck, 0);
  const int64_t cek_id = satir("SELECT cek_id FROM finans WHERE id=" + std::to_string(ck))["cek_id"].get<int64_t>();
  tahsilat(a, 10.10, "2025-01-01", {{"aciklama", "Ocak başı"}});
  tahsilat(d, 20.20, "2025-01-31");
  fin_kaydet({{"tur", "odeme"}, {"tutar", 5.05}, {"tarih", "2025-01-15"}, {"cari_id", a}, {"hesap_tur", "banka"},
              {"hesap_id", b}});
  fin_kaydet({{"tur", "gelir"}, {"tutar", 7}, {"tarih", "2025-02-01"}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
  fin_kaydet({{"tur", "gider"}, {"tutar", 2.5}, {"tarih", "2025-02-02"}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
  fin_kaydet({{"tur", "virman"}, {"tutar", 4}, {"tarih", "2025-02-03"}, {"hesap_tur", "kasa"}, {"hesap_id", k},
              {"hedef_tur", "banka"}, {"hedef_id", b}});
  fin_kaydet({{"tur", "borc_dekont"}, {"tutar", 9}, {"tarih", "2025-02-04"}, {"cari_id", d}});
  fin_kaydet({{"tur", "acilis"}, {"tutar", 100}, {"tarih", "2024-12-31"}, {"hesap_tur", "banka"}, {"hesap_id", b}});
  // Collecting the cheque adds a movement of its own, of kind cek_tahsil. With the nine saved
  // above, that makes the ten rows expected without a filter.
  Cevap tc = post("/api/cek/" + std::to_string(cek_id) + "/islem",
                  {{"islem", "tahsil"}, {"hesap_tur", "banka"}, {"hesap_id", b}, {"tarih", "2025-02-05"}});
  ASSERT_EQ(tc.durum, 200) << tc.govde;
  const std::string cid = std::to_string(a);
  // giren: tahsilat, gelir, acilis and cek_tahsil on a cash box or bank
  // account; cikan: odeme and gider; the cheque collection itself, the
  // transfer and the slip move no cash.
  const std::vector<std::tuple<std::string, int, double, double>> durumlar = {
      {"", 10, 10.10 + 20.20 + 7 + 100 + 300, 5.05 + 2.5},
      {"tur=tahsilat", 3, 30.30, 0},
      {"tur=odeme,gider", 2, 0, 7.55},
      {"cari_id=" + cid, 3, 10.10, 5.05},
      {"bas=01.01.2025&bit=31.01.2025", 4, 30.30, 5.05},
      {"q=ocak", 1, 10.10, 0},
      {"tur=,", 0, 0, 0},
  };
  // Rows and money are counted separately. The filter tur=tahsilat finds three rows but only
  // 30.30, as the third is the cheque; the first account also has three rows, the cheque among
  // them, with 10.10 in and 5.05 out.
  for (const auto& [sorgu, sayi, giren, cikan] : durumlar) {
    const Json o = liste("ozet=1" + (sorgu.empty() ? "" : "&" + sorgu));
    ASSERT_TRUE(o.is_object()) << sorgu << " -> " << o.dump();
    EXPECT_EQ(o["sayi"], sayi) << sorgu;
    // The expected figure is itself a sum of doubles, so it passes through para before it is
    // compared.
    EXPECT_DOUBLE_EQ(o["giren"].get<double>(), para(giren)) << sorgu;
    EXPECT_DOUBLE_EQ(o["cikan"].get<double>(), para(cikan)) << sorgu;
    // Holds because ten rows stay far below the list's cap; beyond it the two counts part, as the
    // next test shows.
    EXPECT_EQ(liste(sorgu).size(), static_cast<size_t>(sayi)) << sorgu;  // the list itself is unchanged
  }
  // Any other value of ozet answers the list.
  EXPECT_TRUE(liste("ozet=0").is_array());
}

// Past the list's cap the summary still holds every row, summed exactly.
TEST_F(FinansRota, SummaryIsNotCapped) {
  {
    Baglanti con = s.baglan();
    // A thousand rows beyond the cap. Every third row is a payment, giving 2000 payments and 4000
    // collections, and the amounts run from 0.10 to 1009.09, so nearly all carry a fraction that a
    // double cannot hold exactly.
    for (int i = 0; i < 6000; ++i)
      con.calistir("INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, tutar) VALUES(?,?,?,?,?,?)",
                   Json::array({fid, "2025-0" + std::to_string(1 + i % 9) + "-01", i % 3 ? "tahsilat" : "odeme",
                                "kasa", k, 0.10 + (i % 1000) * 1.01}));
    con.commit();
  }
  const Json o = liste("ozet=1");
  EXPECT_EQ(o["sayi"], 6000);
  // The reference adds whole kuruş: each amount is rounded and cast before summing, so 1.11 counts
  // as 111 and no rounding error builds up over thousands of rows. Only the final total is divided
  // by 100.
  const Json t = satir(
      "SELECT SUM(CASE WHEN tur='tahsilat' THEN CAST(ROUND(tutar*100) AS INTEGER) END) AS g, "
      "SUM(CASE WHEN tur='odeme' THEN CAST(ROUND(tutar*100) AS INTEGER) END) AS c FROM finans");
  EXPECT_DOUBLE_EQ(o["giren"].get<double>(), para(t["g"].get<double>() / 100.0));
  EXPECT_DOUBLE_EQ(o["cikan"].get<double>(), para(t["c"].get<double>() / 100.0));
  // The same rows through the list still stop at 5000, so the missing cap belongs to the summary
  // alone.
  EXPECT_EQ(liste("").size(), 5000u);
}

TEST_F(FinansRota, OneRowCarriesItsNames) {
  const int64_t fatura = ham_belge("fatura", "satis", "SF2025000009");
  const int64_t virman = fin_kaydet({{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", k},
                                     {"hedef_tur", "banka"}, {"hedef_id", b}});
  const int64_t cekli = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 15}, {"cari_id", a}, {"hesap_tur", "cek"},
                                    {"belge_id", fatura},
                                    {"cek", {{"vade", "2025-05-05"}, {"no", "C-1"}, {"banka", "Halk"}}}});
  Cevap c = get("/api/finans/" + std::to_string(virman));
  ASSERT_EQ(c.durum, 200) << c.govde;
  const Json v = c.json();
  // The names are compared as an ordered list, so a field that is added, removed or moved in the
  // answer fails here and the expected list has to follow.
  EXPECT_EQ(adlar(v), (std::vector<std::string>{
                          "id", "firma_id", "tarih", "tur", "cari_id", "hesap_tur", "hesap_id", "hedef_tur", "hedef_id",
                          "cek_id", "belge_id", "tutar", "odeme_sekli", "belge_no", "aciklama", "olusturan",
                          "olusturma", "cari_unvan", "cari_kod", "hesap_ad", "hedef_ad", "cek_no", "cek_tur",
                          "cek_vade", "cek_banka", "ilgili_belge_no", "etiket"}));
  EXPECT_EQ(v["hesap_ad"], "Merkez Kasa");
  EXPECT_EQ(v["hedef_ad"], "Ziraat");
  EXPECT_EQ(v["etiket"], "Virman");
  // A transfer has no current account, and the row must still be found, with null in place of the
  // title.
  EXPECT_TRUE(v["cari_unvan"].is_null());

  const Json ck = get("/api/finans/" + std::to_string(cekli)).json();
  // A cheque row points at no cash box or bank account, so neither side has a name to show.
  EXPECT_TRUE(ck["hesap_ad"].is_null());
  EXPECT_TRUE(ck["hedef_ad"].is_null());
  EXPECT_EQ(ck["cari_unvan"], "Işık Ltd");
  EXPECT_EQ(ck["cek_no"], "C-1");
  EXPECT_EQ(ck["cek_tur"], "cek");
  EXPECT_EQ(ck["cek_vade"], "2025-05-05");
  EXPECT_EQ(ck["cek_banka"], "Halk");
  // Comes from the invoice linked through belge_id; the movement's own belge_no is a separate
  // field and was not sent.
  EXPECT_EQ(ck["ilgili_belge_no"], "SF2025000009");
  EXPECT_EQ(ck["etiket"], "Tahsilat");
  // The list's row is the same object.
  EXPECT_EQ(liste("")[0], ck);

  // A row of the cheque operations carries its label too.
  {
    // The entry route refuses this kind, so the row is inserted directly.
    Baglanti con = s.baglan();
    con.calistir("INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, tutar) VALUES(?,?,?,?,?,?)",
                 Json::array({fid, "2025-01-01", "cek_tahsil", "kasa", k, 3}));
    con.commit();
  }
  EXPECT_EQ(liste("tur=cek_tahsil")[0]["etiket"], "Çek/Senet Tahsili");

  TestOturum baska = s.oturum_olustur();
  // Three ways to miss: a row of another company, an id nobody has, and a number too large for 64
  // bits. All must give the same 404 and text, so another company's row looks just like a missing
  // one and the oversized number causes no server error.
  for (const std::string& yol : {"/api/finans/" + std::to_string(virman), std::string("/api/finans/999999"),
                                 std::string("/api/finans/99999999999999999999999")}) {
    Cevap y = get(yol, yol == "/api/finans/999999" ? "" : baska.token);
    EXPECT_EQ(y.durum, 404) << yol;
    EXPECT_EQ(hata_metni(y), "Kayıt bulunamadı") << yol;
  }
}

TEST_F(FinansRota, DeleteNeedsAnAdministratorBeforeAnythingElse) {
  const int64_t id = tahsilat(a, 10, "2025-01-01");
  // An ordinary user of the same company, so the refusal comes from the role and not from whose
  // row it is.
  TestOturum kul = s.oturum_olustur("kullanici", true, fid);
  // The missing id is answered 403 as well, which shows that the role is checked before the row is
  // looked up.
  for (const std::string& yol : {"/api/finans/" + std::to_string(id), std::string("/api/finans/999999")}) {
    Cevap c = del(yol, kul.token);
    EXPECT_EQ(c.durum, 403) << yol;
    EXPECT_EQ(hata_metni(c), "Silme işlemi için yönetici yetkisi gerekir");
  }
  EXPECT_EQ(say("finans"), 1);
  TestOturum baska = s.oturum_olustur();
  Cevap c = del("/api/finans/" + std::to_string(id), baska.token);
  // This session gets past the role check and then finds no such row in its own company; the count
  // below confirms that nothing was deleted.
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata_metni(c), "Kayıt bulunamadı");
  EXPECT_EQ(say("finans"), 1);
  const double once = bakiye(a);
  c = del("/api/finans/" + std::to_string(id));
  EXPECT_EQ(c.durum, 200);
  EXPECT_EQ(c.json(), Json({{"tamam", true}}));
  // The collection had lowered the account by 10. Deleting it gives those 10 back and empties the
  // cash box again.
  EXPECT_DOUBLE_EQ(bakiye(a) - once, 10);
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), 0);
}

// The row that brought a cheque and the row of an operation on it. The
// operation row is put in here as the portfolio's operations leave it.
TEST_F(FinansRota, DeleteFollowsTheChequeRules) {
  // Brings in a new cheque on each call, since the first one is deleted along with its row.
  auto cekli = [&] {
    return fin_kaydet({{"tur", "tahsilat"}, {"tutar", 250}, {"cari_id", a}, {"hesap_tur", "cek"},
                       {"cek", {{"vade", "2025-09-09"}}}});
  };
  // Still in the portfolio: the cheque goes with its row.
  const int64_t ilk = cekli();
  EXPECT_EQ(del("/api/finans/" + std::to_string(ilk)).durum, 200);
  EXPECT_EQ(say("cek"), 0);

  // Endorsed: the creating row is refused until the endorsement is gone.
  const int64_t yeni = cekli();
  const int64_t cek_id = satir("SELECT cek_id FROM finans WHERE id=?", Json::array({yeni}))["cek_id"].get<int64_t>();
  int64_t ciro = 0;
  {
    // The endorsement consists of two changes: a payment row to the second account that points at
    // the cheque, and the cheque's own state with its new holder. Both are committed together, so
    // the route never sees one without the other.
    Baglanti con = s.baglan();
    ciro = con.calistir("INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, cek_id, tutar, odeme_sekli) "
                        "VALUES(?,?,?,?,?,?,?,?)",
                        Json::array({fid, "2025-02-02", "odeme", d, "cek", cek_id, 250, "Çek Ciro"}))
               .son_id();
    con.calistir("UPDATE cek SET durum='ciro', ciro_cari_id=? WHERE id=?", Json::array({d, cek_id}));
    con.commit();
  }
  Cevap c = del("/api/finans/" + std::to_string(yeni));
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Bu çek/senet üzerinde sonraki bir işlem (tahsil/ciro/ödeme) var. Önce o işlemi silin.");
  // Both movements are still there and the cheque is still endorsed: a refused deletion changes
  // nothing.
  EXPECT_EQ(say("finans"), 2);
  EXPECT_EQ(satir("SELECT durum FROM cek WHERE id=?", Json::array({cek_id}))["durum"], "ciro");

  EXPECT_EQ(del("/api/finans/" + std::to_string(ciro)).durum, 200);
  // Deleting the operation's row undoes the operation: the cheque returns to the portfolio and its
  // new holder is cleared, while the cheque itself stays.
  EXPECT_EQ(satir("SELECT durum, ciro_cari_id FROM cek WHERE id=?", Json::array({cek_id})),
            Json({{"durum", "portfoy"}, {"ciro_cari_id", nullptr}}));
  // The same request that was refused above now succeeds, because the later operation is gone.
  // Operations on a cheque have to be deleted before the row that brought it.
  EXPECT_EQ(del("/api/finans/" + std::to_string(yeni)).durum, 200);
  EXPECT_EQ(say("cek"), 0);
  EXPECT_EQ(say("finans"), 0);
}

TEST_F(FinansRota, DeletingACollectionLeavesItsInvoice) {
  const int64_t stok_id = stok();
  const int64_t fatura = kaydet(govde("fatura", "satis", a, stok_id, 2, 50));  // 2 x 50 + 20 % VAT = 120
  const int64_t t = tahsilat(a, 120, "2025-03-15", {{"belge_id", fatura}});
  Json once = belge(fatura);
  // The link through belge_id is what makes the collection count as paid on the invoice.
  EXPECT_DOUBLE_EQ(once["odenen"].get<double>(), 120);
  ASSERT_EQ(del("/api/finans/" + std::to_string(t)).durum, 200);
  Json sonra = belge(fatura);
  EXPECT_DOUBLE_EQ(sonra["odenen"].get<double>(), 0);
  // The paid amount and the list of payments are expected to change, so they are removed from both
  // copies. Everything else on the invoice must be identical before and after.
  sonra.erase("odenen");
  sonra.erase("odemeler");
  once.erase("odenen");
  once.erase("odemeler");
  EXPECT_EQ(sonra, once);
  // Invoice and collection had cancelled out, 120 - 120 = 0; with the collection gone, the whole
  // invoice is owed again.
  EXPECT_DOUBLE_EQ(bakiye(a), 120);
}

TEST_F(FinansRota, CashierRecordsOnlyCollectionsIntoCashOrBank) {
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  // Recorded by the fixture's own session, so that there is a payment the cashier must not see.
  const int64_t odeme = fin_kaydet({{"tur", "odeme"}, {"tutar", 5}, {"cari_id", a}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
  const int64_t t = tahsilat(a, 10, "2025-01-01");

  // Writes: a collection into a cash box or a bank account, nothing else.
  const Json A = a, K = k, B = b;
  const int64_t kendi = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 3}, {"cari_id", A}, {"hesap_tur", "banka"},
                                    {"hesap_id", B}},
                                   kas.token);
  // The row carries the cashier's name, so the writer is taken from the session that sent the
  // request.
  EXPECT_EQ(satir("SELECT olusturan FROM finans WHERE id=?", Json::array({kendi}))["olusturan"], kas.ad);
  // The second body has no account at all. It gets the cashier's 403 and not the 400 that asks for
  // an account, so the role is checked before the body's own rules.
  for (const Json& g : std::vector<Json>{
           {{"tur", "tahsilat"}, {"tutar", 3}, {"cari_id", A}, {"hesap_tur", "cek"}, {"cek", {{"vade", "2025-01-01"}}}},
           {{"tur", "tahsilat"}, {"tutar", 3}, {"cari_id", A}},
           {{"tur", "odeme"}, {"tutar", 3}, {"cari_id", A}, {"hesap_tur", "kasa"}, {"hesap_id", K}},
           {{"tur", "gelir"}, {"tutar", 3}, {"hesap_tur", "kasa"}, {"hesap_id", K}}}) {
    Cevap c = fin(g, kas.token);
    EXPECT_EQ(c.durum, 403) << g.dump();
    EXPECT_EQ(hata_metni(c), TAHSILAT_RET) << g.dump();
  }
  // The gate only narrows; the writer's own checks still answer.
  Cevap c = fin({{"tur", "tahsilat"}, {"tutar", 0}, {"cari_id", A}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, kas.token);
  // Kind and account are allowed here, so the request passes the role check and the amount of 0 is
  // refused with the same message any other user gets.
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Tutar sıfırdan büyük olmalı");

  // Reads: collections only, whatever the query asks.
  EXPECT_EQ(idler(liste("tur=odeme,tahsilat", kas.token)), (std::vector<int64_t>{kendi, t}));
  // The requested kind is replaced, not combined with the cashier's limit: asking for payments
  // returns the collections and not an empty list. The cashier's own row comes first because it
  // has today's date.
  EXPECT_EQ(idler(liste("tur=odeme", kas.token)), (std::vector<int64_t>{kendi, t}));
  EXPECT_EQ(liste("ozet=1&tur=odeme", kas.token)["sayi"], 2);  // the summary too holds collections only
  EXPECT_EQ(get("/api/finans/" + std::to_string(t), kas.token).durum, 200);
  c = get("/api/finans/" + std::to_string(odeme), kas.token);
  // An existing payment gives 403 and a missing id 404, so on reading the row is looked up before
  // its kind is judged. Deletion works the other way round and checks the role first.
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), KASIYER_RET);
  c = get("/api/finans/999999", kas.token);
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata_metni(c), "Kayıt bulunamadı");

  // No deletion at all.
  c = del("/api/finans/" + std::to_string(t), kas.token);
  // The row is a collection this cashier may read, and deleting it is refused all the same.
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), KASIYER_RET);
  // The payment and the collection saved at the start, plus the cashier's own: none of the refused
  // requests added or removed a row.
  EXPECT_EQ(say("finans"), 3);
}

}  // namespace
