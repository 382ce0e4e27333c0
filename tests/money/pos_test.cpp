// The quick sale through POST /api/pos: the invoice with prices including
// VAT, the collection for cash and card, the sale on account, the walk-in
// card made once, and the rollback that leaves nothing behind.
#include <gtest/gtest.h>

#include "money/para_ortak.h"
#include "storage/yardimci.h"

namespace {

class Pos : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    k = kasa();
    b = banka();
    urun = stok("Çay");
  }
  void varsayilan_kasa(const Json& id) {
    sql("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({id, fid}));
  }
  // One line of 2 x 60 with 20 % VAT included: 120 payable.
  Json sepet(double fiyat = 60) const {
    return Json::array({{{"stok_id", urun}, {"miktar", 2}, {"fiyat", fiyat}, {"kdv_oran", 20}}});
  }
  Cevap sat(Json g, const std::string& tok = "") {
    if (!g.contains("satirlar")) g["satirlar"] = sepet();
    return post("/api/pos", g, tok);
  }
  int64_t perakende_sayisi() {
    return tek_deger("SELECT count(*) FROM cari WHERE kod='PERAKENDE'").get<int64_t>();
  }
  int64_t k = 0, b = 0, urun = 0;
};

TEST_F(Pos, CashSaleMakesTheWalkInCardOnceAndCollectsIntoTheDefaultCashBox) {
  varsayilan_kasa(k);
  Cevap c = sat({{"odeme", "nakit"}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  const Json j = c.json();
  EXPECT_EQ(adlar(j), (std::vector<std::string>{"id", "no", "toplam"}));
  EXPECT_DOUBLE_EQ(j["toplam"].get<double>(), 120);

  const Json kart = satir("SELECT * FROM cari WHERE kod='PERAKENDE'");
  EXPECT_EQ(kart["unvan"], "Perakende Müşteri");
  EXPECT_EQ(kart["tur"], "musteri");
  EXPECT_EQ(kart["notlar"], "Hızlı satış ekranı için otomatik oluşturuldu");
  EXPECT_EQ(kart["firma_id"], fid);

  const Json f = belge(j["id"].get<int64_t>());
  EXPECT_EQ(f["tur"], "fatura");
  EXPECT_EQ(f["yon"], "satis");
  EXPECT_EQ(f["tarih"], bugun());
  EXPECT_EQ(f["cari_id"], kart["id"]);
  EXPECT_EQ(f["kdv_dahil"], 1);
  EXPECT_EQ(f["aciklama"], "Hızlı satış (POS)");
  EXPECT_EQ(f["no"], j["no"]);
  EXPECT_EQ(f["odenecek"], j["toplam"]);
  EXPECT_DOUBLE_EQ(f["odenen"].get<double>(), 120);

  const Json t = satir("SELECT * FROM finans WHERE belge_id=?", Json::array({j["id"]}));
  EXPECT_EQ(t["tur"], "tahsilat");
  EXPECT_EQ(t["hesap_tur"], "kasa");
  EXPECT_EQ(t["hesap_id"], k);
  EXPECT_EQ(t["odeme_sekli"], "Nakit");
  EXPECT_EQ(t["tutar"], j["toplam"]);
  EXPECT_EQ(t["belge_no"], j["no"]);
  EXPECT_EQ(t["aciklama"], "Hızlı satış tahsilatı");
  EXPECT_EQ(t["tarih"], bugun());
  EXPECT_EQ(t["olusturan"], o.ad);
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), 120);
  EXPECT_DOUBLE_EQ(bakiye(kart["id"].get<int64_t>()), 0);

  // The second sale reuses the card, also after its title changed and it
  // was set inactive; kasa_id 0 means the default cash box.
  sql("UPDATE cari SET unvan='Tezgah', aktif=0 WHERE kod='PERAKENDE'");
  Cevap ikinci = sat({{"odeme", "nakit"}, {"kasa_id", 0}});
  ASSERT_EQ(ikinci.durum, 200) << ikinci.govde;
  EXPECT_EQ(perakende_sayisi(), 1);
  EXPECT_EQ(belge(ikinci.json()["id"].get<int64_t>())["cari_id"], kart["id"]);
  EXPECT_NE(ikinci.json()["no"], j["no"]);
  EXPECT_DOUBLE_EQ(hesap_bakiye("kasa", k), 240);
}

TEST_F(Pos, CardSaleCollectsIntoTheBankAndMarksTheInvoicePaid) {
  const int64_t musteri = cari("Ayşe Hanım");
  Cevap c = sat({{"odeme", "kart"}, {"cari_id", musteri}, {"banka_id", std::to_string(b)}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  const Json j = c.json();
  const Json t = satir("SELECT * FROM finans WHERE belge_id=?", Json::array({j["id"]}));
  EXPECT_EQ(t["hesap_tur"], "banka");
  EXPECT_EQ(t["hesap_id"], b);
  EXPECT_EQ(t["odeme_sekli"], "Kredi Kartı");
  EXPECT_EQ(t["belge_no"], j["no"]);
  EXPECT_EQ(t["cari_id"], musteri);
  const Json f = belge(j["id"].get<int64_t>());
  EXPECT_DOUBLE_EQ(f["odenen"].get<double>(), f["odenecek"].get<double>());
  EXPECT_DOUBLE_EQ(bakiye(musteri), 0);
  EXPECT_DOUBLE_EQ(hesap_bakiye("banka", b), 120);
  EXPECT_DOUBLE_EQ(miktar(urun), -2);
  EXPECT_EQ(perakende_sayisi(), 0);
}

TEST_F(Pos, SaleOnAccountWritesTheInvoiceOnly) {
  const int64_t musteri = cari("Veresiye Bakkal");
  Cevap c = sat({{"odeme", "veresiye"}, {"cari_id", musteri}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_DOUBLE_EQ(bakiye(musteri), 120);
  EXPECT_EQ(say("finans"), 0);
  EXPECT_EQ(perakende_sayisi(), 0);
  // A basket worth nothing may be sold on account, not for cash.
  varsayilan_kasa(k);
  Cevap bedava = sat({{"odeme", "veresiye"}, {"cari_id", musteri}, {"satirlar", sepet(0)}});
  EXPECT_EQ(bedava.durum, 200) << bedava.govde;
  EXPECT_DOUBLE_EQ(bedava.json()["toplam"].get<double>(), 0);
}

// Every refusal, with what it would have written before it: nothing is
// left, neither an invoice nor its lines nor a walk-in card, and the next
// sale takes the same number.
TEST_F(Pos, RefusalsLeaveNothingBehind) {
  const int64_t baska = s.oturum_olustur().firma_id.value();
  const int64_t el_cari = cari("Başka", baska), el_kasa = kasa("Başka Kasa", baska);
  const int64_t musteri = cari("Bir Müşteri");
  const std::vector<std::pair<Json, std::string>> durumlar = {
      {{{"odeme", "NAKIT"}}, "Ödeme türü geçersiz"},
      {{{"cari_id", musteri}}, "Ödeme türü geçersiz"},
      {{{"odeme", 1}}, "Ödeme türü geçersiz"},
      {{{"odeme", "nakit"}, {"cari_id", "x"}}, "Geçersiz değer: x"},
      {{{"odeme", "veresiye"}}, "Lütfen bir cari seçin"},
      {{{"odeme", "veresiye"}, {"cari_id", el_cari}}, "Cari bulunamadı"},
      {{{"odeme", "nakit"}, {"cari_id", el_cari}, {"kasa_id", k}}, "Cari bulunamadı"},
      {{{"odeme", "nakit"}, {"satirlar", Json::array()}, {"kasa_id", k}}, "Belgeye en az bir satır ekleyin"},
      {{{"odeme", "nakit"}, {"kasa_id", "abc"}}, "Geçersiz değer: abc"},
      // No cash box given and none set as the company's default.
      {{{"odeme", "nakit"}}, "Kasa/banka hesabı bulunamadı"},
      {{{"odeme", "nakit"}, {"kasa_id", 0}}, "Kasa/banka hesabı bulunamadı"},
      {{{"odeme", "kart"}}, "Kasa/banka hesabı bulunamadı"},
      {{{"odeme", "kart"}, {"banka_id", k + 100}}, "Kasa/banka hesabı bulunamadı"},
      {{{"odeme", "nakit"}, {"kasa_id", el_kasa}}, "Kasa/banka hesabı bulunamadı"},
      {{{"odeme", "nakit"}, {"kasa_id", k}, {"satirlar", sepet(0)}}, "Tutar sıfırdan büyük olmalı"},
  };
  for (const auto& [g, mesaj] : durumlar) {
    Cevap c = sat(g);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata_metni(c), mesaj) << g.dump();
    EXPECT_EQ(say("belge"), 0) << g.dump();
    EXPECT_EQ(say("belge_satir"), 0) << g.dump();
    EXPECT_EQ(say("finans"), 0) << g.dump();
    EXPECT_EQ(perakende_sayisi(), 0) << g.dump();
  }
  // A default cash box of another company is no cash box of this one.
  varsayilan_kasa(el_kasa);
  EXPECT_EQ(hata_metni(sat({{"odeme", "nakit"}})), "Kasa/banka hesabı bulunamadı");

  varsayilan_kasa(k);
  Cevap c = sat({{"odeme", "nakit"}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json()["no"], "SF" + bugun().substr(0, 4) + "000001");
  EXPECT_EQ(perakende_sayisi(), 1);
}

TEST_F(Pos, CashierMaySell) {
  varsayilan_kasa(k);
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  Cevap c = sat({{"odeme", "nakit"}}, kas.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(satir("SELECT olusturan FROM finans")["olusturan"], kas.ad);
  EXPECT_EQ(satir("SELECT olusturan FROM belge")["olusturan"], kas.ad);
}

}  // namespace
