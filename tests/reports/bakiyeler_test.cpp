// Current-account balances and stock status.
#include <gtest/gtest.h>

#include "reports/rapor_ortak.h"

namespace {

using V = std::vector<std::string>;

// The figures no test inserts (720 and 500 for Alıcı Market, 1200 for the supplier, 5 pieces of
// Kalem) come from KucukSirket, so a change there moves the expected totals here.
class Bakiyeler : public KucukSirket {};

TEST_F(Bakiyeler, CariBakiyeSuzgecleriVeToplamlar) {
  const int64_t grup = sql("INSERT INTO grup(firma_id, tur, ad) VALUES(?, 'cari', 'Bayiler')", Json::array({fid}));
  const int64_t iki = cari("Çift Yönlü", "her_ikisi");
  const int64_t sifir = cari("Sıfır", "musteri");
  const int64_t kurus = cari("Kuruş", "tedarikci");
  sql("UPDATE cari SET grup_id=?, aktif=0 WHERE id=?", Json::array({grup, alici}));
  // Debit 40 against credit 40 gives a zero balance with turnover behind it, unlike Çift Yönlü,
  // which never moves; bakiyeli=1 must drop both.
  finans("2025-05-01", "borc_dekont", sifir, nullptr, nullptr, 40);
  finans("2025-05-01", "alacak_dekont", sifir, nullptr, nullptr, 40);
  finans("2025-05-01", "alacak_dekont", kurus, nullptr, nullptr, 0.01);
  (void)iki;

  Json h = rapor_al("cari_bakiye");
  EXPECT_EQ(adlar(h), (V{"satirlar", "borc", "alacak", "bakiye"}));
  // Byte order of the titles: ASCII capitals first, Turkish capitals after.
  EXPECT_EQ(sutun(h["satirlar"], "unvan"), (V{"Alıcı Market", "Kuruş", "Sıfır", "Tedarikçi Toptan", "Çift Yönlü"}));
  EXPECT_EQ(sutun(h["satirlar"], "bakiye"), (V{"220.0", "-0.01", "0.0", "-1200.0", "0.0"}));
  EXPECT_EQ(adlar(h["satirlar"][0]).back(), "bakiye");
  EXPECT_EQ(h["satirlar"][0]["grup_ad"], "Bayiler");  // inactive accounts are listed
  // Debit is 720 + 40 = 760 and credit 500 + 1200 + 40 + 0.01 = 1740.01. EXPECT_EQ allows no
  // tolerance on doubles, so leftover binary error in a sum would fail.
  EXPECT_EQ(h["borc"], 760.0);
  EXPECT_EQ(h["alacak"], 1740.01);
  EXPECT_EQ(h["bakiye"], -980.01);

  // Totals follow the filtered rows: bakiyeli=1 loses Sıfır's 40 on both sides, 760 to 720 and
  // 1740.01 to 1700.01. The value evet does not switch that filter on, and grup_id=0 matches
  // nothing rather than meaning no filter.
  struct {
    std::string sorgu;
    V unvanlar;
    double borc, alacak, bakiye;
  } durumlar[] = {
      {"tur=musteri", {"Alıcı Market", "Sıfır", "Çift Yönlü"}, 760.0, 540.0, 220.0},
      {"tur=tedarikci", {"Kuruş", "Tedarikçi Toptan", "Çift Yönlü"}, 0.0, 1200.01, -1200.01},
      {"tur=her_ikisi", {"Alıcı Market", "Kuruş", "Sıfır", "Tedarikçi Toptan", "Çift Yönlü"}, 760.0, 1740.01, -980.01},
      {"bakiyeli=1", {"Alıcı Market", "Kuruş", "Tedarikçi Toptan"}, 720.0, 1700.01, -980.01},
      {"bakiyeli=evet", {"Alıcı Market", "Kuruş", "Sıfır", "Tedarikçi Toptan", "Çift Yönlü"}, 760.0, 1740.01, -980.01},
      {"grup_id=" + std::to_string(grup), {"Alıcı Market"}, 720.0, 500.0, 220.0},
      {"grup_id=0", {}, 0.0, 0.0, 0.0},
  };
  for (const auto& d : durumlar) {
    Json r = rapor_al("cari_bakiye", d.sorgu);
    EXPECT_EQ(sutun(r["satirlar"], "unvan"), d.unvanlar) << d.sorgu;
    EXPECT_EQ(r["borc"], d.borc) << d.sorgu;
    EXPECT_EQ(r["alacak"], d.alacak) << d.sorgu;
    EXPECT_EQ(r["bakiye"], d.bakiye) << d.sorgu;
  }
}

TEST_F(Bakiyeler, StokDurumuDegerleriVeKritik) {
  const int64_t grup = sql("INSERT INTO grup(firma_id, tur, ad) VALUES(?, 'stok', 'Kırtasiye')", Json::array({fid}));
  const int64_t eksi = stok("Ataş", 2, 3, 1);
  const int64_t hareketsiz = stok("Bant", 10, 15, 0);
  const int64_t pasif = stok("Zımba", 1, 1, 0);
  // Unlike an inactive account, an inactive stock card must be missing from its report.
  sql("UPDATE stok SET aktif=0 WHERE id=?", Json::array({pasif}));
  sql("UPDATE stok SET grup_id=? WHERE id IN (?, ?)", Json::array({grup, urun, hareketsiz}));
  // Four out and none in leaves -4, worth -4 × 2 = -8 at purchase price and -4 × 3 = -12 at sale
  // price.
  stok_hareket(eksi, "2025-05-01", "cikis", 4);

  Json d = rapor_al("stok_durum");
  EXPECT_EQ(adlar(d), (V{"satirlar", "deger_alis", "deger_satis"}));
  EXPECT_EQ(sutun(d["satirlar"], "ad"), (V{"Ataş", "Bant", "Kalem"}));
  EXPECT_EQ(sutun(d["satirlar"], "miktar"), (V{"-4.0", "0.0", "5.0"}));
  EXPECT_EQ(sutun(d["satirlar"], "deger_alis"), (V{"-8.0", "0.0", "400.0"}));
  EXPECT_EQ(sutun(d["satirlar"], "deger_satis"), (V{"-12.0", "0.0", "600.0"}));
  const V uyeler = adlar(d["satirlar"][0]);
  EXPECT_EQ(V(uyeler.end() - 4, uyeler.end()), (V{"grup_ad", "miktar", "deger_alis", "deger_satis"}));
  // Negative stock lowers the totals instead of counting as zero: -8 + 0 + 400 = 392.
  EXPECT_EQ(d["deger_alis"], 392.0);
  EXPECT_EQ(d["deger_satis"], 588.0);

  // Bant, with quantity 0 and a last creation argument of 0, is not critical. The two filters
  // narrow together.
  struct {
    std::string sorgu;
    V adlar_;
    double alis, satis;
  } durumlar[] = {
      {"kritik=1", {"Ataş", "Kalem"}, 392.0, 588.0},  // quantity equal to the minimum remains
      {"grup_id=" + std::to_string(grup), {"Bant", "Kalem"}, 400.0, 600.0},
      {"grup_id=" + std::to_string(grup) + "&kritik=1", {"Kalem"}, 400.0, 600.0},
      {"kritik=0", {"Ataş", "Bant", "Kalem"}, 392.0, 588.0},
  };
  for (const auto& x : durumlar) {
    Json r = rapor_al("stok_durum", x.sorgu);
    EXPECT_EQ(sutun(r["satirlar"], "ad"), x.adlar_) << x.sorgu;
    EXPECT_EQ(r["deger_alis"], x.alis) << x.sorgu;
    EXPECT_EQ(r["deger_satis"], x.satis) << x.sorgu;
  }
}

TEST_F(Bakiyeler, GrupKimligiTamSayiDegilse400) {
  for (const char* ad : {"cari_bakiye", "stok_durum"})
    for (const std::string v : {"abc", "1.5", "2x"}) {
      // 1.5 and 2x begin with a valid integer, so a parser that stops at the first odd character
      // would accept them as 1 and 2; the whole text has to be a number.
      Cevap c = rapor(ad, "grup_id=" + v);
      EXPECT_EQ(c.durum, 400) << ad << " " << v;
      EXPECT_EQ(hata_metni(c), "Geçersiz değer: " + v) << ad;
    }
}

}  // namespace
