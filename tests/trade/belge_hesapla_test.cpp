// Document totals, as a table of cases worked out to the cent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trade/belgeler.h"

namespace {

// Discount and VAT are percentages. The expected amounts are per line, after discount and rounded
// to the cent.
struct Satir {
  double miktar, fiyat, iskonto, kdv;
  double tutar, kdv_tutar;  // expected
};

struct Durum {
  std::string ad;
  bool kdv_dahil;
  // Numerator and denominator of the part of the VAT that is withheld; 5 and 10 mean half of it. A
  // numerator of 0 means no withholding.
  int64_t pay, payda;
  std::vector<Satir> satirlar;
  // ara_toplam, iskonto_toplam, kdv_toplam, genel_toplam, tevkifat_tutar, odenecek
  double beklenen[6];
};

// Subtotal and discount are rounded once from exact sums, the grand total adds rounded lines. Two
// lines of 0.125 show it: the subtotal is 0.25, but each line rounds to 0.13 and the total is
// 0.26. With VAT included, 0.10 at 20% is 0.0833 net, so three lines give a subtotal of 0.25 but 3
// x (0.08 + 0.02) = 0.30 in total. The price 2.675 has to become 2.68 although its binary value
// lies slightly below the half.
const std::vector<Durum> DURUMLAR = {
    {"kdv_haric_iskontolu",
     false, 0, 10,
     {{3, 19.99, 10, 20, 53.97, 10.79}, {2.5, 7.35, 0, 10, 18.38, 1.84}},
     {78.35, 6.00, 12.63, 84.98, 0, 84.98}},
    {"kdv_dahil",
     true, 0, 10,
     {{1, 100, 0, 20, 83.33, 16.67}, {3, 9.99, 5, 10, 25.88, 2.59}},
     {110.58, 1.36, 19.26, 128.47, 0, 128.47}},
    {"tevkifat_5_10",
     false, 5, 10,
     {{10, 12.5, 0, 20, 125.00, 25.00}, {4, 33.3, 15, 20, 113.22, 22.64}},
     {258.20, 19.98, 47.64, 285.86, 23.82, 262.04}},
    {"en_kisa_ondalik_yuvarlanir", false, 0, 10, {{1, 2.675, 0, 0, 2.68, 0}}, {2.68, 0, 0, 2.68, 0, 2.68}},
    {"kdv_dahil_kucuk_tutarlar",
     true, 0, 10,
     {{1, 0.10, 0, 20, 0.08, 0.02}, {1, 0.10, 0, 20, 0.08, 0.02}, {1, 0.10, 0, 20, 0.08, 0.02}},
     {0.25, 0, 0.06, 0.30, 0, 0.30}},
    {"yarim_kurus_satir_basina",
     false, 0, 10,
     {{1, 0.125, 0, 0, 0.13, 0}, {1, 0.125, 0, 0, 0.13, 0}},
     {0.25, 0, 0, 0.26, 0, 0.26}},
    {"tevkifat_9_10_bir_kurus", false, 9, 10, {{1, 0.05, 0, 20, 0.05, 0.01}}, {0.05, 0, 0.01, 0.06, 0.01, 0.05}},
    {"pay_sifir_payda_onemsiz", false, 0, 3, {{2, 50, 0, 20, 100, 20}}, {100, 0, 20, 120, 0, 120}},
    {"bos_liste", false, 0, 10, {}, {0, 0, 0, 0, 0, 0}},
    {"yuzde_yuz_iskonto",
     false, 0, 10,
     {{2, 10, 100, 20, 0, 0}, {1, 5, 0, 20, 5, 1}},
     {25, 20, 1, 6, 0, 6}},
    {"yuzde_yuz_iskonto_kdv_dahil", true, 0, 10, {{1, 120, 100, 20, 0, 0}}, {100, 100, 0, 0, 0, 0}},
    {"kdv_sifir_dahil_fark_etmez", true, 0, 10, {{3, 19.99, 10, 0, 53.97, 0}}, {59.97, 6.00, 0, 53.97, 0, 53.97}},
    {"tevkifat_10_10", false, 10, 10, {{1, 100, 0, 20, 100, 20}}, {100, 0, 20, 120, 20, 100}},
};

// Short names in test output instead of the bytes of the case.
void PrintTo(const Durum& d, std::ostream* os) { *os << d.ad; }

// Builds the input lines with seven members each. The expected amounts are left out, so
// belge_hesapla has to add them itself.
Json satir_listesi(const std::vector<Satir>& ss) {
  Json sat = Json::array();
  for (const auto& s : ss)
    sat.push_back({{"stok_id", nullptr}, {"aciklama", "x"}, {"miktar", s.miktar}, {"birim", "Adet"},
                   {"fiyat", s.fiyat}, {"iskonto_oran", s.iskonto}, {"kdv_oran", s.kdv}});
  return sat;
}

class BelgeHesapla : public ::testing::TestWithParam<Durum> {};

TEST_P(BelgeHesapla, KurusunaKadar) {
  const Durum& d = GetParam();
  Json sat = satir_listesi(d.satirlar);
  // Works in two ways at once: the totals are returned, while the line amounts are written into
  // sat.
  Json t = belge_hesapla(sat, d.kdv_dahil, d.pay, d.payda);

  // Must keep the same order as the beklenen values, which are matched by position.
  const char* adlar[6] = {"ara_toplam", "iskonto_toplam", "kdv_toplam", "genel_toplam", "tevkifat_tutar", "odenecek"};
  ASSERT_EQ(t.size(), 6u);
  size_t i = 0;
  for (auto it = t.begin(); it != t.end(); ++it, ++i) {
    EXPECT_EQ(it.key(), adlar[i]);  // members in this order
    // The tolerance is a few units in the last place, so a total that was not rounded to the cent
    // fails. Withholding in tevkifat_5_10: half of 47.64 is 23.82, and 285.86 - 23.82 = 262.04.
    EXPECT_DOUBLE_EQ(it.value().get<double>(), d.beklenen[i]) << adlar[i];
  }
  ASSERT_EQ(sat.size(), d.satirlar.size());
  for (size_t k = 0; k < sat.size(); ++k) {
    EXPECT_DOUBLE_EQ(sat[k]["tutar"].get<double>(), d.satirlar[k].tutar) << "satır " << k + 1;
    EXPECT_DOUBLE_EQ(sat[k]["kdv_tutar"].get<double>(), d.satirlar[k].kdv_tutar) << "satır " << k + 1;
    // inputs stay as they were
    EXPECT_DOUBLE_EQ(sat[k]["fiyat"].get<double>(), d.satirlar[k].fiyat);
  }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores; gtest rejects others.
INSTANTIATE_TEST_SUITE_P(Ornekler, BelgeHesapla, ::testing::ValuesIn(DURUMLAR),
                         [](const auto& info) { return info.param.ad; });

TEST(BelgeHesaplaEk, VarOlanTutarlarDegisir) {
  // The last two zeros are the expected amounts, which satir_listesi does not read.
  Json sat = satir_listesi({{3, 19.99, 10, 20, 0, 0}});
  sat[0]["tutar"] = 999.0;
  sat[0]["kdv_tutar"] = 111.0;
  belge_hesapla(sat, false, 0, 10);
  EXPECT_DOUBLE_EQ(sat[0]["tutar"].get<double>(), 53.97);
  EXPECT_DOUBLE_EQ(sat[0]["kdv_tutar"].get<double>(), 10.79);
  // Seven input members plus the two amounts.
  EXPECT_EQ(sat[0].size(), 9u);  // replaced, not added twice
}

TEST(BelgeHesaplaEk, EksikGirdiHataVerir) {
  // Members such as iskonto_oran are absent. They are not replaced by a default; which exception
  // type reports this is left open.
  Json sat = Json::array({{{"miktar", 1}, {"fiyat", 2}, {"kdv_oran", 20}}});
  EXPECT_ANY_THROW(belge_hesapla(sat, false, 0, 10));
}

TEST(BelgeHesaplaEk, AraToplamEksiIskontoSatirToplamindanFarkliOlabilir) {
  // The worked VAT-inclusive example: 110.58 - 1.36 = 109.22, lines add up to 109.21.
  Json sat = satir_listesi({{1, 100, 0, 20, 0, 0}, {3, 9.99, 5, 10, 0, 0}});
  Json t = belge_hesapla(sat, true, 0, 10);
  // The exact net sum is 83.333 + 25.883 = 109.216, close to 109.22, while the rounded lines give
  // 83.33 + 25.88 = 109.21. The cent between them is expected and must not be evened out.
  EXPECT_NEAR(t["ara_toplam"].get<double>() - t["iskonto_toplam"].get<double>(), 109.22, 1e-9);
  EXPECT_NEAR(sat[0]["tutar"].get<double>() + sat[1]["tutar"].get<double>(), 109.21, 1e-9);
}

}  // namespace
