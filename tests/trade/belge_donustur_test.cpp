// Conversion, the effects of documents on balances and stock, and the
// cashier's limits on documents.
#include <gtest/gtest.h>

#include "trade/belge_ortak.h"

namespace {

class BelgeDonustur : public BelgeTest {
 protected:
  int64_t c1 = 0, st = 0;
  void SetUp() override {
    BelgeTest::SetUp();
    c1 = cari();
    st = stok();
  }
  Cevap donustur(int64_t id, const Json& g, const std::string& tok = "") {
    return post("/api/belge/" + std::to_string(id) + "/donustur", g, tok);
  }
  // Returns 0 after a failed conversion. The expectation is not fatal, so the calling test runs on
  // with that id and may report follow-up failures.
  int64_t donustur_id(int64_t id, const char* hedef) {
    Cevap r = donustur(id, {{"hedef", hedef}});
    EXPECT_EQ(r.durum, 200) << r.govde;
    return r.durum == 200 ? r.json()["id"].get<int64_t>() : 0;
  }
  // Reads the column straight from the database, so the state checks do not depend on the read
  // endpoint.
  std::string durum(int64_t id) { return tek_deger("SELECT durum FROM belge WHERE id=?", Json::array({id})); }
};

TEST_F(BelgeDonustur, TekliftenSiparis) {
  Json g = govde("teklif", "alis", c1, st, 3, 12.5);
  g["tarih"] = "2023-11-20";  // last year or earlier: the new one is dated today
  g["vade"] = "2023-12-20";
  // Set because prices then include VAT: if the flag were lost on the way, the same lines would
  // give other totals.
  g["kdv_dahil"] = 1;
  g["teslim_adresi"] = "Depo 2";
  g["aciklama"] = "kendi notu";
  g["satirlar"][0]["iskonto_oran"] = 10;
  g["satirlar"][0]["birim"] = "Kutu";
  // A line without stock item, quantity or unit. Whatever the writer fills in for the quote has to
  // arrive unchanged in the order.
  g["satirlar"].push_back({{"aciklama", "serbest"}, {"fiyat", 4}, {"kdv_oran", 0}});
  const int64_t t = kaydet(g);
  // Read before the conversion, so the comparisons below use the quote as it was while still open.
  const Json kaynak = belge(t);
  Cevap r = donustur(t, {{"hedef", "siparis"}});
  ASSERT_EQ(r.durum, 200) << r.govde;
  // The answer holds the new id and nothing else; everything further has to be read from the
  // document.
  EXPECT_EQ(r.json().size(), 1u);
  const Json d = belge(r.json()["id"].get<int64_t>());
  EXPECT_EQ(d["tur"], "siparis");
  EXPECT_EQ(d["yon"], "alis");
  EXPECT_EQ(d["tarih"], bugun());
  // Prefix, year and a six-digit counter. The year comes from the new date, so the quote's 2023
  // must not show up here.
  EXPECT_EQ(d["no"], "AS" + bugun().substr(0, 4) + "000001");
  EXPECT_EQ(d["durum"], "acik");
  EXPECT_EQ(d["kaynak_id"], t);
  EXPECT_EQ(d["irsaliyeli"], 0);
  // The due date is copied as it stands, even though it now lies before the document's own date.
  EXPECT_EQ(d["vade"], "2023-12-20");
  EXPECT_EQ(d["kdv_dahil"], 1);
  EXPECT_EQ(d["teslim_adresi"], "Depo 2");
  // The quote's own note is not carried over; a generated sentence with the source number and its
  // lower-case label takes its place.
  EXPECT_EQ(d["aciklama"], kaynak["no"].get<std::string>() + " numaralı alış teklifi belgesinden oluşturuldu");
  EXPECT_EQ(d["olusturan"], o.ad);
  EXPECT_DOUBLE_EQ(d["genel_toplam"].get<double>(), kaynak["genel_toplam"].get<double>());
  ASSERT_EQ(d["satirlar"].size(), 2u);
  // Compares the copied members one by one, because a line's own id and its document id differ
  // between the two documents.
  for (size_t i = 0; i < 2; ++i)
    for (const char* k : {"stok_id", "aciklama", "miktar", "birim", "fiyat", "iskonto_oran", "kdv_oran", "tutar",
                          "kdv_tutar"})
      EXPECT_EQ(d["satirlar"][i][k], kaynak["satirlar"][i][k]) << k;
  EXPECT_EQ(durum(t), "kapali");
}

TEST_F(BelgeDonustur, IrsaliyedenFaturaVeAciklamalar) {
  Json g = govde("irsaliye", "satis", c1, st);
  // A number given in the body is kept, which lets the generated note below be compared as a fixed
  // text.
  g["no"] = "SI2025000007";
  const int64_t irs = kaydet(g);
  const Json f = belge(donustur_id(irs, "fatura"));
  // Set when an invoice comes from a waybill, which has already moved the goods. Without the mark
  // the same goods would leave the stock twice; see BakiyeVeStokEtkileri.
  EXPECT_EQ(f["irsaliyeli"], 1);
  EXPECT_EQ(f["aciklama"], "SI2025000007 numaralı sevk irsaliyesi belgesinden oluşturuldu");
  EXPECT_EQ(f["kaynak"]["etiket"], "Sevk İrsaliyesi");

  const int64_t iade = kaydet(govde("irsaliye", "satis_iade", c1, st));
  const Json fi = belge(donustur_id(iade, "fatura"));
  EXPECT_EQ(fi["tur"], "fatura");
  EXPECT_EQ(fi["yon"], "satis_iade");
  EXPECT_EQ(fi["irsaliyeli"], 1);
  EXPECT_EQ(fi["aciklama"], belge(iade)["no"].get<std::string>() +
                                " numaralı satış iade irsaliyesi belgesinden oluşturuldu");

  const int64_t sip = kaydet(govde("siparis", "satis", c1, st));
  // No waybill came before this invoice, so it has to move the stock itself and the mark stays 0.
  EXPECT_EQ(belge(donustur_id(sip, "fatura"))["irsaliyeli"], 0);
  const int64_t sip2 = kaydet(govde("siparis", "alis", c1, st));
  const Json i2 = belge(donustur_id(sip2, "irsaliye"));
  EXPECT_EQ(i2["irsaliyeli"], 0);
  // Two waybills of other directions are already stored, yet the purchase series starts at 000001.
  EXPECT_EQ(i2["no"], "AI" + bugun().substr(0, 4) + "000001");
  const int64_t tk = kaydet(govde("teklif", "satis", c1, st));
  // A quote may become an invoice directly, without an order in between.
  EXPECT_EQ(belge(donustur_id(tk, "fatura"))["irsaliyeli"], 0);
}

TEST_F(BelgeDonustur, Retler) {
  const int64_t t = kaydet(govde("teklif", "satis", c1, st));
  const int64_t f = kaydet(govde("fatura", "satis", c1, st));
  const int64_t iptal_t = kaydet(govde("teklif", "satis", c1, st));
  const int64_t iptal_i = kaydet(govde("irsaliye", "satis", c1, st));
  const int64_t iptal_f = kaydet(govde("fatura", "alis", c1, st));
  // The state is set by SQL after saving, which gives cancelled documents of three types without
  // going through any cancel rule.
  for (int64_t id : {iptal_t, iptal_i, iptal_f}) sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({id}));
  const std::string tur_red = "Bu belge seçilen türe dönüştürülemez";
  // The rows also fix the order of the checks. An unknown id gives 404. A cancelled invoice with
  // target irsaliye gets the type message, so the target is checked before the state, and the
  // cancelled message needs an otherwise valid target. A missing target, a number and a wrongly
  // capitalised name are all answered with 400 like an unknown type.
  struct {
    int64_t id;
    Json govde;
    int durum;
    std::string hata;
  } durumlar[] = {
      {t, Json::object(), 400, tur_red},
      {t, {{"hedef", "teklif"}}, 400, tur_red},
      {t, {{"hedef", "irsaliye"}}, 400, tur_red},
      {t, {{"hedef", "makbuz"}}, 400, tur_red},
      {t, {{"hedef", "Siparis"}}, 400, tur_red},
      {t, {{"hedef", 5}}, 400, tur_red},
      {f, {{"hedef", "fatura"}}, 400, tur_red},
      {iptal_f, {{"hedef", "irsaliye"}}, 400, tur_red},
      {iptal_t, {{"hedef", "siparis"}}, 400, "İptal edilmiş belge dönüştürülemez"},
      {iptal_i, {{"hedef", "fatura"}}, 400, "İptal edilmiş belge dönüştürülemez"},
      {987654, {{"hedef", "fatura"}}, 404, "Belge bulunamadı"},
  };
  // Compared again after the loop: a refused conversion may neither add a document nor close its
  // source.
  const Json once = sql("SELECT id, durum FROM belge ORDER BY id");
  for (const auto& d : durumlar) {
    Cevap r = donustur(d.id, d.govde);
    EXPECT_EQ(r.durum, d.durum) << d.govde.dump();
    EXPECT_EQ(hata_metni(r), d.hata) << d.govde.dump();
  }
  EXPECT_EQ(sql("SELECT id, durum FROM belge ORDER BY id"), once);

  // A manager of another company gets the same 404 as for an unknown id, so the answer does not
  // reveal that the document exists.
  const TestOturum diger = s.oturum_olustur("yonetici");
  Cevap r = donustur(t, {{"hedef", "siparis"}}, diger.token);
  EXPECT_EQ(r.durum, 404);
  EXPECT_EQ(hata_metni(r), "Belge bulunamadı");
}

TEST_F(BelgeDonustur, KapaliKaynakTekrarDonusurYazRetiGeriAlir) {
  const int64_t irs = kaydet(govde("irsaliye", "satis", c1, st));
  const int64_t f1 = donustur_id(irs, "fatura");
  // The source is already closed by the first conversion; that state does not block a second one,
  // and both invoices stay linked to it.
  const int64_t f2 = donustur_id(irs, "fatura");
  EXPECT_NE(f1, f2);
  EXPECT_EQ(durum(irs), "kapali");
  EXPECT_EQ(belge(irs)["cocuklar"].size(), 2u);

  // the document writer refuses the built body: nothing is written, the
  // source keeps its state, no number is used
  const int64_t t = kaydet(govde("teklif", "satis", c1, st));
  // The customer is removed behind the writer's back. The conversion itself has no objection, so
  // the refusal comes from the later step that saves the new document.
  sql("UPDATE belge SET cari_id=NULL WHERE id=?", Json::array({t}));
  const int64_t sayi = tek_deger("SELECT count(*) FROM belge").get<int64_t>();
  Cevap r = donustur(t, {{"hedef", "siparis"}});
  EXPECT_EQ(r.durum, 400);
  EXPECT_EQ(hata_metni(r), "Lütfen bir cari seçin");
  // Still open, so closing the source and writing the new document succeed or fail together.
  EXPECT_EQ(durum(t), "acik");
  EXPECT_EQ(tek_deger("SELECT count(*) FROM belge").get<int64_t>(), sayi);
}

// Balances and stock move through the views alone.
TEST_F(BelgeDonustur, BakiyeVeStokEtkileri) {
  // A positive balance means the customer owes us, a negative one that we owe the customer.
  EXPECT_DOUBLE_EQ(bakiye(c1), 0);
  EXPECT_DOUBLE_EQ(miktar(st), 0);
  // The last two arguments are quantity and price. Quotes and orders are promises and change
  // neither figure.
  kaydet(govde("teklif", "satis", c1, st, 5, 10));
  kaydet(govde("siparis", "alis", c1, st, 5, 10));
  EXPECT_DOUBLE_EQ(bakiye(c1), 0);
  EXPECT_DOUBLE_EQ(miktar(st), 0);

  kaydet(govde("fatura", "alis", c1, st, 10, 50));  // 500 + 100 VAT: we owe 600
  EXPECT_DOUBLE_EQ(bakiye(c1), -600);
  EXPECT_DOUBLE_EQ(miktar(st), 10);

  // 2 x 100 plus 20% VAT is 240, so the balance goes from -600 to -360 and the stock from 10 to 8.
  const int64_t sf = kaydet(govde("fatura", "satis", c1, st, 2, 100));  // 240 owed to us
  EXPECT_DOUBLE_EQ(bakiye(c1), -360);
  EXPECT_DOUBLE_EQ(miktar(st), 8);

  // a waybill moves stock, not the balance; its invoice moves the balance only
  const int64_t irs = kaydet(govde("irsaliye", "satis", c1, st, 3, 100));
  EXPECT_DOUBLE_EQ(bakiye(c1), -360);
  EXPECT_DOUBLE_EQ(miktar(st), 5);
  donustur_id(irs, "fatura");
  EXPECT_DOUBLE_EQ(bakiye(c1), 0);  // + 360
  EXPECT_DOUBLE_EQ(miktar(st), 5);

  // an invoice made from an order moves stock itself
  const int64_t sip = kaydet(govde("siparis", "satis", c1, st, 1, 100));
  // 100 plus 20 VAT raises the balance from 0 to 120, and the stock drops from 5 to 4 because no
  // waybill took the goods out.
  donustur_id(sip, "fatura");
  EXPECT_DOUBLE_EQ(bakiye(c1), 120);
  EXPECT_DOUBLE_EQ(miktar(st), 4);

  // pro-forma and cancelled invoices move nothing; returns move back
  Json pf = govde("fatura", "satis", c1, st, 1, 1000);
  pf["proforma"] = 1;
  kaydet(pf);
  Json ip = govde("fatura", "satis", c1, st, 1, 1000);
  // The state comes with the body, so a document that is cancelled from the moment it is saved is
  // covered as well.
  ip["durum"] = "iptal";
  kaydet(ip);
  EXPECT_DOUBLE_EQ(bakiye(c1), 120);
  EXPECT_DOUBLE_EQ(miktar(st), 4);
  // A sales return works against a sale: the balance falls by 120 to 0 and one piece comes back, 4
  // to 5.
  kaydet(govde("fatura", "satis_iade", c1, st, 1, 100));
  EXPECT_DOUBLE_EQ(bakiye(c1), 0);
  EXPECT_DOUBLE_EQ(miktar(st), 5);

  // withholding: the balance moves by the amount payable
  Json tv = govde("fatura", "satis", c1, 0, 1, 100);
  // VAT is 20 and 5/10 of it is withheld, so 120 - 10 = 110 is payable.
  tv["tevkifat_pay"] = 5;
  kaydet(tv);
  EXPECT_DOUBLE_EQ(bakiye(c1), 110);

  // an update and a delete move the effects with them
  ASSERT_EQ(put("/api/belge/" + std::to_string(sf), govde("fatura", "satis", c1, st, 4, 100)).durum, 200);
  EXPECT_DOUBLE_EQ(bakiye(c1), 350);
  EXPECT_DOUBLE_EQ(miktar(st), 3);
  // Takes back the updated amounts, not the first ones: 350 - 480 = -130 and 3 + 4 = 7.
  ASSERT_EQ(del("/api/belge/" + std::to_string(sf)).durum, 200);
  EXPECT_DOUBLE_EQ(bakiye(c1), -130);
  EXPECT_DOUBLE_EQ(miktar(st), 7);
}

// Adds a cashier of the same company, so a refusal below comes from the role and not from the
// company.
class BelgeKasiyer : public BelgeDonustur {
 protected:
  TestOturum kas;
  void SetUp() override {
    BelgeDonustur::SetUp();
    kas = s.oturum_olustur("kasiyer", true, fid);
  }
};

TEST_F(BelgeKasiyer, BelgeSinirlari) {
  const std::string red = "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";
  const int64_t alis = kaydet(govde("fatura", "alis", c1, st));
  const int64_t yon_sat = kaydet(govde("siparis", "satis", c1, st));  // another user's

  // list: narrowed to the sales directions
  Cevap r = get("/api/belge?yon=alis", kas.token);
  ASSERT_EQ(r.durum, 200);
  ASSERT_EQ(r.json().size(), 1u);
  EXPECT_EQ(r.json()[0]["id"], yon_sat);

  // one document: only sales directions; another company's is not found
  r = get("/api/belge/" + std::to_string(alis), kas.token);
  EXPECT_EQ(r.durum, 403);
  EXPECT_EQ(hata_metni(r), red);
  EXPECT_EQ(get("/api/belge/" + std::to_string(yon_sat), kas.token).durum, 200);
  // An unknown id is 404 for the cashier too, since there is no direction to judge yet.
  EXPECT_EQ(get("/api/belge/987654", kas.token).durum, 404);

  // new documents only in the sales directions
  r = post("/api/belge", govde("fatura", "alis", c1, st), kas.token);
  EXPECT_EQ(r.durum, 403);
  r = post("/api/belge", govde("fatura", "satis", c1, st), kas.token);
  ASSERT_EQ(r.durum, 200) << r.govde;
  const int64_t kendi = r.json()["id"].get<int64_t>();
  EXPECT_EQ(belge(kendi)["olusturan"], kas.ad);

  // change: own documents of today only, and never into another direction
  EXPECT_EQ(put("/api/belge/" + std::to_string(kendi), govde("fatura", "satis", c1, st, 2), kas.token).durum, 200);
  // The document is the cashier's own and from today, so the refusal comes from the new direction
  // in the body and carries the general message.
  r = put("/api/belge/" + std::to_string(kendi), govde("fatura", "alis", c1, st), kas.token);
  EXPECT_EQ(r.durum, 403);
  EXPECT_EQ(hata_metni(r), red);
  const std::string degisemez =
      "Yalnızca kendi kestiğiniz bugünkü belgeleri değiştirebilirsiniz. Diğer belgeler için yöneticinize başvurun.";
  r = put("/api/belge/" + std::to_string(yon_sat), govde("siparis", "satis", c1, st), kas.token);
  EXPECT_EQ(r.durum, 403);
  EXPECT_EQ(hata_metni(r), degisemez);
  // Two days back rather than one: datetime('now') is UTC in SQLite, and with one day a difference
  // to local time could matter.
  sql("UPDATE belge SET olusturma=datetime('now','-2 days') WHERE id=?", Json::array({kendi}));
  r = put("/api/belge/" + std::to_string(kendi), govde("fatura", "satis", c1, st), kas.token);
  EXPECT_EQ(r.durum, 403);
  EXPECT_EQ(hata_metni(r), degisemez);

  // converting another user's sales document is allowed; deleting never
  EXPECT_EQ(donustur(yon_sat, {{"hedef", "fatura"}}, kas.token).durum, 200);
  // The direction of the source decides here, just as it does for reading.
  EXPECT_EQ(donustur(alis, {{"hedef", "fatura"}}, kas.token).durum, 403);
  // The document is two days old by now, but the message is the general one and not the one about
  // today's documents.
  r = del("/api/belge/" + std::to_string(kendi), kas.token);
  EXPECT_EQ(r.durum, 403);
  EXPECT_EQ(hata_metni(r), red);
}

}  // namespace
