// Money transactions through POST /api/finans: what each kind does to the
// current account and to the cash box or bank account, the refusals in the
// order the checks run, cheques and notes recorded with their row, and the
// values a row keeps.
#include <gtest/gtest.h>

#include "money/finans.h"
#include "money/para_ortak.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

namespace {

// Every test starts from one current account, one cash box and one bank account, so expected
// balance changes come only from the bodies the test itself sends. googletest builds a new fixture
// object for each test, so no id carries over from one to the next.
class FinansEkle : public ParaTest {
 protected:
  void SetUp() override {
    // This override replaces the base version, so without the explicit call the base class's own
    // preparation would not run before the three accounts are opened.
    ParaTest::SetUp();
    a = cari("Akın Gıda");
    k = kasa();
    b = banka();
  }
  int64_t a = 0, k = 0, b = 0;
};

TEST(FinGiris, EveryLabelledKindButTheChequeOperations) {
  std::vector<std::string> beklenen;
  // The expected list is collected in the iteration order of FIN_ETIKET and compared as a vector,
  // so FIN_GIRIS must keep the same order as well as the same kinds. A new label therefore has to
  // be added to both, or join the two exceptions here, and the count below changes with it.
  for (const auto& [tur, etiket] : FIN_ETIKET)
    if (tur != "cek_tahsil" && tur != "cek_odeme") beklenen.push_back(tur);
  EXPECT_EQ(FIN_GIRIS, beklenen);
  EXPECT_EQ(FIN_ETIKET.size(), 10u);
}

// Each body on its own, the change it makes to the three balances and what
// the movement views show for it.
TEST_F(FinansEkle, EachKindMovesTheBalancesThroughTheViews) {
  // One line of the table: a body and what it should do. The three numbers are differences rather
  // than balances, because all bodies are saved one after another against the same three accounts.
  struct Durum {
    const char* ad;
    Json govde;
    double cari, kasa, banka;
    // Held as JSON so that a line can expect null. Income, expense, opening, transfer and slip
    // rows get no payment method of their own; collections and payments take one from the account
    // kind (Nakit, Havale/EFT, Çek, Senet) unless the body names one, as " POS " does, which is
    // stored trimmed.
    Json odeme_sekli;
    const char* cari_islem;   // the row's line in v_cari_hareket, or null
    const char* hesap_islem;  // its first line in v_hesap_hareket, or null
  };
  const Json K = k, B = b, A = a;
  // A collection lowers the current account and raises the cash box or bank account; a payment
  // does the reverse. With a cheque or note only the current account moves, even though the cheque
  // body also carries the cash box's id. Income sent with the unknown account 999999 is still
  // accepted, because that kind drops the field before anyone looks the account up.
  const std::vector<Durum> durumlar = {
      {"nakit tahsilat", {{"tur", "tahsilat"}, {"tutar", 100}, {"cari_id", A}, {"hesap_tur", "kasa"}, {"hesap_id", K}},
       -100, 100, 0, "Nakit", "Tahsilat (Nakit)", "Tahsilat"},
      {"havale tahsilat", {{"tur", "tahsilat"}, {"tutar", "50"}, {"cari_id", A}, {"hesap_tur", "banka"}, {"hesap_id", B}},
       -50, 0, 50, "Havale/EFT", "Tahsilat (Havale/EFT)", "Tahsilat"},
      {"POS tahsilat", {{"tur", "tahsilat"}, {"tutar", 5}, {"cari_id", A}, {"hesap_tur", "banka"}, {"hesap_id", B},
                        {"odeme_sekli", " POS "}},
       -5, 0, 5, "POS", "Tahsilat (POS)", "Tahsilat"},
      {"nakit ödeme", {{"tur", "odeme"}, {"tutar", 30}, {"cari_id", A}, {"hesap_tur", "kasa"}, {"hesap_id", K}},
       30, -30, 0, "Nakit", "Ödeme (Nakit)", "Ödeme"},
      {"gelir, cari yok sayılır", {{"tur", "gelir"}, {"tutar", 20}, {"cari_id", 999999}, {"hesap_tur", "kasa"},
                                   {"hesap_id", K}},
       0, 20, 0, nullptr, nullptr, "Genel Gelir"},
      {"gider", {{"tur", "gider"}, {"tutar", 10}, {"hesap_tur", "banka"}, {"hesap_id", B}}, 0, 0, -10, nullptr, nullptr,
       "Genel Gider"},
      {"açılış", {{"tur", "acilis"}, {"tutar", 500}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, 0, 500, 0, nullptr,
       nullptr, "Açılış Bakiyesi"},
      {"virman", {{"tur", "virman"}, {"tutar", 40}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"hedef_tur", "banka"},
                  {"hedef_id", B}, {"cari_id", A}},
       0, -40, 40, nullptr, nullptr, "Virman"},
      {"borç dekontu, hesap yok sayılır", {{"tur", "borc_dekont"}, {"tutar", 70}, {"cari_id", A}, {"hesap_tur", "kasa"},
                                           {"hesap_id", K}},
       70, 0, 0, nullptr, "Borç Dekontu", nullptr},
      {"alacak dekontu", {{"tur", "alacak_dekont"}, {"tutar", 25}, {"cari_id", A}}, -25, 0, 0, nullptr,
       "Alacak Dekontu", nullptr},
      {"çekle tahsilat", {{"tur", "tahsilat"}, {"tutar", 60}, {"cari_id", A}, {"hesap_tur", "cek"}, {"hesap_id", K},
                          {"cek", {{"vade", "2025-06-30"}}}},
       -60, 0, 0, "Çek", "Tahsilat (Çek)", nullptr},
      {"senetle ödeme", {{"tur", "odeme"}, {"tutar", 80}, {"cari_id", A}, {"hesap_tur", "senet"},
                         {"cek", {{"vade", "30.06.2025"}}}},
       80, 0, 0, "Senet", "Ödeme (Senet)", nullptr},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The balances are read again before each save. The first two lines already shift the current
    // account by -150 together, yet the third is still measured as -5 alone.
    const double c0 = bakiye(a), k0 = hesap_bakiye("kasa", k), b0 = hesap_bakiye("banka", b);
    const int64_t id = fin_kaydet(d.govde);
    // The queries below look the row up by this id, so without one the test stops here.
    ASSERT_NE(id, 0);
    EXPECT_DOUBLE_EQ(bakiye(a) - c0, d.cari);
    EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k) - k0, d.kasa);
    EXPECT_DOUBLE_EQ(hesap_bakiye("banka", b) - b0, d.banka);
    EXPECT_EQ(satir("SELECT odeme_sekli FROM finans WHERE id=?", Json::array({id}))["odeme_sekli"], d.odeme_sekli);
    // The view's kaynak_id is matched together with kaynak, so the lookup is confined to lines
    // that come from finans.
    const Json ci = satir("SELECT islem FROM v_cari_hareket WHERE kaynak='finans' AND kaynak_id=?", Json::array({id}));
    // A movement with no line in the view comes back as null and is compared as a null label, so
    // an expected absence is checked just like an expected text.
    EXPECT_EQ(ci.is_null() ? Json(nullptr) : ci["islem"], d.cari_islem ? Json(d.cari_islem) : Json(nullptr));
    // The row of the movement's own account (a transfer also has the
    // receiving account's row).
    const Json hi = satir("SELECT h.islem FROM v_hesap_hareket h JOIN finans f ON f.id=h.finans_id "
                          "WHERE h.finans_id=? AND h.hesap_tur=f.hesap_tur AND h.hesap_id=f.hesap_id "
                          "ORDER BY h.islem LIMIT 1",
                          Json::array({id}));
    // For slips and cheque rows the stored hesap_id is null. An SQL comparison with null does not
    // hold, so the join finds no line and the expected value is null.
    EXPECT_EQ(hi.is_null() ? Json(nullptr) : hi["islem"], d.hesap_islem ? Json(d.hesap_islem) : Json(nullptr));
  }
  // The kinds that clear a field stored it as null.
  EXPECT_EQ(satir("SELECT count(*) AS n FROM finans WHERE tur IN ('gelir','gider','acilis','virman') AND cari_id IS NOT NULL")["n"], 0);
  // The debit slip above was sent with a cash box, so this also shows that the account is cleared
  // on saving and not merely left empty by the sender.
  EXPECT_EQ(satir("SELECT count(*) AS n FROM finans WHERE tur IN ('borc_dekont','alacak_dekont') "
                  "AND (hesap_tur IS NOT NULL OR hesap_id IS NOT NULL)")["n"], 0);
  EXPECT_EQ(satir("SELECT count(*) AS n FROM finans WHERE tur<>'virman' AND (hedef_tur IS NOT NULL OR hedef_id IS NOT NULL)")["n"], 0);
}

// Every body fails at one check while also carrying the faults of later
// checks, so the message shows which check runs first. Nothing is written.
TEST_F(FinansEkle, RefusalsComeInTheOrderOfTheChecks) {
  const int64_t baska = s.oturum_olustur().firma_id.value();
  // Both exist, but in another company. Naming them must give the same "not found" answer as an id
  // that exists nowhere.
  const int64_t el_cari = cari("Başka Cari", baska), el_kasa = kasa("Başka Kasa", baska);
  const Json A = a, K = k;
  // The order shown is kind, date, amount, the ids as whole numbers, the current account, the cash
  // or bank account, and last the cheque's due date or the transfer's target. An amount of "0,004"
  // rounds to zero kuruş and is refused as not above zero. Ids must be well formed even where the
  // kind has no use for them: income with hedef_id "y" fails, though a well-formed unused cari_id
  // is simply dropped. Kind and account names are matched exactly, so "Tahsilat" and " kasa" are
  // refused.
  const std::vector<std::pair<Json, std::string>> durumlar = {
      {{{"tur", "cek_tahsil"}, {"tarih", "x"}, {"tutar", "abc"}}, "Geçersiz işlem türü"},
      {{{"tur", "cek_odeme"}, {"tutar", 5}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, "Geçersiz işlem türü"},
      {{{"tur", "Tahsilat"}, {"tutar", 5}}, "Geçersiz işlem türü"},
      {{{"tutar", 5}}, "Geçersiz işlem türü"},
      {{{"tur", "tahsilat"}, {"tarih", "31.02.2025"}, {"tutar", "abc"}}, "Geçersiz tarih: 31.02.2025"},
      {{{"tur", "tahsilat"}, {"tutar", "abc"}, {"cari_id", "x"}}, "Geçersiz sayı: abc"},
      {{{"tur", "tahsilat"}, {"tutar", "0,004"}, {"cari_id", "x"}}, "Tutar sıfırdan büyük olmalı"},
      {{{"tur", "gelir"}, {"cari_id", "x"}}, "Tutar sıfırdan büyük olmalı"},
      {{{"tur", "odeme"}, {"tutar", -3}, {"cari_id", "x"}}, "Tutar sıfırdan büyük olmalı"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", "x"}}, "Geçersiz değer: x"},
      {{{"tur", "gelir"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"hedef_id", "y"}}, "Geçersiz değer: y"},
      {{{"tur", "gelir"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"belge_id", "1a"}}, "Geçersiz değer: 1a"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, "Lütfen bir cari seçin"},
      {{{"tur", "borc_dekont"}, {"tutar", 10}}, "Lütfen bir cari seçin"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", el_cari}, {"hesap_tur", "x"}}, "Cari bulunamadı"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", A}, {"hesap_tur", " kasa"}, {"hesap_id", K}},
       "Lütfen kasa veya banka hesabı seçin"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", A}, {"hesap_id", K}}, "Lütfen kasa veya banka hesabı seçin"},
      {{{"tur", "odeme"}, {"tutar", 10}, {"cari_id", A}, {"hesap_tur", "kasa"}, {"hesap_id", el_kasa}},
       "Kasa/banka hesabı bulunamadı"},
      {{{"tur", "gelir"}, {"tutar", 10}}, "Lütfen kasa veya banka hesabı seçin"},
      {{{"tur", "gider"}, {"tutar", 10}, {"hesap_tur", "banka"}, {"hesap_id", k + 100}}, "Kasa/banka hesabı bulunamadı"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", A}, {"hesap_tur", "cek"}, {"cek", {{"vade", "32.01.2025"}}}},
       "Geçersiz tarih: 32.01.2025"},
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", A}, {"hesap_tur", "senet"}}, "Çek/senet vade tarihini girin"},
      {{{"tur", "odeme"}, {"tutar", 10}, {"cari_id", A}, {"hesap_tur", "cek"}, {"cek", {{"vade", ""}}}},
       "Çek/senet vade tarihini girin"},
      {{{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}}, "Lütfen kasa veya banka hesabı seçin"},
      {{{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"hedef_tur", "kasa"},
        {"hedef_id", el_kasa}},
       "Kasa/banka hesabı bulunamadı"},
      {{{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", K}, {"hedef_tur", "kasa"}, {"hedef_id", K}},
       "Kaynak ve hedef hesap aynı olamaz"},
  };
  for (const auto& [g, mesaj] : durumlar) {
    Cevap c = fin(g);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata_metni(c), mesaj) << g.dump();
  }
  // Counting once after the loop is enough, since no step in between deletes anything. The cheque
  // table is counted too, because a refused collection or payment must not leave a cheque behind.
  EXPECT_EQ(say("finans"), 0);
  EXPECT_EQ(say("cek"), 0);
}

// A collection with a promissory note and a payment with a cheque: the
// cheque row, its debtor by default, and the two links.
TEST_F(FinansEkle, ChequeAndNoteAreRecordedWithTheirRow) {
  const int64_t alinan = fin_kaydet({{"tur", "tahsilat"}, {"tutar", "1.234,56"}, {"cari_id", a}, {"hesap_tur", "senet"},
                                     {"hesap_id", k}, {"aciklama", "  Mart senedi "},
                                     {"cek", {{"vade", "15.03.2025"}}}});
  const Json f = satir("SELECT * FROM finans WHERE id=?", Json::array({alinan}));
  ASSERT_TRUE(f.is_object());
  // The body said "senet", but the movement stores "cek" for both papers. What tells them apart is
  // odeme_sekli here and tur on the cheque row.
  EXPECT_EQ(f["hesap_tur"], "cek");
  // The body carried the cash box's id. Kept, it would tie a paper that has not been cashed yet to
  // that cash box.
  EXPECT_TRUE(f["hesap_id"].is_null());
  EXPECT_EQ(f["odeme_sekli"], "Senet");
  EXPECT_EQ(f["aciklama"], "Mart senedi");
  const Json c = satir("SELECT * FROM cek WHERE id=?", Json::array({f["cek_id"]}));
  ASSERT_TRUE(c.is_object());
  EXPECT_EQ(c["tur"], "senet");
  // The direction follows the kind of movement: a collection gives "alinan", a payment "verilen".
  EXPECT_EQ(c["yon"], "alinan");
  EXPECT_EQ(c["vade"], "2025-03-15");
  EXPECT_EQ(c["durum"], "portfoy");
  // With no debtor in the body, a received paper takes the title of the current account that
  // handed it over.
  EXPECT_EQ(c["borclu"], "Akın Gıda");
  EXPECT_EQ(c["tutar"], 1234.56);
  EXPECT_EQ(c["cari_id"], a);
  // The two rows point at each other: cek_id leads from the movement to the cheque, and
  // ilk_finans_id leads back to the movement that brought it in.
  EXPECT_EQ(c["ilk_finans_id"], alinan);
  // Texts missing from the cheque part are stored as empty strings, unlike the movement's own
  // empty texts, which become null.
  EXPECT_EQ(c["no"], "");
  EXPECT_EQ(c["banka"], "");
  EXPECT_EQ(c["sube"], "");
  // The cheque takes over the movement's description, already trimmed; the payment below has none
  // and leaves it empty.
  EXPECT_EQ(c["aciklama"], "Mart senedi");
  EXPECT_TRUE(c["ciro_cari_id"].is_null());

  // Given: the company's own title is the debtor; a given debtor is trimmed.
  const Json unvan = satir("SELECT unvan FROM firma WHERE id=?", Json::array({fid}))["unvan"];
  const int64_t verilen = fin_kaydet({{"tur", "odeme"}, {"tutar", 300}, {"cari_id", a}, {"hesap_tur", "cek"},
                                      {"cek", {{"vade", "2025-04-01"}, {"no", " 12345 "}, {"banka", "Halk"}}}});
  const Json v = satir("SELECT c.* FROM cek c JOIN finans f ON f.cek_id=c.id WHERE f.id=?", Json::array({verilen}));
  EXPECT_EQ(v["yon"], "verilen");
  EXPECT_EQ(v["tur"], "cek");
  EXPECT_EQ(v["borclu"], unvan);
  EXPECT_EQ(v["no"], "12345");
  EXPECT_EQ(v["banka"], "Halk");
  EXPECT_EQ(v["aciklama"], "");
  const int64_t adli = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 1}, {"cari_id", a}, {"hesap_tur", "cek"},
                                   {"cek", {{"vade", "2025-04-01"}, {"borclu", "  Veli Usta "}}}});
  EXPECT_EQ(satir("SELECT c.borclu FROM cek c JOIN finans f ON f.cek_id=c.id WHERE f.id=?", Json::array({adli}))["borclu"],
            "Veli Usta");
  // Three saves, three cheques: each movement created exactly one.
  EXPECT_EQ(say("cek"), 3);
}

// A transfer between a cash box and a bank account that happen to share an
// id: two lines, out on the source and in on the target.
TEST_F(FinansEkle, TransferHasTwoSides) {
  // With equal ids only hesap_tur separates the two sides. A view or balance that matched on the
  // id alone would add both lines to both accounts and show 0 instead of -75.5 and 75.5.
  ASSERT_EQ(k, b);  // the first cash box and the first bank account of a fresh file
  const int64_t id = fin_kaydet({{"tur", "virman"}, {"tutar", 75.5}, {"tarih", "2025-02-03"}, {"hesap_tur", "kasa"},
                                 {"hesap_id", k}, {"hedef_tur", "banka"}, {"hedef_id", b}, {"aciklama", "Bankaya"}});
  // Sorting by giris puts the source first (0 in) and the target second (75.5 in), which the two
  // comparisons below rely on.
  const Json satirlar = sql("SELECT hesap_tur, hesap_id, tarih, islem, aciklama, giris, cikis FROM v_hesap_hareket "
                            "WHERE finans_id=? ORDER BY giris",
                            Json::array({id}));
  ASSERT_EQ(satirlar.size(), 2u);
  EXPECT_EQ(satirlar[0], Json({{"hesap_tur", "kasa"}, {"hesap_id", k}, {"tarih", "2025-02-03"}, {"islem", "Virman"},
                               {"aciklama", "Bankaya"}, {"giris", 0.0}, {"cikis", 75.5}}));
  // The plain 0 here and the 0.0 above make no difference, as the JSON library compares numbers of
  // different types by value.
  EXPECT_EQ(satirlar[1], Json({{"hesap_tur", "banka"}, {"hesap_id", b}, {"tarih", "2025-02-03"},
                               {"islem", "Virman (Giriş)"}, {"aciklama", "Bankaya"}, {"giris", 75.5}, {"cikis", 0}}));
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), -75.5);
  EXPECT_DOUBLE_EQ(hesap_bakiye("banka", b), 75.5);
}

// What a stored row keeps: rounded amount, dates, dropped foreign
// document, empty texts as null, the writer's display name.
TEST_F(FinansEkle, StoredValues) {
  const int64_t baska = s.oturum_olustur().firma_id.value();
  const int64_t el_belge = ham_belge("fatura", "satis", "X1", "2025-01-01", baska);
  const int64_t bizim = ham_belge("fatura", "satis", "X2");
  const Json temel = {{"tur", "gelir"}, {"hesap_tur", "kasa"}, {"hesap_id", k}};
  // Saves the base income with some fields added or replaced, then reads the stored row back, so
  // the checks below see the database and not the request.
  auto kaydet = [&](Json ek) {
    Json g = temel;
    g.update(ek);
    return satir("SELECT * FROM finans WHERE id=?", Json::array({fin_kaydet(g)}));
  };
  // Half a kuruş is rounded up: 10.005 is kept as 10.01.
  EXPECT_EQ(kaydet({{"tutar", 10.005}})["tutar"], 10.01);
  EXPECT_EQ(kaydet({{"tutar", "1.234,56"}})["tutar"], 1234.56);
  // Blank texts are trimmed first and then stored as null, so "  " and "" end up the same. No
  // tarih is given either, so the row takes today's date.
  const Json bos = kaydet({{"tutar", 1}, {"belge_no", "  "}, {"aciklama", ""}, {"odeme_sekli", " "}});
  EXPECT_TRUE(bos["belge_no"].is_null());
  EXPECT_TRUE(bos["aciklama"].is_null());
  EXPECT_TRUE(bos["odeme_sekli"].is_null());
  EXPECT_EQ(bos["tarih"], bugun());
  EXPECT_EQ(bos["olusturan"], o.ad);
  EXPECT_TRUE(bos["olusturma"].is_string());
  EXPECT_EQ(kaydet({{"tutar", 1}, {"tarih", "31.12.2024"}})["tarih"], "2024-12-31");
  // The document belongs to another company, so the link is dropped while the movement itself is
  // still saved.
  EXPECT_TRUE(kaydet({{"tutar", 1}, {"belge_id", el_belge}})["belge_id"].is_null());
  EXPECT_EQ(kaydet({{"tutar", 1}, {"belge_id", std::to_string(bizim)}, {"belge_no", " M-7 "}})["belge_no"], "M-7");
  // The previous line checked only belge_no; this shows that an id sent as text was linked to the
  // company's own document.
  EXPECT_EQ(satir("SELECT count(*) AS n FROM finans WHERE belge_id=?", Json::array({bizim}))["n"], 1);
  // A text member sent as another type is refused, not guessed at.
  Json g = temel;
  // An array in a text field must give a 400 answer and not be turned into some text.
  g.update({{"tutar", 1}, {"aciklama", Json::array({1})}});
  EXPECT_EQ(fin(g).durum, 400);
}

}  // namespace
