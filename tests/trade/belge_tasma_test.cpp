// A document whose amounts pass the largest floating value was answered 500
// (an unexpected error from the rounding); a price or quantity past its
// bound, and lines whose sum passes the bound of money, are refused as bad
// input, with nothing stored.
#include <gtest/gtest.h>

#include "ortak/sunucu.h"
#include "storage/yardimci.h"

TEST(BelgeTasma, SonsuzTutarReddedilir) {
  TestSunucu s;
  const std::string tok = s.oturum_hazirla();
  const int64_t cari = s.post("/api/k/cari", {{"unvan", "Ada"}}, tok).json()["id"].get<int64_t>();
  const std::pair<Json, std::string> satirlar[] = {
      {Json::array({{{"aciklama", "a"}, {"miktar", 1e308}, {"fiyat", 10}}}),
       "1. satırda miktar çok büyük (en fazla 1.000.000.000)"},
      {Json::array({{{"aciklama", "a"}, {"miktar", 1}, {"fiyat", 1.5e308}},
                    {{"aciklama", "b"}, {"miktar", 1}, {"fiyat", 1.5e308}}}),
       "1. satırda fiyat çok büyük (en fazla 1.000.000.000.000)"},
      {Json::array({{{"aciklama", "a"}, {"miktar", 1}, {"fiyat", 6e11}, {"kdv_oran", 0}},
                    {{"aciklama", "b"}, {"miktar", 1}, {"fiyat", 6e11}, {"kdv_oran", 0}}}),
       "Belge tutarı çok büyük (en fazla 1.000.000.000.000)"},
  };
  for (const auto& [sat, mesaj] : satirlar) {
    Cevap c = s.post("/api/belge", {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", cari}, {"satirlar", sat}}, tok);
    EXPECT_EQ(c.durum, 400) << c.govde;
    EXPECT_EQ(c.json().value("hata", ""), mesaj);
  }
  Baglanti con = s.baglan();
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge"), 0);
}
