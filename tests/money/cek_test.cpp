// The cheque and promissory-note portfolio: every operation's money row and
// the cheque's new state, the refusals in order, the undo through the money
// route's delete, and the list.
#include <gtest/gtest.h>

#include "money/para_ortak.h"
#include "storage/yardimci.h"

namespace {

// Drives the cheque operations through requests, then reads the tables, views and balances to see
// what was stored. The fixture makes two accounts, a cash box and a bank account for each test;
// cek() creates a cheque by way of a money row, islem() posts an operation on it, and son_satir()
// and cek_satiri() read the result back. An operation is taken only while the cheque's state is
// portfoy, so a test that needs a further one deletes the last operation's row first or makes a
// new cheque.
class Cek : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    // The undo and list tests expect these two names back as cari_unvan and ciro_unvan, so a
    // change here has to be made there too.
    a = cari("Akın Gıda");
    d = cari("Deniz Ticaret");
    k = kasa();
    b = banka();
  }
  // A cheque or note brought by a collection (alinan) or a payment (verilen)
  // on account `a`; answers the cheque's id.
  int64_t cek(const std::string& yon, const std::string& tur = "cek", const std::string& no = "12345",
              double tutar = 250, const std::string& vade = "2025-06-30") {
    Json c = {{"vade", vade}};
    // An empty number is left out of the body altogether, which is how the default description is
    // tested without one.
    if (!no.empty()) c["no"] = no;
    // The direction is not sent: the money row's kind carries it, a collection for alinan and a
    // payment for any other `yon`.
    const int64_t f = fin_kaydet({{"tur", yon == "alinan" ? "tahsilat" : "odeme"}, {"tutar", tutar}, {"cari_id", a},
                                  {"hesap_tur", tur}, {"cek", c}});
    // fin_kaydet answers the money row's id, so the cheque's own id is read through that row's
    // cek_id.
    return satir("SELECT cek_id FROM finans WHERE id=?", Json::array({f}))["cek_id"].get<int64_t>();
  }
  Cevap islem(int64_t id, const Json& g, const std::string& tok = "") {
    return post("/api/cek/" + std::to_string(id) + "/islem", g, tok);
  }
  // The row with the highest id is the operation's only if it is read right after the operation;
  // the next cek() would put its creating row there.
  Json son_satir() { return satir("SELECT * FROM finans ORDER BY id DESC LIMIT 1"); }
  Json cek_satiri(int64_t id) { return satir("SELECT * FROM cek WHERE id=?", Json::array({id})); }
  int64_t a = 0, d = 0, k = 0, b = 0;
};

TEST_F(Cek, EachOperationWritesItsRowAndMovesTheCheque) {
  struct Durum {
    const char* ad;
    const char* yon;
    const char* tur;
    Json govde;
    Json satir;  // expected columns of the operation's money row
    const char* durum;
    // Changes in the four balances caused by the operation, not the balances themselves.
    double cari_a, cari_d, kasa_, banka_;
    const char* cari_islem;   // its line in v_cari_hareket, or null
    const char* hesap_islem;  // its line in v_hesap_hareket, or null
  };
  // Ids and null are held as Json so that they share one type, which the conditional expressions
  // below, such as the choice between D and yok, depend on.
  const Json K = k, B = b, D = d, A = a;
  const Json yok = nullptr;
  // Some bodies also test how input is read: an account id sent as text is stored as a number,
  // 05.05.2025 becomes 2025-05-05, the description is trimmed, and a missing date becomes today.
  // The return names a cash box on purpose, and its row must still hold no account.
  const std::vector<Durum> durumlar = {
      {"çek tahsili", "alinan", "cek", {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", K}},
       {{"tur", "cek_tahsil"}, {"cari_id", yok}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"odeme_sekli", "Çek Tahsili"},
        {"aciklama", "12345 numaralı çek"}, {"tarih", bugun()}},
       "tahsil", 0, 0, 250, 0, nullptr, "Çek/Senet Tahsili"},
      {"senet tahsili", "alinan", "senet",
       {{"islem", "tahsil"}, {"hesap_tur", "banka"}, {"hesap_id", std::to_string(b)}, {"tarih", "05.05.2025"},
        {"aciklama", "  Vadesinde  "}},
       {{"tur", "cek_tahsil"}, {"hesap_tur", "banka"}, {"hesap_id", B}, {"odeme_sekli", "Senet Tahsili"},
        {"aciklama", "Vadesinde"}, {"tarih", "2025-05-05"}},
       "tahsil", 0, 0, 0, 250, nullptr, "Çek/Senet Tahsili"},
      {"çek cirosu", "alinan", "cek", {{"islem", "ciro"}, {"cari_id", D}},
       {{"tur", "odeme"}, {"cari_id", D}, {"hesap_tur", "cek"}, {"hesap_id", yok}, {"odeme_sekli", "Çek Ciro"}},
       "ciro", 0, 250, 0, 0, "Ödeme (Çek Ciro)", nullptr},
      {"senet ödemesi", "verilen", "senet", {{"islem", "ode"}, {"hesap_tur", "banka"}, {"hesap_id", B}},
       {{"tur", "cek_odeme"}, {"cari_id", yok}, {"hesap_tur", "banka"}, {"hesap_id", B},
        {"odeme_sekli", "Senet Ödemesi"}, {"aciklama", "12345 numaralı senet"}},
       "odendi", 0, 0, 0, -250, nullptr, "Çek/Senet Ödemesi"},
      {"karşılıksız senet", "alinan", "senet", {{"islem", "karsiliksiz"}},
       {{"tur", "borc_dekont"}, {"cari_id", A}, {"hesap_tur", yok}, {"hesap_id", yok},
        {"odeme_sekli", "Senet Karşılıksız"}},
       "karsiliksiz", 250, 0, 0, 0, "Borç Dekontu (Senet Karşılıksız)", nullptr},
      {"çek iadesi", "alinan", "cek", {{"islem", "iade"}, {"hesap_tur", "kasa"}, {"hesap_id", K}},
       {{"tur", "borc_dekont"}, {"cari_id", A}, {"hesap_tur", yok}, {"hesap_id", yok}, {"odeme_sekli", "Çek İade"}},
       "iade", 250, 0, 0, 0, "Borç Dekontu (Çek İade)", nullptr},
  };
  for (const Durum& x : durumlar) {
    SCOPED_TRACE(x.ad);
    // A new cheque for every case, because each operation takes its cheque out of the portfolio.
    const int64_t id = cek(x.yon, x.tur);
    // Read after the cheque is created, so that the creating row's effect is left out, and
    // compared as differences because the accounts are shared by all cases. By the last case the
    // cash box already holds 250 from the first, yet the expected change is 0.
    const double a0 = bakiye(a), d0 = bakiye(d), k0 = hesap_bakiye("kasa", k), b0 = hesap_bakiye("banka", b);
    Cevap c = islem(id, x.govde);
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"tamam", true}}));
    const Json f = son_satir();
    EXPECT_EQ(f["cek_id"], id);
    EXPECT_EQ(f["tutar"], 250.0);
    EXPECT_EQ(f["olusturan"], o.ad);
    for (const char* bos : {"belge_id", "belge_no", "hedef_tur", "hedef_id"}) EXPECT_TRUE(f[bos].is_null()) << bos;
    // Only the columns a case names are compared; the second case, for one, says nothing of
    // cari_id.
    for (const auto& [sutun, deger] : x.satir.items()) EXPECT_EQ(f[sutun], deger) << sutun;
    const Json ck = cek_satiri(id);
    EXPECT_EQ(ck["durum"], x.durum);
    // The endorsee is written by the endorsement alone; every other operation leaves the column
    // null.
    EXPECT_EQ(ck["ciro_cari_id"], std::string(x.durum) == "ciro" ? D : yok);
    EXPECT_EQ(ck["tutar"], 250.0);
    EXPECT_DOUBLE_EQ(bakiye(a) - a0, x.cari_a);
    EXPECT_DOUBLE_EQ(bakiye(d) - d0, x.cari_d);
    EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k) - k0, x.kasa_);
    EXPECT_DOUBLE_EQ(hesap_bakiye("banka", b) - b0, x.banka_);
    // An operation shows up in one of the two views, never in both here: collecting and paying
    // move a cash or bank account, while endorsing, bouncing and returning move a customer
    // account. satir gives null where the view has no line.
    const Json ci = satir("SELECT islem FROM v_cari_hareket WHERE kaynak='finans' AND kaynak_id=?", Json::array({f["id"]}));
    EXPECT_EQ(ci.is_null() ? yok : ci["islem"], x.cari_islem ? Json(x.cari_islem) : yok);
    const Json hi = satir("SELECT islem FROM v_hesap_hareket WHERE finans_id=?", Json::array({f["id"]}));
    EXPECT_EQ(hi.is_null() ? yok : hi["islem"], x.hesap_islem ? Json(x.hesap_islem) : yok);
  }
}

TEST_F(Cek, DefaultDescriptionWithoutANumber) {
  const int64_t c1 = cek("alinan", "cek", "");
  // A description of blanks counts as none, so the default is used. Without a cheque number it
  // starts at "numaralı", with no space left in front.
  ASSERT_EQ(islem(c1, {{"islem", "karsiliksiz"}, {"aciklama", "   "}}).durum, 200);
  EXPECT_EQ(son_satir()["aciklama"], "numaralı çek");
  const int64_t c2 = cek("alinan", "senet", "");
  ASSERT_EQ(islem(c2, {{"islem", "iade"}}).durum, 200);
  EXPECT_EQ(son_satir()["aciklama"], "numaralı senet");
}

TEST_F(Cek, RefusalsComeInTheOrderOfTheChecks) {
  TestOturum baska = s.oturum_olustur();
  const int64_t el_cari = cari("Başka", *baska.firma_id), el_kasa = kasa("Başka Kasa", *baska.firma_id);
  const int64_t alinan = cek("alinan"), verilen = cek("verilen", "senet");
  const int64_t bitmis = cek("alinan");
  // Bounced before the rows are counted below, so that its own money row is part of the count.
  ASSERT_EQ(islem(bitmis, {{"islem", "karsiliksiz"}}).durum, 200);
  // Put in with SQL because it belongs to the other company. It is in the portfolio like any
  // usable cheque, which leaves the company as the only ground for the 404, and the commit makes
  // it visible to other connections.
  const int64_t el_cek = [&] {
    Baglanti con = s.baglan();
    int64_t id = con.calistir("INSERT INTO cek(firma_id, tur, yon, vade, tutar, durum) VALUES(?,?,?,?,?,?)",
                              Json::array({*baska.firma_id, "cek", "alinan", "2025-01-01", 5, "portfoy"}))
                     .son_id();
    con.commit();
    return id;
  }();
  const int64_t satir_sayisi = say("finans");

  struct Durum {
    int64_t cek;
    Json govde;
    int kod;
    std::string mesaj;
  };
  const Json K = k, A = a, D = d;
  // Bodies with two errors fix the order of the checks. A finished cheque with an unknown
  // operation and a bad date is refused for its state; a cheque in the portfolio with the same two
  // errors is refused for the date, and only with the date gone for the operation. Direction comes
  // before the account: `verilen` with a bare "tahsil" gets the direction message.
  const std::vector<Durum> durumlar = {
      {999999, {{"islem", "tahsil"}}, 404, "Çek/senet bulunamadı"},
      {el_cek, {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, 404, "Çek/senet bulunamadı"},
      {bitmis, {{"islem", "iade"}}, 400, "Bu çek/senet portföyde değil; işlem yapılamaz"},
      {bitmis, {{"islem", "yanlis"}, {"tarih", "x"}}, 400, "Bu çek/senet portföyde değil; işlem yapılamaz"},
      {alinan, {{"islem", "yanlis"}, {"tarih", "31.02.2025"}}, 400, "Geçersiz tarih: 31.02.2025"},
      {alinan, {{"islem", "yanlis"}}, 400, "Geçersiz işlem"},
      {alinan, Json::object(), 400, "Geçersiz işlem"},
      {alinan, {{"islem", "TAHSIL"}}, 400, "Geçersiz işlem"},
      {verilen, {{"islem", "tahsil"}}, 400, "Yalnızca alınan çek/senet tahsil edilebilir"},
      {alinan, {{"islem", "ode"}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, 400, "Yalnızca verilen çek/senet ödenebilir"},
      {verilen, {{"islem", "ciro"}, {"cari_id", D}}, 400, "Yalnızca alınan çek/senet ciro edilebilir"},
      {verilen, {{"islem", "karsiliksiz"}}, 400, "Bu işlem yalnızca alınan çek/senet için yapılabilir"},
      {verilen, {{"islem", "iade"}}, 400, "Bu işlem yalnızca alınan çek/senet için yapılabilir"},
      {alinan, {{"islem", "tahsil"}}, 400, "Lütfen kasa veya banka hesabı seçin"},
      {alinan, {{"islem", "tahsil"}, {"hesap_tur", "cek"}, {"hesap_id", K}}, 400, "Lütfen kasa veya banka hesabı seçin"},
      {alinan, {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", "x"}}, 400, "Geçersiz değer: x"},
      {alinan, {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", el_kasa}}, 400, "Kasa/banka hesabı bulunamadı"},
      {verilen, {{"islem", "ode"}, {"hesap_tur", "banka"}, {"hesap_id", k + 50}}, 400, "Kasa/banka hesabı bulunamadı"},
      {alinan, {{"islem", "ciro"}}, 400, "Lütfen bir cari seçin"},
      {alinan, {{"islem", "ciro"}, {"cari_id", "y"}}, 400, "Geçersiz değer: y"},
      {alinan, {{"islem", "ciro"}, {"cari_id", el_cari}}, 400, "Cari bulunamadı"},
      {alinan, {{"islem", "ciro"}, {"cari_id", A}}, 400, "Çek/senet, alındığı cariye ciro edilemez (iade işlemini kullanın)"},
  };
  // The same cheques serve many cases, which works only while each refusal leaves them in the
  // portfolio; the checks after the loop confirm that, and that no money row was added.
  for (const Durum& x : durumlar) {
    Cevap c = islem(x.cek, x.govde);
    EXPECT_EQ(c.durum, x.kod) << x.govde.dump();
    EXPECT_EQ(hata_metni(c), x.mesaj) << x.govde.dump();
  }
  EXPECT_EQ(say("finans"), satir_sayisi);
  EXPECT_EQ(cek_satiri(alinan)["durum"], "portfoy");
  EXPECT_EQ(cek_satiri(verilen)["durum"], "portfoy");
  EXPECT_EQ(cek_satiri(el_cek)["durum"], "portfoy");
  // A path number beyond 64 bits names no cheque.
  Cevap c = post("/api/cek/99999999999999999999/islem", {{"islem", "iade"}});
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata_metni(c), "Çek/senet bulunamadı");
}

// Deleting an operation's money row puts the cheque back; the creating row
// waits for that, and then takes the cheque with it.
TEST_F(Cek, UndoThroughTheMoneyRoute) {
  const int64_t id = cek("alinan");
  // The cheque points back at the row that created it, which is the row whose deletion is refused
  // below while an operation stands.
  const int64_t ilk = cek_satiri(id)["ilk_finans_id"].get<int64_t>();
  ASSERT_EQ(islem(id, {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", k}}).durum, 200);
  const int64_t tahsil = son_satir()["id"].get<int64_t>();
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), 250);
  EXPECT_EQ(del("/api/finans/" + std::to_string(ilk)).durum, 400);
  ASSERT_EQ(del("/api/finans/" + std::to_string(tahsil)).durum, 200);
  EXPECT_EQ(cek_satiri(id)["durum"], "portfoy");
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), 0);
  // Undoing the collection removes that row alone; the creating row is still there.
  EXPECT_EQ(satir("SELECT count(*) AS n FROM finans WHERE id=?", Json::array({ilk}))["n"], 1);

  // Back in the portfolio it can be endorsed; the list shows the endorsee
  // until the endorsement's row is gone.
  auto ciro_unvan = [&] {
    // Index 0 is enough because this test has a single cheque.
    Cevap c = get("/api/cek");
    EXPECT_EQ(c.durum, 200);
    return c.json()[0]["ciro_unvan"];
  };
  EXPECT_TRUE(ciro_unvan().is_null());
  ASSERT_EQ(islem(id, {{"islem", "ciro"}, {"cari_id", d}}).durum, 200);
  const int64_t ciro = son_satir()["id"].get<int64_t>();
  EXPECT_EQ(ciro_unvan(), "Deniz Ticaret");
  EXPECT_DOUBLE_EQ(bakiye(d), 250);
  Cevap c = del("/api/finans/" + std::to_string(ilk));
  EXPECT_EQ(hata_metni(c), "Bu çek/senet üzerinde sonraki bir işlem (tahsil/ciro/ödeme) var. Önce o işlemi silin.");
  ASSERT_EQ(del("/api/finans/" + std::to_string(ciro)).durum, 200);
  EXPECT_TRUE(ciro_unvan().is_null());
  EXPECT_EQ(cek_satiri(id)["durum"], "portfoy");
  EXPECT_DOUBLE_EQ(bakiye(d), 0);
  // With no operation left, deleting the creating row is accepted and removes the cheque as well,
  // so both tables end empty and the account returns to 0.
  ASSERT_EQ(del("/api/finans/" + std::to_string(ilk)).durum, 200);
  EXPECT_EQ(say("cek"), 0);
  EXPECT_EQ(say("finans"), 0);
  EXPECT_DOUBLE_EQ(bakiye(a), 0);
}

TEST_F(Cek, ListFiltersAndOrder) {
  const int64_t c1 = cek("alinan", "cek", "A", 10, "2025-12-31");
  const int64_t c2 = cek("alinan", "senet", "B", 20, "2025-03-01");
  const int64_t c3 = cek("verilen", "cek", "C", 30, "2025-12-31");
  const int64_t c4 = cek("alinan", "cek", "D", 40, "2026-01-01");
  // Created last but due first, so the expected order can only come from the due date and not from
  // the ids.
  const int64_t c5 = cek("alinan", "cek", "E", 50, "2025-01-15");
  ASSERT_EQ(islem(c5, {{"islem", "ciro"}, {"cari_id", d}}).durum, 200);
  TestOturum baska = s.oturum_olustur();
  {
    Baglanti con = s.baglan();
    // Due before all the others, so if the list let another company's cheque through, it would
    // lead the unfiltered answer and appear in the vade_bit=2025-01-14 case, which expects
    // nothing.
    con.calistir("INSERT INTO cek(firma_id, tur, yon, vade, tutar) VALUES(?,?,?,?,?)",
                 Json::array({*baska.firma_id, "cek", "alinan", "2025-01-01", 5}));
    con.commit();
  }
  // Keeps the ids in the order of the answer, so each comparison checks the sorting along with the
  // filter.
  auto idler = [&](const std::string& sorgu) {
    Cevap c = get("/api/cek" + (sorgu.empty() ? "" : "?" + sorgu));
    EXPECT_EQ(c.durum, 200) << c.govde;
    std::vector<int64_t> v;
    for (const Json& x : c.json()) v.push_back(x["id"].get<int64_t>());
    return v;
  };
  // c1 and c3 share a due date and come in id order. The vade_bit day itself is included:
  // 31.12.2025 keeps both of them and drops c4, due a day later, while 2025-01-14 misses c5 by one
  // day.
  const std::vector<std::pair<std::string, std::vector<int64_t>>> durumlar = {
      {"", {c5, c2, c1, c3, c4}},
      {"durum=portfoy&vade_bit=31.12.2025", {c2, c1, c3}},
      {"yon=verilen", {c3}},
      {"tur=senet", {c2}},
      {"durum=ciro", {c5}},
      {"yon=alinan&tur=cek&durum=portfoy", {c1, c4}},
      {"vade_bit=2025-01-14", {}},
  };
  for (const auto& [sorgu, beklenen] : durumlar) EXPECT_EQ(idler(sorgu), beklenen) << sorgu;

  const Json l = get("/api/cek?durum=ciro").json();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["cari_unvan"], "Akın Gıda");
  EXPECT_EQ(l[0]["ciro_unvan"], "Deniz Ticaret");
  // Compared as a sequence, so a member added, dropped or moved fails the test.
  EXPECT_EQ(adlar(l[0]), (std::vector<std::string>{"id", "firma_id", "tur", "yon", "no", "banka", "sube", "borclu",
                                                    "vade", "tutar", "cari_id", "durum", "ciro_cari_id",
                                                    "ilk_finans_id", "aciklama", "olusturma", "cari_unvan",
                                                    "ciro_unvan"}));
  // A day that is not in the calendar is refused, not moved into March or ignored as a filter.
  Cevap c = get("/api/cek?vade_bit=2025-02-30");
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Geçersiz tarih: 2025-02-30");
}

TEST_F(Cek, CashierHasNoPortfolio) {
  const int64_t id = cek("alinan");
  // The cashier belongs to the same company as the cheque, so the 403 comes from the role and not
  // from the company.
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  // Both requests are sent before the first answer is checked; the state read after the loop shows
  // that the refused return changed nothing.
  for (Cevap c : {get("/api/cek", kas.token), islem(id, {{"islem", "iade"}}, kas.token)}) {
    EXPECT_EQ(c.durum, 403);
    EXPECT_EQ(hata_metni(c), "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.");
  }
  EXPECT_EQ(cek_satiri(id)["durum"], "portfoy");
}

}  // namespace
