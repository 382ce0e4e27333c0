// The dashboard over a company whose movements are dated around today.
#include <gtest/gtest.h>

#include <set>

#include "reports/rapor_ortak.h"

namespace {

using V = std::vector<std::string>;

// The twelve months up to today's, oldest first.
V _aylar() {
  const std::string g = bugun();
  int y = std::stoi(g.substr(0, 4)), m = std::stoi(g.substr(5, 2));
  V v;
  for (int i = 0; i < 12; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d", y, m);
    v.insert(v.begin(), t);
    if (--m == 0) m = 12, --y;
  }
  return v;
}

class Ozet : public RaporTest {};

TEST_F(Ozet, BosSirket) {
  Json o = rapor_al("ozet");
  EXPECT_EQ(adlar(o), (V{"bugun_satis", "ay_satis", "ay_alis", "yil_satis", "kasa", "banka", "cek_alinan",
                         "cek_verilen", "cari_sayi", "stok_sayi", "alacak", "borc", "aylik", "son_belgeler", "kritik",
                         "yaklasan_cek", "en_cok_satan", "borclu_cariler", "son_hareketler"}));
  for (const char* ad : {"bugun_satis", "ay_satis", "ay_alis", "yil_satis", "kasa", "banka", "cek_alinan",
                         "cek_verilen", "cari_sayi", "stok_sayi"})
    EXPECT_EQ(o[ad], 0) << ad;
  EXPECT_EQ(o["alacak"], 0.0);
  EXPECT_EQ(o["borc"], 0.0);
  ASSERT_EQ(o["aylik"].size(), 12u);
  EXPECT_EQ(sutun(o["aylik"], "ay"), _aylar());
  EXPECT_EQ(adlar(o["aylik"][0]), (V{"ay", "satis", "alis"}));
  for (const char* ad : {"son_belgeler", "kritik", "yaklasan_cek", "en_cok_satan", "borclu_cariler", "son_hareketler"})
    EXPECT_EQ(o[ad], Json::array()) << ad;
}

TEST_F(Ozet, RakamlarListelerVeYuvarlama) {
  const std::string g = bugun();
  const std::string gecen_yil = std::to_string(std::stoi(g.substr(0, 4)) - 1) + "-06-15";
  const int64_t a = cari("Alıcı", "musteri");
  const int64_t t = cari("Tedarikçi", "tedarikci");
  const int64_t x = cari("Küsurat");
  const int64_t y = cari("Sınırda");
  const int64_t z = cari("Alacaklı", "tedarikci");
  sql("INSERT INTO cari(firma_id, kod, unvan, aktif) VALUES(?, 'P1', 'Pasif', 0)", Json::array({fid}));
  const int64_t u = stok("Defter", 0, 0, 5);
  const int64_t q = stok("Silgi", 0, 0, 3);
  const int64_t n = stok("Kalem", 0, 0, 2);
  stok("Cetvel", 0, 0, 0);
  sql("INSERT INTO stok(firma_id, kod, ad, aktif) VALUES(?, 'P2', 'Pasif', 0)", Json::array({fid}));

  // Sales of today whose sum is not exact in binary: 0.1 + 0.2 - 0.05.
  belge("fatura", "satis", g, a, {satir(q, 1, 0.1, 0)});
  belge("fatura", "satis", g, a, {satir(u, 2, 0.1, 0)});
  belge("fatura", "satis_iade", g, a, {satir(u, 1, 0.05, 0)});
  belge("fatura", "alis", g, t, {satir(nullptr, 1, 10, 0)});
  belge("fatura", "satis", gecen_yil, a, {satir(q, 1, 1000, 0)});
  // None of these count anywhere but in the latest documents.
  belge("fatura", "satis", g, a, {satir(q, 1, 1000, 0)}, "", {{"proforma", 1}});
  const int64_t iptal = belge("fatura", "satis", g, a, {satir(q, 1, 1000, 0)});
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({iptal}));
  belge("irsaliye", "satis", g, a, {satir(nullptr, 1, 1000, 0)});
  const int64_t son = belge("teklif", "satis", g, a, {satir(q, 1, 1000, 0)});

  const int64_t k1 = hesap("kasa", "Merkez Kasa");
  const int64_t k2 = hesap("kasa", "Eski Kasa");
  sql("UPDATE kasa SET aktif=0 WHERE id=?", Json::array({k2}));
  const int64_t b1 = hesap("banka", "Ziraat");
  const int64_t f_tah = finans(gun(-2), "tahsilat", a, "kasa", k1, 300, "Nakit");
  const int64_t f_vir = finans(gun(-1), "virman", nullptr, "kasa", k1, 100, nullptr, "banka", b1);
  const int64_t f_gel = finans(g, "gelir", nullptr, "banka", b1, 50);
  const int64_t f_acl = finans(gun(-5), "acilis", nullptr, "kasa", k2, 40);
  finans(g, "borc_dekont", x, nullptr, nullptr, 0.0042);
  finans(g, "borc_dekont", y, nullptr, nullptr, 0.004);
  finans(g, "alacak_dekont", z, nullptr, nullptr, 500);
  const int64_t c15 = cek_al(a, gun(-1), 200, gun(15));
  cek_al(a, gun(-1), 70, gun(16));
  const int64_t gecmis = cek_al(z, gun(-1), 30, gun(-3), "verilen");
  const int64_t tahsil = cek_al(a, gun(-1), 1, gun(1));
  sql("UPDATE cek SET durum='tahsil' WHERE id=?", Json::array({tahsil}));
  stok_hareket(u, g, "giris", 4);  // Defter: 4 - 2 sold + 1 returned = 3
  stok_hareket(q, g, "giris", 10);
  stok_hareket(n, g, "cikis", 1);

  Json o = rapor_al("ozet");
  EXPECT_EQ(o["bugun_satis"], 0.25);
  EXPECT_EQ(o["ay_satis"], 0.25);
  EXPECT_EQ(o["ay_alis"], 10.0);
  EXPECT_EQ(o["yil_satis"], 0.25);
  EXPECT_EQ(o["kasa"], 240.0);   // 300 - 100 + 40 of the inactive cash box
  EXPECT_EQ(o["banka"], 150.0);  // 100 transferred in + 50 income
  EXPECT_EQ(o["cek_alinan"], 270.0);
  EXPECT_EQ(o["cek_verilen"], 30.0);
  EXPECT_EQ(o["cari_sayi"], 5);
  EXPECT_EQ(o["stok_sayi"], 4);
  // a: 0.25 + 1000 - 300 - 271 = 429.25 owed; x: 0.0042; y: 0.004 counts nowhere;
  // t: 10 and z: 500 - 30 = 470 owed by the company.
  EXPECT_EQ(o["alacak"], 429.25);
  EXPECT_EQ(o["borc"], 480.0);

  const Json& ay = o["aylik"].back();
  EXPECT_EQ(ay["ay"], g.substr(0, 7));
  EXPECT_EQ(ay["satis"], 0.25);
  EXPECT_EQ(ay["alis"], 10.0);

  ASSERT_EQ(o["son_belgeler"].size(), 8u);
  EXPECT_EQ(o["son_belgeler"][0]["id"], son);
  EXPECT_EQ(adlar(o["son_belgeler"][0]), (V{"id", "tur", "yon", "no", "tarih", "genel_toplam", "durum", "cari_unvan",
                                            "etiket"}));
  EXPECT_EQ(o["son_belgeler"][0]["etiket"], "Satış Teklifi");
  EXPECT_EQ(o["son_belgeler"][0]["cari_unvan"], "Alıcı");
  EXPECT_EQ(sutun(o["son_belgeler"], "durum")[2], "iptal");

  // Largest shortfall first; a card without a minimum is never critical.
  EXPECT_EQ(sutun(o["kritik"], "ad"), (V{"Kalem", "Defter"}));
  EXPECT_EQ(sutun(o["kritik"], "miktar"), (V{"-1.0", "3.0"}));
  EXPECT_TRUE(o["kritik"][0].contains("grup_ad"));

  EXPECT_EQ(sutun(o["yaklasan_cek"], "id"), (V{std::to_string(gecmis), std::to_string(c15)}));
  EXPECT_EQ(adlar(o["yaklasan_cek"][0]), (V{"id", "tur", "yon", "no", "vade", "tutar", "cari_unvan"}));
  EXPECT_EQ(o["yaklasan_cek"][0]["cari_unvan"], "Alacaklı");

  // This year's sales invoices only, returns not subtracted.
  EXPECT_EQ(sutun(o["en_cok_satan"], "ad"), (V{"Defter", "Silgi"}));
  EXPECT_EQ(sutun(o["en_cok_satan"], "tutar"), (V{"0.2", "0.1"}));
  EXPECT_EQ(sutun(o["en_cok_satan"], "miktar"), (V{"2.0", "1.0"}));

  ASSERT_EQ(o["borclu_cariler"].size(), 1u);
  const Json& bc = o["borclu_cariler"][0];
  EXPECT_EQ(adlar(bc), (V{"id", "kod", "unvan", "tel", "bakiye", "son_islem", "son_tahsilat"}));
  EXPECT_EQ(bc["id"], a);
  EXPECT_EQ(bc["bakiye"], 429.25);
  EXPECT_EQ(bc["son_islem"], g);
  EXPECT_EQ(bc["son_tahsilat"], gun(-1));

  const Json& h = o["son_hareketler"];
  ASSERT_EQ(h.size(), 5u);
  EXPECT_EQ(adlar(h[0]), (V{"finans_id", "tarih", "tur", "islem", "hesap_tur", "giris", "cikis", "aciklama",
                            "cari_unvan", "hesap_ad"}));
  EXPECT_EQ(sutun(h, "finans_id"), (V{std::to_string(f_gel), std::to_string(f_vir), std::to_string(f_vir),
                                      std::to_string(f_tah), std::to_string(f_acl)}));
  EXPECT_EQ((std::set<std::string>{h[1]["hesap_ad"], h[2]["hesap_ad"]}), (std::set<std::string>{"Merkez Kasa", "Ziraat"}));
  EXPECT_EQ((std::set<std::string>{h[1]["islem"], h[2]["islem"]}), (std::set<std::string>{"Virman", "Virman (Giriş)"}));
  EXPECT_EQ(h[3]["cari_unvan"], "Alıcı");
  EXPECT_EQ(h[4]["hesap_ad"], "Eski Kasa");
}

TEST_F(Ozet, AyYilVeOncekiAylar) {
  const std::string g = bugun();
  const int64_t a = cari("Alıcı");
  const V aylar = _aylar();
  // The first day of the oldest month is in the series, the day before not.
  const int64_t ilk = belge("fatura", "satis", aylar.front() + "-01", a, {satir(nullptr, 1, 7, 0)});
  int y = std::stoi(aylar.front().substr(0, 4)), m = std::stoi(aylar.front().substr(5, 2));
  if (--m == 0) m = 12, --y;
  char once[40];
  std::snprintf(once, sizeof once, "%04d-%02d-28", y, m);
  belge("fatura", "satis", once, a, {satir(nullptr, 1, 9, 0)});
  Json o = rapor_al("ozet");
  EXPECT_EQ(o["aylik"][0]["satis"], 7.0);
  EXPECT_NE(ilk, 0);
  double toplam = 0;
  for (const Json& x : o["aylik"]) toplam += x["satis"].get<double>();
  EXPECT_EQ(toplam, 7.0);
  // This year's figure holds what falls in this calendar year.
  const double yil = (aylar.front().substr(0, 4) == g.substr(0, 4) ? 7.0 : 0.0) +
                     (std::string(once).substr(0, 4) == g.substr(0, 4) ? 9.0 : 0.0);
  EXPECT_EQ(o["yil_satis"].get<double>(), yil);
}

}  // namespace
