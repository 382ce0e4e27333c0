// The signed-in user's day: own invoices and collections of today only.
#include <gtest/gtest.h>

#include "reports/rapor_ortak.h"

namespace {

using V = std::vector<std::string>;

// Each test writes rows through the fixture's helpers, fetches the report with one user's token
// and compares the answer with what was written. The token decides whose day is reported, so
// further sessions are opened in the same company (fid), and rows are placed just outside the
// report's limits: another date, another user, another kind of document.
class KasiyerRaporu : public RaporTest {};

TEST_F(KasiyerRaporu, BosGun) {
  Json k = rapor_al("kasiyer");
  // The names are compared as an ordered list, so moving a key in the answer breaks this as surely
  // as renaming it.
  EXPECT_EQ(adlar(k), (V{"satis", "satis_adet", "tahsilat", "belgeler", "tahsilatlar"}));
  EXPECT_EQ(k["satis"], 0.0);
  EXPECT_EQ(k["satis_adet"], 0);
  EXPECT_EQ(k["tahsilat"], 0.0);
  // An empty day still gives an empty array; a null here would not compare equal.
  EXPECT_EQ(k["belgeler"], Json::array());
  EXPECT_EQ(k["tahsilatlar"], Json::array());
}

TEST_F(KasiyerRaporu, KendiBugunkuKayitlari) {
  const std::string g = bugun();
  const int64_t a = cari("Alıcı");
  const int64_t kasa = hesap("kasa", "Kasa");
  const int64_t banka = hesap("banka", "Banka");
  TestOturum baska = s.oturum_olustur("kullanici", true, fid);

  const int64_t sf = belge("fatura", "satis", g, a, {satir(nullptr, 1, 120, 0)});
  const int64_t iade = belge("fatura", "satis_iade", g, a, {satir(nullptr, 1, 20, 0)});
  const int64_t af = belge("fatura", "alis", g, a, {satir(nullptr, 1, 50, 0)});
  // The rows of 999 must stay out of the sums: a single one slipping in would push a total far
  // past the expected 100.
  const int64_t pro = belge("fatura", "satis", g, a, {satir(nullptr, 1, 999, 0)}, "", {{"proforma", 1}});
  const int64_t tek = belge("teklif", "satis", g, a, {satir(nullptr, 1, 999, 0)});
  const int64_t irs = belge("irsaliye", "satis", g, a, {satir(nullptr, 1, 999, 0)});
  const int64_t ipt = belge("fatura", "satis", g, a, {satir(nullptr, 1, 999, 0)});
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({ipt}));
  belge("fatura", "satis", gun(-1), a, {satir(nullptr, 1, 999, 0)});                 // yesterday's date
  belge("fatura", "satis", g, a, {satir(nullptr, 1, 999, 0)}, baska.token);           // another user
  const int64_t t1 = finans(g, "tahsilat", a, "kasa", kasa, 70.5, "Nakit");
  const int64_t t2 = finans(g, "tahsilat", a, "banka", banka, 4.5, "Havale/EFT");
  const int64_t cek = cek_al(a, g, 25, gun(30));
  finans(g, "odeme", a, "kasa", kasa, 10, "Nakit");                                   // a payment
  finans(gun(-1), "tahsilat", a, "kasa", kasa, 999, "Nakit");                          // yesterday
  finans(g, "tahsilat", a, "kasa", kasa, 999, "Nakit", nullptr, nullptr, nullptr, baska.ad);

  Json k = rapor_al("kasiyer");
  // 120 sold less 20 returned. The return lowers the amount but not the count, which stays at one
  // invoice.
  EXPECT_EQ(k["satis"], 100.0);
  EXPECT_EQ(k["satis_adet"], 1);
  // 70.5 in cash + 4.5 by bank + 25 by cheque; the payment of 10 is not subtracted.
  EXPECT_EQ(k["tahsilat"], 100.0);
  // Newest id first. The list is wider than the sums: purchases, offers, waybills, pro-formas and
  // cancelled documents all appear, while yesterday's invoice and the other user's do not.
  EXPECT_EQ(sutun(k["belgeler"], "id"),
            (V{std::to_string(ipt), std::to_string(irs), std::to_string(tek), std::to_string(pro), std::to_string(af),
               std::to_string(iade), std::to_string(sf)}));
  EXPECT_EQ(adlar(k["belgeler"][0]), (V{"id", "tur", "yon", "no", "tarih", "saat", "genel_toplam", "durum",
                                        "cari_unvan", "etiket"}));
  EXPECT_EQ(k["belgeler"][1]["cari_unvan"], "Alıcı");
  EXPECT_EQ(k["belgeler"][1]["etiket"], "Sevk İrsaliyesi");
  // cek_al returns the cheque's id, but the report lists money rows, so the id to expect is read
  // from the cheque's ilk_finans_id.
  const int64_t cek_fin = tek_deger("SELECT ilk_finans_id FROM cek WHERE id=?", Json::array({cek})).get<int64_t>();
  EXPECT_EQ(sutun(k["tahsilatlar"], "id"), (V{std::to_string(cek_fin), std::to_string(t2), std::to_string(t1)}));
  EXPECT_EQ(adlar(k["tahsilatlar"][0]), (V{"id", "tutar", "odeme_sekli", "cari_unvan"}));
  EXPECT_EQ(k["tahsilatlar"][0]["odeme_sekli"], "Çek");
  EXPECT_EQ(k["tahsilatlar"][0]["cari_unvan"], "Alıcı");

  // The other user sees only their own.
  Json b = rapor_al("kasiyer", "", baska.token);
  EXPECT_EQ(b["satis"], 999.0);
  EXPECT_EQ(b["tahsilat"], 999.0);
  EXPECT_EQ(b["belgeler"].size(), 1u);
}

TEST_F(KasiyerRaporu, ListelerOnBesleSinirliToplamlarDegil) {
  const std::string g = bugun();
  const int64_t a = cari("Alıcı");
  // The invoices come before the offers, so they have the lower ids and are the ones the limit
  // cuts off.
  for (int i = 0; i < 6; ++i) belge("fatura", "satis", g, a, {satir(nullptr, 1, 10, 0)});
  int64_t son = 0;
  for (int i = 0; i < 12; ++i) son = belge("teklif", "satis", g, a, {satir(nullptr, 1, 10, 0)});
  Json k = rapor_al("kasiyer");
  // 18 documents exist and 15 are listed: the 12 offers and the last 3 invoices.
  ASSERT_EQ(k["belgeler"].size(), 15u);
  EXPECT_EQ(k["belgeler"][0]["id"], son);
  // Summing the listed rows would give 30.00 from 3 invoices; the full day is 6 x 10.
  EXPECT_EQ(k["satis"], 60.0);
  EXPECT_EQ(k["satis_adet"], 6);
}

TEST_F(KasiyerRaporu, KasiyerKendiGununuGorur) {
  const std::string g = bugun();
  const int64_t a = cari("Alıcı");
  TestOturum kas = s.oturum_olustur("kasiyer", true, fid);
  belge("fatura", "satis", g, a, {satir(nullptr, 2, 30, 20)});  // 72.00 with VAT
  // So far only the fixture's own user has sold something, so the cashier's day is still empty.
  Json bos = rapor_al("kasiyer", "", kas.token);
  EXPECT_EQ(bos["satis"], 0.0);
  EXPECT_EQ(bos["belgeler"], Json::array());

  belge("fatura", "satis", g, a, {satir(nullptr, 2, 30, 20)}, kas.token);
  Json k = rapor_al("kasiyer", "", kas.token);
  EXPECT_EQ(k["satis"], 72.0);
  EXPECT_EQ(k["satis_adet"], 1);
  ASSERT_EQ(k["belgeler"].size(), 1u);
  EXPECT_EQ(k["belgeler"][0]["genel_toplam"], 72.0);  // the cashier filter leaves this report alone

  // Users are matched by display name: a namesake sees the same day.
  TestOturum es = s.oturum_olustur("kullanici", true, fid);
  // The second user keeps an id of its own and has written nothing, so the 72.00 can reach it only
  // through the shared name.
  sql("UPDATE kullanici SET ad=? WHERE id=?", Json::array({kas.ad, es.kullanici_id}));
  EXPECT_EQ(rapor_al("kasiyer", "", es.token)["satis"], 72.0);
}

}  // namespace
