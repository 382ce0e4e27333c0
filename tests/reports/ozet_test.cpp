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

// The cash and bank totals, each case in a company of its own: the ins
// less the outs of every row on an account of the kind, with the incoming
// side of transfers; the whole number 0 for a kind without any such row,
// a real number as soon as there is one (even of nothing).
TEST_F(Ozet, KasaVeBankaToplamlari) {
  // Rows of the fixture's company never show in another's.
  finans(gun(-1), "tahsilat", cari("Başka Şirketin"), "kasa", hesap("kasa", "Başka Kasa"), 1000, "Nakit");
  enum Hesap { YOK, K, K2, B };
  struct Satir {
    std::string tur;
    Json hesap_tur;
    Hesap hesap;
    double tutar;
    Json hedef_tur = nullptr;
    Hesap hedef = YOK;
  };
  struct {
    std::string ad;
    std::vector<Satir> satirlar;
    std::string kasa, banka;  // as the answer writes them
  } durumlar[] = {
      {"hareket yok", {}, "0", "0"},
      {"hesapsız satırlar",
       {{"borc_dekont", nullptr, YOK, 50},
        {"tahsilat", "cek", YOK, 70},
        {"tahsilat", "kasa", YOK, 10},
        {"virman", nullptr, YOK, 5, "kasa", YOK}},
       "0", "0"},
      {"yalnız gelen virman", {{"virman", nullptr, YOK, 60, "kasa", K}}, "60.0", "0"},
      {"bankadan kasaya virman", {{"virman", "banka", B, 100, "kasa", K}}, "100.0", "-100.0"},
      {"sıfır tutarlı tahsilat", {{"tahsilat", "kasa", K, 0}}, "0.0", "0"},
      {"ne giren ne çıkan tür", {{"borc_dekont", "banka", B, 30}}, "0", "0.0"},
      {"her tür",
       {{"tahsilat", "kasa", K, 300.1},
        {"odeme", "kasa", K, 0.1},
        {"gelir", "kasa", K, 0.2},
        {"gider", "kasa", K, 0.1},
        {"acilis", "kasa", K, 40},
        {"cek_tahsil", "kasa", K, 5},
        {"cek_odeme", "kasa", K, 2},
        {"virman", "kasa", K, 100, "banka", B},
        {"acilis", "kasa", K2, 1.05},
        {"gelir", "banka", B, 50}},
       // 300.1 - 0.1 + 0.2 - 0.1 + 40 + 5 - 2 - 100 + 1.05 as SQL's SUM adds
       // it (not rounded: 244.15000000000003); 100 + 50
       "", "150.0"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const TestOturum y = s.oturum_olustur("yonetici");
    const int64_t f = *y.firma_id;
    const int64_t a = cari("Müşteri", "musteri", f);
    const int64_t id[] = {0, hesap("kasa", "Kasa", f), hesap("kasa", "Kasa 2", f), hesap("banka", "Banka", f)};
    auto kimlik = [&](Hesap h) { return h == YOK ? Json(nullptr) : Json(id[h]); };
    for (const Satir& r : d.satirlar)
      finans(gun(-1), r.tur, r.tur == "borc_dekont" || r.tur == "tahsilat" ? Json(a) : Json(nullptr), r.hesap_tur,
             kimlik(r.hesap), r.tutar, nullptr, r.hedef_tur, kimlik(r.hedef), nullptr, "", f);
    const Json o = rapor_al("ozet", "", y.token);
    if (d.kasa.empty())
      EXPECT_EQ(o["kasa"], tek_deger("SELECT SUM(giris)-SUM(cikis) FROM v_hesap_hareket WHERE firma_id=? AND "
                                       "hesap_tur='kasa'",
                                       Json::array({f})));
    else
      EXPECT_EQ(o["kasa"].dump(), d.kasa);
    EXPECT_EQ(o["banka"].dump(), d.banka);
  }
}

// The largest debtors: balances from invoices and money rows alike, ties
// by account, eight at most; the last movement is the latest real,
// uncancelled invoice or money row of the account, the last collection the
// latest collection or credit note of a positive amount.
TEST_F(Ozet, BorcluCarilerVeSonTarihleri) {
  const int64_t k = hesap("kasa", "Merkez Kasa");
  const int64_t baska = *s.oturum_olustur("yonetici").firma_id;
  auto fatura = [&](const std::string& yon, const std::string& tarih, int64_t c, double tutar,
                    const Json& ek = Json::object()) {
    return belge("fatura", yon, tarih, c, {satir(nullptr, 1, tutar, 0)}, "", ek);
  };

  const int64_t a = cari("Yalnız Dekont");
  finans(gun(-10), "borc_dekont", a, nullptr, nullptr, 500);
  finans(gun(-1), "tahsilat", a, nullptr, nullptr, 1000, nullptr, nullptr, nullptr, nullptr, "", baska);

  const int64_t b = cari("Eksi Tahsilat");
  fatura("satis", gun(-20), b, 1000);
  finans(gun(-15), "tahsilat", b, "kasa", k, 300, "Nakit");
  finans(gun(-5), "tahsilat", b, "kasa", k, 0, "Nakit");
  finans(gun(-3), "tahsilat", b, "kasa", k, -50, "Nakit");

  const int64_t c = cari("İptal ve Proforma");
  fatura("satis", gun(-30), c, 800);
  finans(gun(-25), "alacak_dekont", c, nullptr, nullptr, 100);
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({fatura("satis", gun(-1), c, 5000)}));
  fatura("satis", gun(-2), c, 5000, {{"proforma", 1}});
  belge("irsaliye", "satis", gun(-1), c, {satir(nullptr, 1, 5000, 0)});

  const int64_t d = cari("Gelirli");
  fatura("satis", gun(-40), d, 500);
  fatura("satis_iade", gun(-35), d, 100);
  finans(gun(-4), "gelir", d, "kasa", k, 20);

  const int64_t e = cari("Eşit Bir");
  finans(gun(-9), "borc_dekont", e, nullptr, nullptr, 100);
  finans(gun(-8), "borc_dekont", e, nullptr, nullptr, 200);
  const int64_t f = cari("Eşit İki");
  fatura("satis", gun(-7), f, 300);

  const int64_t g = cari("Alış İadeli", "tedarikci");
  fatura("alis", gun(-50), g, 100);
  fatura("alis_iade", gun(-45), g, 300);

  const int64_t h = cari("Sınırda Bir");
  finans(gun(-6), "borc_dekont", h, nullptr, nullptr, 100);
  const int64_t i = cari("Sınırda İki");
  finans(gun(-6), "borc_dekont", i, nullptr, nullptr, 100);
  const int64_t j = cari("Küçük");
  finans(gun(-6), "borc_dekont", j, nullptr, nullptr, 50);
  const int64_t alacakli = cari("Alacaklı", "tedarikci");
  finans(gun(-6), "alacak_dekont", alacakli, nullptr, nullptr, 70);
  const int64_t kusur = cari("Kuruşun Altı");
  finans(gun(-6), "odeme", kusur, "kasa", k, 0.004);

  const Json o = rapor_al("ozet");
  const auto metin = [](std::vector<int64_t> v) {
    V m;
    for (int64_t x : v) m.push_back(std::to_string(x));
    return m;
  };
  const Json& bc = o["borclu_cariler"];
  EXPECT_EQ(sutun(bc, "id"), metin({b, c, a, d, e, f, g, h}));
  EXPECT_EQ(sutun(bc, "bakiye"), (V{"750.0", "700.0", "500.0", "400.0", "300.0", "300.0", "200.0", "100.0"}));
  EXPECT_EQ(sutun(bc, "son_islem"), (V{gun(-3), gun(-25), gun(-10), gun(-4), gun(-8), gun(-7), gun(-45), gun(-6)}));
  EXPECT_EQ(sutun(bc, "son_tahsilat"), (V{gun(-15), gun(-25), "null", "null", "null", "null", "null", "null"}));
  // Every debtor counts in the receivables, the ninth and tenth too.
  EXPECT_EQ(o["alacak"], 3400.0);
  EXPECT_EQ(o["borc"], 70.0);
}

// The day's, month's and year's figures and this month's place in the
// series, each case in a company of its own: the whole number 0 where no
// invoice counts, a real number where one does, even when it adds nothing
// to sales (a purchase) or its sales cancel out (a return).
TEST_F(Ozet, DonemToplamlariVeTurleri) {
  struct Fatura {
    std::string tur, yon;
    int gun;
    double tutar;
  };
  struct {
    std::string ad;
    std::vector<Fatura> faturalar;
    V beklenen;  // bugun_satis, ay_satis, ay_alis, yil_satis, this month's satis and alis
  } durumlar[] = {
      {"fatura yok", {{"irsaliye", "satis", 0, 7}}, {"0", "0", "0", "0", "0", "0"}},
      {"yalnız alış", {{"fatura", "alis", 0, 10}}, {"0", "0", "10.0", "0", "0.0", "10.0"}},
      {"satış ve iadesi", {{"fatura", "satis", 0, 5}, {"fatura", "satis_iade", 0, 5}},
       {"0.0", "0.0", "0", "0.0", "0.0", "0.0"}},
      {"alış iadesi", {{"fatura", "alis", 0, 10}, {"fatura", "alis_iade", 0, 2.5}},
       {"0", "0", "7.5", "0", "0.0", "7.5"}},
      {"on iki aydan eski", {{"fatura", "satis", -400, 9}}, {"0", "0", "0", "0", "0", "0"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const TestOturum y = s.oturum_olustur("yonetici");
    const int64_t a = cari("Müşteri", "musteri", *y.firma_id);
    for (const Fatura& f : d.faturalar) belge(f.tur, f.yon, gun(f.gun), a, {satir(nullptr, 1, f.tutar, 0)}, y.token);
    const Json o = rapor_al("ozet", "", y.token);
    const Json& ay = o["aylik"].back();
    EXPECT_EQ((V{o["bugun_satis"].dump(), o["ay_satis"].dump(), o["ay_alis"].dump(), o["yil_satis"].dump(),
                 ay["satis"].dump(), ay["alis"].dump()}),
              d.beklenen);
    for (size_t i = 0; i + 1 < o["aylik"].size(); ++i) EXPECT_EQ(o["aylik"][i]["satis"].dump(), "0") << i;
  }
}

}  // namespace
