// A document whose amounts pass the largest floating value: each number is
// finite, their product is not. It was answered 500 (an unexpected error
// from the rounding) and is now refused as bad input, with nothing stored.
#include <gtest/gtest.h>

#include "ortak/sunucu.h"
#include "storage/yardimci.h"

TEST(BelgeTasma, SonsuzTutarReddedilir) {
  TestSunucu s;
  const std::string tok = s.oturum_hazirla();
  const int64_t cari = s.post("/api/k/cari", {{"unvan", "Ada"}}, tok).json()["id"].get<int64_t>();
  const Json satirlar[] = {
      Json::array({{{"aciklama", "a"}, {"miktar", 1e308}, {"fiyat", 10}}}),
      Json::array({{{"aciklama", "a"}, {"miktar", 1}, {"fiyat", 1.5e308}},
                   {{"aciklama", "b"}, {"miktar", 1}, {"fiyat", 1.5e308}}}),
  };
  for (const Json& sat : satirlar) {
    Cevap c = s.post("/api/belge", {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", cari}, {"satirlar", sat}}, tok);
    EXPECT_EQ(c.durum, 400) << c.govde;
    EXPECT_EQ(c.json().value("hata", ""), "Belge tutarı hesaplanamayacak kadar büyük");
  }
  Baglanti con = s.baglan();
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge"), 0);
}
