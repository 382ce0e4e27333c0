// The reports sum and list the source tables directly where the movement
// views would only add label texts; over a company with every kind of
// movement they give what the views give.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/rapor_ortak.h"
#include "reports/raporlar.h"
#include "trade/kartlar.h"

namespace {

// SUM over no rows is NULL in SQL, and so is the difference of two such sums. That null becomes
// 0.0 here before rounding, which lets an opening quantity with nothing before it be compared like
// the others.
double miktar_yuvarla_test(const Json& v) { return miktar_yuvarla(v.is_number() ? v.get<double>() : 0.0); }

// Adds awkward rows to the small company of the base fixture, then lets each test ask the same
// question twice: once through the report and once through SQL on the v_ views. The views are the
// reference, so a change to how a kind of movement counts has to reach both sides. Most expected
// values are therefore computed rather than written down.
class Kaynak : public KucukSirket {
 protected:
  int64_t kasa2 = 0, urun2 = 0;
  void SetUp() override {
    // Has to run first: the rows below use the accounts, the product and the session that the base
    // class sets up.
    KucukSirket::SetUp();
    kasa2 = hesap("kasa", "Şube Kasası");
    urun2 = stok("Silgi", 1, 2);
    // A waybill and its invoice, a pro-forma, a cancelled invoice, a line
    // without stock, a line of quantity 0, returns of both sides.
    const int64_t irs = belge("irsaliye", "satis", "2025-05-02", alici, {satir(urun, 1, 150), satir(urun2, 2, 3)});
    // The same goods now stand on two documents, a waybill and the invoice made from it, and the
    // report must treat the pair just as the view does.
    s.post("/api/belge/" + std::to_string(irs) + "/donustur", {{"hedef", "fatura"}}, o.token);
    belge("fatura", "satis", "2025-05-03", alici, {satir(urun, 1, 150)}, "", {{"proforma", 1}});
    const int64_t ipt = belge("fatura", "alis", "2025-05-04", tedarikci, {satir(urun, 7, 10)});
    sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({ipt}));
    belge("fatura", "satis_iade", "2025-05-05", alici, {satir(urun, 1, 150), satir(nullptr, 1, 9.99)});
    const int64_t ai = belge("fatura", "alis_iade", "2025-06-05", tedarikci, {satir(urun, 2, 100)});
    // Written straight to the table as the second line of the purchase return: no quantity, yet an
    // amount of 3.
    sql("INSERT INTO belge_satir(belge_id, sira, stok_id, miktar, tutar) VALUES(?, 2, ?, 0, 3)",
        Json::array({ai, urun2}));
    belge("irsaliye", "alis", "2025-06-06", tedarikci, {satir(urun2, 5, 1.1)});
    // Money rows of every kind, on both accounts and on cheques.
    finans("2025-05-06", "odeme", tedarikci, "kasa", kasa2, 0.1, "Nakit");
    // A money row without an account id: it concerns the supplier's balance but names no cash box
    // or bank.
    finans("2025-05-06", "odeme", tedarikci, "cek", nullptr, 0.2, "Çek");
    finans("2025-05-07", "gelir", nullptr, "kasa", kasa2, 12.34);
    finans("2025-05-07", "gider", nullptr, "banka", banka, 5.55);
    finans("2025-05-08", "acilis", nullptr, "kasa", kasa2, 1000);
    // One row that moves two accounts: 33.3 out of the bank and into the second cash box.
    finans("2025-05-08", "virman", nullptr, "banka", banka, 33.3, nullptr, "kasa", kasa2);
    finans("2025-05-09", "borc_dekont", alici, nullptr, nullptr, 7.77);
    finans("2025-05-09", "alacak_dekont", tedarikci, nullptr, nullptr, 8.88);
    finans("2025-05-10", "cek_odeme", nullptr, "banka", banka, 0.2, "Çek Ödemesi");
    // The last kind is not a known one; whatever the view makes of it, the report must make the
    // same.
    for (const char* tur : {"giris", "cikis", "fire", "devir", "sayim_fazla", "sayim_eksik", "bilinmeyen"})
      stok_hareket(urun2, "2025-05-11", tur, 0.3, 1.5);
    // Another company's rows on the same tables.
    TestOturum b = s.oturum_olustur("yonetici");
    const int64_t bf = *b.firma_id;
    // This row carries the first company's customer and cash box, so firma_id alone keeps the 555
    // out of their balances.
    finans("2025-05-06", "tahsilat", alici, "kasa", kasa, 555, "Nakit", nullptr, nullptr, nullptr, "", bf);
    sql("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2025-05-06', ?, 'giris', 55)",
        Json::array({bf, urun}));
  }
  // Turns rows into sorted texts, so two lists compare equal whatever their order, while a
  // repeated row still counts. As texts, 1 and 1.0 differ.
  static std::vector<std::string> sirali(const Json& rows) {
    std::vector<std::string> v;
    for (const Json& r : rows) v.push_back(r.dump());
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(Kaynak, EkstreDevirleriGorunumToplamiylaAyni) {
  // Several of these dates have movements of their own, which tests the strict tarih<bas: a row
  // dated on the first day belongs to the listing, not to the opening balance. For kasa2 nothing
  // precedes 2025-05-06, while 2025-05-09 opens with -0.1 + 12.34 + 1000 + 33.3 = 1045.54.
  for (const std::string bas : {"2025-01-01", "2025-03-11", "2025-05-06", "2025-05-09", "2025-06-06", "2026-01-01"}) {
    const std::string q = "&bas=" + bas + "&bit=2026-12-31";
    for (int64_t c : {alici, tedarikci}) {
      const double g = para(tek_deger("SELECT SUM(borc)-SUM(alacak) FROM v_cari_hareket WHERE firma_id=? AND "
                                      "cari_id=? AND tarih<?",
                                      Json::array({fid, c, bas})));
      EXPECT_EQ(rapor_al("cari_ekstre", "cari_id=" + std::to_string(c) + q)["devir"], g) << c << " " << bas;
    }
    // Cash boxes and banks live in separate tables, so an id means nothing without its kind. The
    // first element spells out the pair type, from which the type of the whole list is deduced.
    for (auto [tur, id] : {std::pair<std::string, int64_t>{"kasa", kasa}, {"kasa", kasa2}, {"banka", banka}}) {
      const double g = para(tek_deger("SELECT SUM(giris)-SUM(cikis) FROM v_hesap_hareket WHERE firma_id=? AND "
                                      "hesap_tur=? AND hesap_id=? AND tarih<?",
                                      Json::array({fid, tur, id, bas})));
      EXPECT_EQ(rapor_al("hesap_ekstre", "hesap_tur=" + tur + "&hesap_id=" + std::to_string(id) + q)["devir"], g)
          << tur << id << " " << bas;
    }
    for (int64_t st : {urun, urun2}) {
      const double g = miktar_yuvarla_test(tek_deger(
          "SELECT SUM(giris)-SUM(cikis) FROM v_stok_hareket WHERE firma_id=? AND stok_id=? AND tarih<?",
          Json::array({fid, st, bas})));
      EXPECT_EQ(rapor_al("stok_ekstre", "stok_id=" + std::to_string(st) + q)["devir"], g) << st << " " << bas;
    }
  }
}

TEST_F(Kaynak, StokEkstresiSatirlariGorunumSatirlari) {
  for (int64_t st : {urun, urun2}) {
    Json rows = rapor_al("stok_ekstre", "stok_id=" + std::to_string(st) + "&bas=2025-01-01&bit=2025-12-31")["satirlar"];
    // Two empty lists would also match below and prove nothing.
    ASSERT_FALSE(rows.empty());
    for (Json& r : rows) {
      // The report adds these two fields to each row; the view has neither, so they go before the
      // texts are compared.
      r.erase("bakiye");
      r.erase("cari_unvan");
    }
    Json g = satirlar_al("SELECT * FROM v_stok_hareket WHERE firma_id=? AND stok_id=? AND tarih>='2025-01-01' AND "
                         "tarih<='2025-12-31'",
                         Json::array({fid, st}));
    EXPECT_EQ(sirali(rows), sirali(g)) << st;
  }
}

TEST_F(Kaynak, OzetToplamlariGorunumlerleAyni) {
  sql("UPDATE stok SET min_stok=100 WHERE id=?", Json::array({urun2}));
  Json o = rapor_al("ozet");
  // The card query is wrapped because the outer WHERE filters on its result column miktar. The
  // text from kart_sql must end where a WHERE can follow and must call its table t.
  Json kritik = satirlar_al("SELECT * FROM (" + kart_sql("stok") +
                                " WHERE t.firma_id=:fid AND t.aktif=1) WHERE min_stok>0 AND miktar<=min_stok "
                                "ORDER BY miktar-min_stok LIMIT 8",
                            Json{{"fid", fid}});
  ASSERT_EQ(kritik.size(), 2u);
  EXPECT_EQ(o["kritik"], kritik);
  for (const char* ht : {"kasa", "banka"}) {
    // Not passed through para, unlike the balances below, so the report must arrive at the very
    // same number.
    const Json g = tek_deger("SELECT SUM(giris)-SUM(cikis) FROM v_hesap_hareket WHERE firma_id=? AND hesap_tur=?",
                             Json::array({fid, ht}));
    EXPECT_EQ(o[ht], g) << ht;  // exactly as the database gives it
  }
  // Each account is netted first and then falls on one side: balances of 100 and -30 give 100
  // receivable and 30 payable, not 70 net.
  double alacak = 0, borc = 0;
  for (const Json& r : satirlar_al("SELECT SUM(borc)-SUM(alacak) AS b FROM v_cari_hareket WHERE firma_id=? "
                                   "GROUP BY cari_id",
                                   Json::array({fid}))) {
    const double b = r["b"].get<double>();
    if (b > 0.004) alacak += b;
    // b is negative here, so subtracting it makes borc grow.
    if (b < -0.004) borc -= b;
  }
  EXPECT_EQ(o["alacak"], para(alacak));
  EXPECT_EQ(o["borc"], para(borc));

  // HAVING tests the rounded balance, while the loop above tests the raw one: 0.0042 counts in the
  // receivables but rounds to 0.00 and stays off this list. MAX skips the nulls of the CASE, so
  // son_tahsilat is null for an account without a credit from a money row.
  Json bc = satirlar_al(
      "SELECT c.id, c.kod, c.unvan, COALESCE(c.gsm, c.tel) AS tel, ROUND(SUM(h.borc)-SUM(h.alacak),2) AS bakiye, "
      "MAX(h.tarih) AS son_islem, MAX(CASE WHEN h.kaynak='finans' AND h.alacak>0 THEN h.tarih END) AS son_tahsilat "
      "FROM v_cari_hareket h JOIN cari c ON c.id=h.cari_id WHERE h.firma_id=? GROUP BY h.cari_id "
      "HAVING bakiye>0.004 ORDER BY bakiye DESC LIMIT 8",
      Json::array({fid}));
  EXPECT_EQ(o["borclu_cariler"], bc);

  Json sh = satirlar_al(
      "SELECT h.finans_id, h.tarih, h.tur, h.islem, h.hesap_tur, h.giris, h.cikis, h.aciklama, c.unvan AS cari_unvan, "
      "CASE WHEN h.hesap_tur='kasa' THEN (SELECT ad FROM kasa WHERE id=h.hesap_id) "
      "ELSE (SELECT ad FROM banka WHERE id=h.hesap_id) END AS hesap_ad "
      "FROM v_hesap_hareket h LEFT JOIN cari c ON c.id=h.cari_id WHERE h.firma_id=? "
      "ORDER BY h.tarih DESC, h.finans_id DESC LIMIT 8",
      Json::array({fid}));
  // The two sides of a transfer share date and finans_id, so the query leaves their order open;
  // sorting both lists removes that difference.
  EXPECT_EQ(sirali(o["son_hareketler"]), sirali(sh));
}

}  // namespace
