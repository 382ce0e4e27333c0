// The sums that the dashboard, the sales analysis and profit and loss
// answer unrounded: each exactly as the database's own SUM over the rows
// gives it, float noise and all (the front-end rounds for the eye).
#include <gtest/gtest.h>

#include "rapor_ortak.h"

namespace {

class Yuvarlanmamis : public RaporTest {};

TEST_F(Yuvarlanmamis, ToplamlarVeritabanininSUMundanOldugugibi) {
  const int64_t kasa = hesap("kasa", "Merkez Kasa");
  finans(gun(0), "gelir", nullptr, "kasa", kasa, 0.1);
  finans(gun(0), "gelir", nullptr, "kasa", kasa, 0.2);
  const int64_t musteri = cari("Müşteri");
  const int64_t urun = stok("Vida", 10);
  belge("fatura", "satis", gun(0), musteri, {satir(urun, 1.2345, 3.3), satir(urun, 0.0004, 1.7)});
  const std::string FK = "b.firma_id=:fid AND b.tur='fatura' AND b.proforma=0 AND b.durum!='iptal'";
  const Json p = {{"fid", fid}, {"yil", gun(0).substr(0, 4)}};
  // The lines' quantities as the database sums them: not the 1.235 of a
  // rounding to three places.
  const Json miktar = tek_deger("SELECT SUM(s.miktar) FROM belge_satir s JOIN belge b ON b.id=s.belge_id WHERE " + FK, p);
  ASSERT_EQ(miktar.dump(), "1.2348999999999999");

  const Json o = rapor_al("ozet");
  EXPECT_EQ(o["kasa"].dump(), "0.30000000000000004");
  EXPECT_EQ(o["kasa"], tek_deger("SELECT SUM(giris)-SUM(cikis) FROM v_hesap_hareket WHERE firma_id=? AND "
                                 "hesap_tur='kasa'",
                                 Json::array({fid})));
  ASSERT_EQ(o["en_cok_satan"].size(), 1u);
  const Json satan = satirlar_al(
      "SELECT st.id, st.ad, SUM(s.miktar) AS miktar, SUM(s.tutar) AS tutar FROM belge_satir s JOIN belge b ON "
      "b.id=s.belge_id JOIN stok st ON st.id=s.stok_id WHERE " + FK +
          " AND b.yon='satis' AND substr(b.tarih,1,4)=:yil GROUP BY st.id ORDER BY tutar DESC LIMIT 5",
      p);
  EXPECT_EQ(o["en_cok_satan"], satan);
  EXPECT_EQ(o["en_cok_satan"][0]["miktar"], miktar);
  // The day's, month's and year's sales: the invoice's grand total as the
  // sum gives it.
  const Json satis = tek_deger("SELECT SUM(CASE WHEN b.yon='satis' THEN b.genel_toplam WHEN b.yon='satis_iade' THEN "
                               "-b.genel_toplam ELSE 0 END) FROM belge b WHERE " + FK,
                               p);
  for (const char* ad : {"bugun_satis", "ay_satis", "yil_satis"}) EXPECT_EQ(o[ad], satis) << ad;

  const std::string donem = "bas=" + gun(-1) + "&bit=" + gun(1);
  const Json sa = rapor_al("satis_analiz", donem);
  ASSERT_EQ(sa["urunler"].size(), 1u);
  EXPECT_EQ(sa["urunler"][0]["miktar"], miktar);
  EXPECT_EQ(sa["urunler"][0]["tutar"], satan[0]["tutar"]);
  ASSERT_EQ(sa["cariler"].size(), 1u);
  EXPECT_EQ(sa["cariler"][0]["toplam"], satis);

  const Json kz = rapor_al("karzarar", donem);
  ASSERT_EQ(kz["satirlar"].size(), 1u);
  const Json& r = kz["satirlar"][0];
  EXPECT_EQ(r["miktar"], miktar);
  // The cost from that same quantity, at the card's purchase price.
  EXPECT_EQ(r["maliyet"].get<double>(), para(10 * miktar.get<double>()));
}

}  // namespace
