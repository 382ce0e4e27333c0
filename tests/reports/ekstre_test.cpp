// The account, cash and stock statements over the small company: rows,
// running balances, totals, period ends and carry-over, refusals, and the
// cashier's view of the stock statement.
#include <gtest/gtest.h>

#include "reports/rapor_ortak.h"

namespace {

using V = std::vector<std::string>;

// Adds just a query builder to KucukSirket. The figures expected in the tests rest on the
// documents and money movements that fixture stores, so a change there shifts the balances here.
class Ekstre : public KucukSirket {
 protected:
  // An empty `ek` leaves the period out altogether, which lets a test reach the report's default
  // dates; otherwise it is appended after an &.
  std::string cari_q(int64_t id, const std::string& ek = "bas=2025-01-01&bit=2025-12-31") {
    return "cari_id=" + std::to_string(id) + (ek.empty() ? "" : "&" + ek);
  }
};

TEST_F(Ekstre, CariEkstresiSatirlarBakiyeVeToplamlar) {
  Json e = rapor_al("cari_ekstre", cari_q(alici));
  EXPECT_EQ(adlar(e), (V{"cari", "bas", "bit", "devir", "satirlar", "toplam_borc", "toplam_alacak", "bakiye"}));
  EXPECT_EQ(e["cari"]["unvan"], "Alıcı Market");
  EXPECT_FALSE(e["cari"].contains("bakiye"));
  EXPECT_EQ(e["devir"], 0.0);
  const Json& r = e["satirlar"];
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(adlar(r[0]), (V{"firma_id", "cari_id", "tarih", "vade", "kaynak", "kaynak_id", "islem", "belge_no",
                            "aciklama", "borc", "alacak", "bakiye"}));
  // Same day: the collection (money) before the invoice.
  EXPECT_EQ(sutun(r, "kaynak"), (V{"finans", "belge", "finans"}));
  EXPECT_EQ(sutun(r, "islem"), (V{"Tahsilat (Nakit)", "Satış Faturası", "Tahsilat (Çek)"}));
  // The running balance adds borc and subtracts alacak: 0 - 300 = -300, + 720 = 420, - 200 = 220.
  // A different order within the day would change the first figure but not the last.
  EXPECT_EQ(sutun(r, "bakiye"), (V{"-300.0", "420.0", "220.0"}));
  EXPECT_EQ(r[1]["kaynak_id"], satis);
  EXPECT_EQ(e["toplam_borc"], 720.0);
  EXPECT_EQ(e["toplam_alacak"], 500.0);
  EXPECT_EQ(e["bakiye"], 220.0);

  // The supplier: the purchase invoice in alacak.
  Json t = rapor_al("cari_ekstre", cari_q(tedarikci));
  EXPECT_EQ(sutun(t["satirlar"], "alacak"), (V{"1200.0"}));
  // A negative balance means that the company owes the supplier.
  EXPECT_EQ(t["bakiye"], -1200.0);
}

TEST_F(Ekstre, DonemUclariVeDevir) {
  // devir is the balance of the movements before bas, and bakiye the closing one. Starting on 11
  // March, the two movements of the 10th are carried over as 720 - 300 = 420, and the later 200
  // brings the close to 220.
  struct {
    std::string sorgu;
    double devir;
    V bakiyeler;
    double bakiye;
  } durumlar[] = {
      {"bas=2025-03-11&bit=2025-12-31", 420.0, {"220.0"}, 220.0},          // before the start: carried over
      {"bas=2025-03-10&bit=2025-03-10", 0.0, {"-300.0", "420.0"}, 420.0},  // both ends included
      {"bas=11.03.2025&bit=12.03.2025", 420.0, {"220.0"}, 220.0},          // day.month.year
      {"bas=2025-03-13&bit=2025-12-31", 220.0, {}, 220.0},                 // no row: closes at the carry-over
      {"bas=2025-06-01&bit=2025-01-31", 220.0, {}, 220.0},                 // start after end: nothing, devir stays
  };
  for (const auto& d : durumlar) {
    Json e = rapor_al("cari_ekstre", cari_q(alici, d.sorgu));
    EXPECT_EQ(e["devir"], d.devir) << d.sorgu;
    EXPECT_EQ(sutun(e["satirlar"], "bakiye"), d.bakiyeler) << d.sorgu;
    EXPECT_EQ(e["bakiye"], d.bakiye) << d.sorgu;
    // Without rows the totals are 0, not the carry-over, while the closing balance equals devir.
    if (d.bakiyeler.empty()) {
      EXPECT_EQ(e["toplam_borc"], 0.0);
      EXPECT_EQ(e["toplam_alacak"], 0.0);
    }
  }
  // Without a period: 1 January of this year to today.
  Json e = rapor_al("cari_ekstre", cari_q(alici, ""));
  const std::string g = bugun();
  // The first four characters of today's date are the year.
  EXPECT_EQ(e["bas"], g.substr(0, 4) + "-01-01");
  EXPECT_EQ(e["bit"], g);
}

TEST_F(Ekstre, FaturaDisiBelgelerCariEkstresindeYok) {
  // A quote, an order, a waybill, a pro-forma and a cancelled invoice: none of them is a movement.
  belge("teklif", "satis", "2025-05-01", alici, {satir(urun, 1, 10)});
  belge("siparis", "satis", "2025-05-01", alici, {satir(urun, 1, 10)});
  belge("irsaliye", "satis", "2025-05-01", alici, {satir(urun, 1, 10)});
  belge("fatura", "satis", "2025-05-01", alici, {satir(urun, 1, 10)}, "", {{"proforma", 1}});
  const int64_t iptal = belge("fatura", "satis", "2025-05-01", alici, {satir(urun, 1, 10)});
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({iptal}));
  // A sales return goes to alacak, a purchase return to borc.
  belge("fatura", "satis_iade", "2025-05-02", alici, {satir(urun, 1, 50)});
  belge("fatura", "alis_iade", "2025-05-03", alici, {satir(urun, 1, 25)});
  Json e = rapor_al("cari_ekstre", cari_q(alici, "bas=2025-05-01&bit=2025-05-31"));
  EXPECT_EQ(e["devir"], 220.0);
  EXPECT_EQ(sutun(e["satirlar"], "islem"), (V{"Satış İade Faturası", "Alış İade Faturası"}));
  // sutun gives the values as text, and the unused side of a row is the integer 0, hence "0"
  // beside "30.0".
  EXPECT_EQ(sutun(e["satirlar"], "borc"), (V{"0", "30.0"}));
  EXPECT_EQ(sutun(e["satirlar"], "alacak"), (V{"60.0", "0"}));
  // 220 carried over, - 60 for the sales return, + 30 for the purchase return.
  EXPECT_EQ(e["bakiye"], 190.0);
}

TEST_F(Ekstre, KasaVeBankaEkstresi) {
  Json k = rapor_al("hesap_ekstre", "hesap_tur=kasa&hesap_id=" + std::to_string(kasa) + "&bas=2025-01-01&bit=2025-12-31");
  EXPECT_EQ(adlar(k), (V{"hesap", "hesap_tur", "bas", "bit", "devir", "satirlar", "toplam_giris", "toplam_cikis",
                         "bakiye"}));
  EXPECT_EQ(k["hesap"]["ad"], "Merkez Kasa");
  // The account's card carries its current balance, which equals the closing one here because the
  // period covers all its movements.
  EXPECT_EQ(k["hesap"]["bakiye"], 200.0);
  EXPECT_EQ(k["hesap_tur"], "kasa");
  ASSERT_EQ(k["satirlar"].size(), 2u);
  EXPECT_EQ(adlar(k["satirlar"][0]), (V{"firma_id", "hesap_tur", "hesap_id", "tarih", "finans_id", "tur", "islem",
                                        "aciklama", "cari_id", "belge_no", "giris", "cikis", "cari_unvan", "bakiye"}));
  EXPECT_EQ(sutun(k["satirlar"], "tur"), (V{"tahsilat", "virman"}));
  // A transfer has no account holder, so cari_unvan is present but null.
  EXPECT_EQ(sutun(k["satirlar"], "cari_unvan"), (V{"Alıcı Market", "null"}));
  EXPECT_EQ(sutun(k["satirlar"], "bakiye"), (V{"300.0", "200.0"}));
  EXPECT_EQ(k["toplam_giris"], 300.0);
  EXPECT_EQ(k["toplam_cikis"], 100.0);
  EXPECT_EQ(k["bakiye"], 200.0);

  Json b = rapor_al("hesap_ekstre", "hesap_tur=banka&hesap_id=" + std::to_string(banka) + "&bas=2025-04-11&bit=2025-12-31");
  EXPECT_EQ(b["devir"], 200.0);  // the cheque collected on 10 April
  ASSERT_EQ(b["satirlar"].size(), 1u);
  const Json& v = b["satirlar"][0];
  EXPECT_EQ(v["islem"], "Virman (Giriş)");
  // One transfer record serves both statements: it takes 100 out of the cash box and brings 100
  // into the bank, under the same finans_id.
  EXPECT_EQ(v["finans_id"], virman);
  EXPECT_EQ(v["giris"], 100.0);
  EXPECT_EQ(v["cari_unvan"], nullptr);
  EXPECT_EQ(b["bakiye"], 300.0);

  // A period of one day on the cheque's date: the 200 that was carry-over above is now a row, and
  // the transfer stays out.
  Json t = rapor_al("hesap_ekstre", "hesap_tur=banka&hesap_id=" + std::to_string(banka) + "&bas=2025-04-10&bit=2025-04-10");
  EXPECT_EQ(sutun(t["satirlar"], "islem"), (V{"Çek/Senet Tahsili"}));
  EXPECT_EQ(t["bakiye"], 200.0);
}

TEST_F(Ekstre, StokEkstresiVeSayimFarki) {
  Json e = rapor_al("stok_ekstre", "stok_id=" + std::to_string(urun) + "&bas=2025-01-01&bit=2025-12-31");
  // This statement has no closing member; the last row's bakiye or the card's miktar tells the
  // stock.
  EXPECT_EQ(adlar(e), (V{"stok", "bas", "bit", "devir", "satirlar", "toplam_giris", "toplam_cikis"}));
  EXPECT_EQ(e["stok"]["miktar"], 5.0);
  // The purchase at 100 has not changed the purchase price of 80 on the card.
  EXPECT_EQ(e["stok"]["alis_fiyat"], 80.0);
  const Json& r = e["satirlar"];
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(adlar(r[0]), (V{"firma_id", "stok_id", "tarih", "kaynak", "kaynak_id", "islem", "belge_no", "cari_id",
                            "giris", "cikis", "birim_fiyat", "cari_unvan", "bakiye"}));
  EXPECT_EQ(sutun(r, "islem"), (V{"Alış Faturası", "Satış Faturası", "Sayım Eksiği"}));
  EXPECT_EQ(sutun(r, "cari_unvan"), (V{"Tedarikçi Toptan", "Alıcı Market", "null"}));
  EXPECT_EQ(sutun(r, "birim_fiyat"), (V{"100.0", "150.0", "0.0"}));
  // 10 bought, 4 sold, 1 missing at the count: 10, 6, 5. The count's shortfall is a movement out
  // with a unit price of 0.
  EXPECT_EQ(sutun(r, "bakiye"), (V{"10.0", "6.0", "5.0"}));
  EXPECT_EQ(e["toplam_giris"], 10.0);
  EXPECT_EQ(e["toplam_cikis"], 5.0);

  Json d = rapor_al("stok_ekstre", "stok_id=" + std::to_string(urun) + "&bas=2025-03-11&bit=2025-12-31");
  // The purchase and the sale fall before 11 March, so 10 - 4 = 6 is carried over.
  EXPECT_EQ(d["devir"], 6.0);
  EXPECT_EQ(sutun(d["satirlar"], "bakiye"), (V{"5.0"}));
}

// The waybill has already taken the goods out. If the invoice made from it counted too, the stock
// would fall by 2 twice, to 1 instead of 3.
TEST_F(Ekstre, StokEkstresindeIrsaliyeliFaturaDegilIrsaliyesiSayilir) {
  const int64_t irs = belge("irsaliye", "satis", "2025-05-05", alici, {satir(urun, 2, 150)});
  Cevap c = s.post("/api/belge/" + std::to_string(irs) + "/donustur", {{"hedef", "fatura"}}, o.token);
  // A failed conversion ends the test here; otherwise the checks below would pass without any
  // invoice existing.
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json e = rapor_al("stok_ekstre", "stok_id=" + std::to_string(urun) + "&bas=2025-05-01&bit=2025-05-31");
  EXPECT_EQ(sutun(e["satirlar"], "kaynak_id"), (V{std::to_string(irs)}));
  EXPECT_EQ(sutun(e["satirlar"], "bakiye"), (V{"3.0"}));
}

TEST_F(Ekstre, StokEkstresiBirGununSirasiHerCagridaAyni) {
  // Two lines of one document on the item, and a manual movement whose id
  // equals the document's id, all on one day: lines by their id, then the
  // manual movement.
  const int64_t b = belge("fatura", "alis", "2025-06-01", tedarikci, {satir(urun, 0.1, 10), satir(urun, 0.2, 20)});
  // The id is set by hand to that of the document, so sorting by source id alone would leave the
  // order of the movements open.
  sql("INSERT INTO stok_hareket(id, firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,'fire',0.05)",
      Json::array({b, fid, "2025-06-01", urun}));
  // Repeated calls must return the same order, since the running balance of each row depends on
  // it.
  for (int i = 0; i < 3; ++i) {
    Json e = rapor_al("stok_ekstre", "stok_id=" + std::to_string(urun) + "&bas=2025-06-01&bit=2025-06-01");
    EXPECT_EQ(e["devir"], 5.0);
    EXPECT_EQ(sutun(e["satirlar"], "kaynak"), (V{"belge", "belge", "stok"}));
    EXPECT_EQ(sutun(e["satirlar"], "giris"), (V{"0.1", "0.2", "0"}));
    // 5 + 0.1 = 5.1, + 0.2 = 5.3, - 0.05 = 5.25.
    EXPECT_EQ(sutun(e["satirlar"], "bakiye"), (V{"5.1", "5.3", "5.25"}));
    EXPECT_EQ(e["toplam_giris"], 0.3);  // 0.1 + 0.2 without float noise
  }
}

TEST_F(Ekstre, Retler) {
  // A second company with its own account and cash box: their ids exist, but must be refused
  // exactly like unknown ones.
  const int64_t yabanci_firma = sql("INSERT INTO firma(unvan) VALUES('Başka')");
  const int64_t yabanci_cari = cari("Başkasının", "musteri", yabanci_firma);
  const int64_t yabanci_kasa = hesap("kasa", "Başka Kasa", yabanci_firma);
  // The rows also fix the order of the checks. The account type is tested along with a missing id,
  // the card before the dates, and bas before bit, so with both dates wrong the message names x.
  // An unknown account or cash box gives 400, an unknown stock item 404.
  struct {
    std::string ad, sorgu;
    int durum;
    std::string mesaj;
  } durumlar[] = {
      {"cari_ekstre", "", 400, "Lütfen bir cari seçin"},
      {"cari_ekstre", "cari_id=0", 400, "Lütfen bir cari seçin"},
      {"cari_ekstre", "cari_id=abc", 400, "Geçersiz değer: abc"},
      {"cari_ekstre", "cari_id=1.5", 400, "Geçersiz değer: 1.5"},
      {"cari_ekstre", "cari_id=99999", 400, "Cari bulunamadı"},
      {"cari_ekstre", "cari_id=" + std::to_string(yabanci_cari), 400, "Cari bulunamadı"},
      // the card is checked before the dates
      {"cari_ekstre", "cari_id=abc&bas=yok", 400, "Geçersiz değer: abc"},
      {"cari_ekstre", "cari_id=" + std::to_string(alici) + "&bas=2025-02-30", 400, "Geçersiz tarih: 2025-02-30"},
      {"cari_ekstre", "cari_id=" + std::to_string(alici) + "&bas=x&bit=y", 400, "Geçersiz tarih: x"},
      {"cari_ekstre", "cari_id=" + std::to_string(alici) + "&bit=31/12/2025", 400, "Geçersiz tarih: 31/12/2025"},
      {"hesap_ekstre", "hesap_tur=cek&hesap_id=" + std::to_string(kasa), 400, "Lütfen kasa veya banka hesabı seçin"},
      {"hesap_ekstre", "hesap_id=" + std::to_string(kasa), 400, "Lütfen kasa veya banka hesabı seçin"},
      {"hesap_ekstre", "hesap_tur=kasa", 400, "Lütfen kasa veya banka hesabı seçin"},
      {"hesap_ekstre", "hesap_tur=kasa&hesap_id=0", 400, "Lütfen kasa veya banka hesabı seçin"},
      {"hesap_ekstre", "hesap_tur=kasa&hesap_id=x", 400, "Geçersiz değer: x"},
      {"hesap_ekstre", "hesap_tur=banka&hesap_id=" + std::to_string(kasa), 400, "Kasa/banka hesabı bulunamadı"},
      {"hesap_ekstre", "hesap_tur=kasa&hesap_id=" + std::to_string(yabanci_kasa), 400, "Kasa/banka hesabı bulunamadı"},
      {"hesap_ekstre", "hesap_tur=kasa&hesap_id=" + std::to_string(kasa) + "&bit=2025-13-01", 400,
       "Geçersiz tarih: 2025-13-01"},
      {"stok_ekstre", "", 400, "Stok seçin"},
      {"stok_ekstre", "stok_id=0", 400, "Stok seçin"},
      {"stok_ekstre", "stok_id=2x", 400, "Geçersiz değer: 2x"},
      {"stok_ekstre", "stok_id=99999", 404, "Kayıt bulunamadı"},
      {"stok_ekstre", "stok_id=" + std::to_string(urun) + "&bas=2025-02-29", 400, "Geçersiz tarih: 2025-02-29"},
  };
  // The query is added to each failure message, since the cases share one test.
  for (const auto& d : durumlar) {
    Cevap c = rapor(d.ad, d.sorgu);
    EXPECT_EQ(c.durum, d.durum) << d.ad << "?" << d.sorgu << " " << c.govde;
    EXPECT_EQ(hata_metni(c), d.mesaj) << d.ad << "?" << d.sorgu;
  }
}

TEST_F(Ekstre, KasiyerStokEkstresiniFiyatsizGorur) {
  // The cashier is opened in the same company, so what differs from the administrator's view comes
  // from the role.
  TestOturum k = s.oturum_olustur("kasiyer", true, fid);
  const std::string q = "stok_id=" + std::to_string(urun) + "&bas=2025-01-01&bit=2025-12-31";
  Json e = rapor_al("stok_ekstre", q, k.token);
  ASSERT_EQ(e["satirlar"].size(), 3u);
  for (const Json& r : e["satirlar"]) {
    // The member must be missing, not null or 0, so that its name does not appear either.
    EXPECT_FALSE(r.contains("birim_fiyat"));
    EXPECT_TRUE(r.contains("bakiye"));
  }
  EXPECT_FALSE(e["stok"].contains("alis_fiyat"));
  // Only the purchase price is withheld from the card; the sale price stays visible.
  EXPECT_EQ(e["stok"]["satis_fiyat"], 120.0);
  EXPECT_EQ(e["toplam_cikis"], 5.0);
  // The account statement reaches the cashier unfiltered; the cash statement not at all.
  Json c = rapor_al("cari_ekstre", "cari_id=" + std::to_string(alici) + "&bas=2025-01-01&bit=2025-12-31", k.token);
  EXPECT_EQ(c["bakiye"], 220.0);
  // Uses rapor, which hands back the raw answer, because the status itself is what is checked.
  Cevap h = rapor("hesap_ekstre", "hesap_tur=kasa&hesap_id=" + std::to_string(kasa), k.token);
  EXPECT_EQ(h.durum, 403);
  // Administrators see the prices.
  EXPECT_TRUE(rapor_al("stok_ekstre", q)["satirlar"][0].contains("birim_fiyat"));
}

}  // namespace
