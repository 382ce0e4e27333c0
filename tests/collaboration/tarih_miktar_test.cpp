// The date step of repeating reminders and the quantity text of the panel.
#include <gtest/gtest.h>

#include "collaboration/isbirligi.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

// Each row is a start date, a step unit, a signed count and the date expected. A month or year
// step that lands on a day the target month lacks is cut to that month's last day.
TEST(TarihEkle, Tablo) {
  struct Durum {
    const char* t;
    const char* tekrar;
    int adet;
    const char* beklenen;
  };
  // Traced example with months counted from zero: 2024-01-15 less 13 months is 2024*12+0-13 =
  // 24275, which is year 2022 with remainder 11, so December 2022.
  const Durum durumlar[] = {
      {"2024-01-31", "ay", 1, "2024-02-29"},   // leap February
      {"2023-01-31", "ay", 1, "2023-02-28"},
      {"2025-01-31", "ay", 1, "2025-02-28"},
      {"2025-02-28", "ay", 1, "2025-03-28"},   // the day does not come back to 31
      {"2024-02-29", "yil", 1, "2025-02-28"},
      {"2024-02-29", "yil", 4, "2028-02-29"},
      {"2100-02-28", "yil", -4, "2096-02-28"},
      {"2024-12-15", "ay", 1, "2025-01-15"},   // year change
      {"2024-03-31", "ay", -1, "2024-02-29"},  // backwards, floor division
      {"2024-01-15", "ay", -13, "2022-12-15"},
      {"2024-03-10", "hafta", 1, "2024-03-17"},
      {"2024-12-28", "hafta", 1, "2025-01-04"},
      {"2024-02-26", "hafta", 1, "2024-03-04"},
      {"2024-05-31", "baska", 1, "2024-06-30"},  // any other value steps a month
      {"9999-11-30", "ay", 1, "9999-12-30"},
      {"9999-12-24", "hafta", 1, "9999-12-31"},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(tarih_ekle(d.t, d.tekrar, d.adet), d.beklenen) << d.t << " " << d.tekrar << " " << d.adet;
}

TEST(TarihEkle, YilDokuzBinDokuzYuzDoksanDokuzuAsamaz) {
  // The count is left to its default, and one step carries each date into year 10000.
  for (auto [t, tekrar] : {std::pair{"9999-12-15", "ay"}, {"9999-12-27", "hafta"}, {"9999-01-01", "yil"}}) {
    try {
      tarih_ekle(t, tekrar);
      ADD_FAILURE() << t << " " << tekrar;
    } catch (const Hata& h) {
      EXPECT_EQ(h.kod, 400);
      EXPECT_EQ(h.mesaj, "Tarih 9999 yılından ileriye taşınamaz");
    }
  }
  try {
    tarih_ekle("2024-02-30", "ay");
    ADD_FAILURE();
  } catch (const Hata& h) {
    EXPECT_EQ(h.mesaj, "Geçersiz tarih: 2024-02-30");
  }
}

TEST(GunEkle, SinirlarVeGecersizler) {
  EXPECT_EQ(gun_ekle("2024-02-28", 1), "2024-02-29");
  EXPECT_EQ(gun_ekle("2023-02-28", 1), "2023-03-01");
  EXPECT_EQ(gun_ekle("2024-12-31", 365), "2025-12-31");
  EXPECT_EQ(gun_ekle("0001-01-01", -1), std::nullopt);
  EXPECT_EQ(gun_ekle("9999-12-31", 1), std::nullopt);
  // The date is checked even when zero days are added, and a month without its leading zero is
  // refused too.
  EXPECT_EQ(gun_ekle("2024-13-01", 0), std::nullopt);
  EXPECT_EQ(gun_ekle("2024-1-01", 0), std::nullopt);
  EXPECT_EQ(gun_ekle("2024-01-01", INT64_MAX), std::nullopt);
}

// At most three decimals are kept and trailing zeros dropped. Rounding comes before grouping, so
// 999.9996 gives 1.000, and -0.0004 loses its sign. Null and empty text count as zero.
TEST(FmtMiktar, Tablo) {
  const std::pair<Json, const char*> durumlar[] = {
      {1234.5, "1.234,5"}, {1000000, "1.000.000"}, {2.25, "2,25"},    {12.3456, "12,346"},
      {0.0004, "0"},       {nullptr, "0"},         {-3.5, "-3,5"},    {100, "100"},
      {5.0, "5"},          {0, "0"},               {"", "0"},         {"1234.5", "1.234,5"},
      {-1234567.125, "-1.234.567,125"},            {999.9996, "1.000"}, {-0.0004, "0"},
      {123, "123"},        {1234, "1.234"},
  };
  for (const auto& [x, beklenen] : durumlar) EXPECT_EQ(fmt_miktar(x), beklenen) << x.dump();
}
