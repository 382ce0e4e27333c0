// The retention rule, the ISO week and the due rule, over tables of names.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backup/yedek.h"

using namespace std::chrono;

namespace {

// Every field is zero-padded to a fixed width, so sorting these names as text also sorts them by
// time. Values go in unchecked.
std::string ad(int y, int a, int g, int s = 12, int d = 0, int sn = 0) {
  char b[64];
  std::snprintf(b, sizeof b, "otomatik_%04d%02d%02d_%02d%02d%02d.db", y, a, g, s, d, sn);
  return b;
}

// Daily backups at 12:00 from `ilk` for `n` days.
std::vector<std::string> gunluk_seri(year_month_day ilk, int n) {
  std::vector<std::string> o;
  for (int i = 0; i < n; ++i) {
    // Adding days to sys_days crosses month and year ends correctly: 31 January plus one day gives
    // 1 February.
    year_month_day g{sys_days{ilk} + days{i}};
    o.push_back(ad(int(g.year()), int(unsigned(g.month())), int(unsigned(g.day()))));
  }
  return o;
}

// Takes calendar numbers and shifts them to the tm convention, where years count from 1900 and
// months from 0. Seconds and weekday are not set here.
Zaman zaman(int y, int a, int g, int s, int d) {
  Zaman z;
  z.tm.tm_year = y - 1900;
  z.tm.tm_mon = a - 1;
  z.tm.tm_mday = g;
  z.tm.tm_hour = s;
  z.tm.tm_min = d;
  return z;
}

// One row of the rule table. `beklenen` maps each kept name to its label; a name in `adlar` but
// absent from the map is expected to be dropped.
struct SiniflandirDurumu {
  const char* ad;
  std::vector<std::string> adlar;
  std::string siklik;
  std::map<std::string, std::string> beklenen;
};

}  // namespace

TEST(YedekSiniflandir, KuralTablosu) {
  // Forty days from 1 January 2025 end on Sunday 9 February. The seven newest days are 3-9
  // February, which use up that ISO week, so three older weeks remain, each represented by its
  // Sunday. February already has its monthly backup, and January's newest is the 31st.
  std::map<std::string, std::string> kirk_gun;
  for (int g = 3; g <= 9; ++g) kirk_gun[ad(2025, 2, g)] = "Günlük";
  kirk_gun[ad(2025, 2, 2)] = "Haftalık";
  kirk_gun[ad(2025, 1, 26)] = "Haftalık";
  kirk_gun[ad(2025, 1, 19)] = "Haftalık";
  kirk_gun[ad(2025, 1, 31)] = "Aylık";

  // Fifteen months with one backup each: the 7 newest by day, then the
  // older ones of the 12 newest months.
  std::vector<std::string> aylar;
  std::map<std::string, std::string> aylar_beklenen;
  for (int i = 0; i < 15; ++i) {
    const int y = 2024 + (i / 12), a = i % 12 + 1;
    aylar.push_back(ad(y, a, 10));
  }
  // Index 14 is March 2025 and index 3 is April 2024. Indexes 8 to 14 are daily, 3 to 7 monthly,
  // and 0 to 2 fall out. The four newest weeks are already among the daily ones, so no weekly
  // label appears.
  for (int i = 14; i >= 3; --i) aylar_beklenen[aylar[size_t(i)]] = i >= 8 ? "Günlük" : "Aylık";

  std::vector<std::string> on_iki;
  std::map<std::string, std::string> on_iki_beklenen;
  // Hourly backups from 08:00 to 19:00 on one day. The newest takes the daily place, the other
  // nine of the ten newest are extras, and 08:00 and 09:00 are dropped.
  for (int s = 0; s < 12; ++s) on_iki.push_back(ad(2025, 5, 5, 8 + s));
  on_iki_beklenen[ad(2025, 5, 5, 19)] = "Günlük";
  for (int s = 10; s <= 18; ++s) on_iki_beklenen[ad(2025, 5, 5, s)] = "Ek";

  // Each name misses the pattern or holds an impossible date or time, such as month 13, 30
  // February, hour 24 or year 0, so none may appear in the result.
  const std::vector<std::string> garip = {
      "Otomatik_20250105_120000.db",  "otomatik_20250105_120000.DB", "otomatik_20250105_1200.db",
      "otomatik_20250105_120000.db.tmp", "otomatik_20251305_120000.db", "otomatik_20250230_120000.db",
      "otomatik_20250105_240000.db",  "otomatik_20250105_126000.db", "otomatik_00000105_120000.db",
      "geri_yukleme_oncesi_20250105_120000.db", "halvoren.db"};
  std::vector<std::string> garip_ve_bir = garip;
  garip_ve_bir.push_back(ad(2025, 1, 4));

  const SiniflandirDurumu durumlar[] = {
      {"kırk günlük seri", gunluk_seri(year{2025} / 1 / 1, 40), "gunluk", kirk_gun},
      {"aynı gün iki yedek, günlük", {ad(2025, 3, 1, 10), ad(2025, 3, 1, 15)}, "gunluk",
       {{ad(2025, 3, 1, 15), "Günlük"}}},
      {"aynı gün iki yedek, açılış", {ad(2025, 3, 1, 10), ad(2025, 3, 1, 15)}, "acilis",
       {{ad(2025, 3, 1, 15), "Günlük"}, {ad(2025, 3, 1, 10), "Ek"}}},
      {"boş sıklık günlük gibi", {ad(2025, 3, 1, 10), ad(2025, 3, 1, 15)}, "",
       {{ad(2025, 3, 1, 15), "Günlük"}}},
      {"yedeksiz aylar sayılmaz", {ad(2023, 1, 3), ad(2025, 3, 5)}, "gunluk",
       {{ad(2023, 1, 3), "Günlük"}, {ad(2025, 3, 5), "Günlük"}}},
      {"on beş ay", aylar, "gunluk", aylar_beklenen},
      {"açılışta on yeni", on_iki, "acilis", on_iki_beklenen},
      {"otomatik olmayan adlar", garip, "gunluk", {}},
      {"garip adlar yanında bir yedek", garip_ve_bir, "acilis", {{ad(2025, 1, 4), "Günlük"}}},
  };
  for (const auto& d : durumlar) {
    // Comparing whole maps catches a wrongly kept name as well as a missing one or a wrong label.
    EXPECT_EQ(yedek_siniflandir(d.adlar, d.siklik), d.beklenen) << d.ad;
  }
}

TEST(YedekSiniflandir, EnFazlaYirmiBirOtuz) {
  // Two backups a day for two years: the rules never keep more than
  // 12 + 4 + 7 names, and "acilis" adds at most ten.
  std::vector<std::string> adlar;
  for (const auto& a : gunluk_seri(year{2023} / 1 / 1, 730)) {
    adlar.push_back(a);
    // The first 18 characters are the prefix, the date and the second underscore, so only the time
    // is replaced.
    adlar.push_back(a.substr(0, 18) + "180000.db");
  }
  const auto g = yedek_siniflandir(adlar, "gunluk");
  const auto a = yedek_siniflandir(adlar, "acilis");
  // The last day is Monday 30 December 2024: 7 days (24-30 Dec), two more
  // weeks (22 and 15 Dec; 29 and 30 Dec are among the days) and eleven
  // more months (the last days of January to November).
  EXPECT_EQ(g.size(), 20u);
  // The ten newest are both backups of 26-30 Dec: five 12:00 ones added.
  EXPECT_EQ(a.size(), 25u);
  // Names kept under both settings are skipped; what "acilis" adds beyond the daily rules must
  // carry the extra label.
  for (const auto& [ad_, etiket] : a)
    if (!g.count(ad_)) {
      EXPECT_EQ(etiket, "Ek") << ad_;
    }
}

TEST(YedekTarihi, GecerliVeImkansiz) {
  auto t = _yedek_tarihi("otomatik_20240229_235959.db");
  // Stops the test here on an empty result, since the lines below dereference it.
  ASSERT_TRUE(t);
  EXPECT_EQ(t->gun, year{2024} / 2 / 29);
  EXPECT_EQ(t->saat, 23);
  EXPECT_EQ(t->saniye, 59);
  // 2023 has no 29 February; the others have day 32, month 0, minute 60, second 60 and a leading
  // space, which shows that the name must match from its first character.
  for (const char* a : {"otomatik_20230229_120000.db", "otomatik_20241232_120000.db", "otomatik_20240000_120000.db",
                        "otomatik_20240101_236000.db", "otomatik_20240101_120060.db", " otomatik_20240101_120000.db"})
    EXPECT_FALSE(_yedek_tarihi(a)) << a;
}

TEST(IsoHafta, YilSinirlari) {
  struct D {
    year_month_day gun;
    int yil;
    unsigned hafta;
  };
  // An ISO week belongs to the year of its Thursday. Monday 30 December 2024 has its Thursday on 2
  // January 2025, hence week 1 of 2025; Sunday 3 January 2021 still belongs to week 53 of 2020.
  // The February pair shows the number changing between Sunday and Monday.
  const D d[] = {{year{2024} / 12 / 30, 2025, 1}, {year{2025} / 1 / 2, 2025, 1},  {year{2021} / 1 / 3, 2020, 53},
                 {year{2026} / 12 / 31, 2026, 53}, {year{2027} / 1 / 1, 2026, 53}, {year{2025} / 2 / 2, 2025, 5},
                 {year{2025} / 2 / 3, 2025, 6}};
  for (const auto& x : d) {
    EXPECT_EQ(iso_hafta(x.gun), std::make_pair(x.yil, x.hafta)) << int(x.gun.year()) << "-"
                                                                << unsigned(x.gun.month()) << "-"
                                                                << unsigned(x.gun.day());
  }
}

TEST(YedekGerekli, SiklikKurali) {
  struct D {
    const char* ad;
    std::string siklik;
    std::vector<std::string> adlar;
    Zaman an;
    bool gerekli;
  };
  // The daily rule compares calendar dates, not elapsed hours: 23:50 to 00:10 is twenty minutes,
  // yet a backup is due. The weekly rule compares ISO weeks: 5 and 6 January 2025 lie in weeks 1
  // and 2, while 30 December and 3 January share week 1 across the year end.
  const D durumlar[] = {
      {"hiç yedek yok", "gunluk", {}, zaman(2025, 1, 6, 10, 0), true},
      {"yalnız başka türden kopyalar", "gunluk",
       {"geri_yukleme_oncesi_20250106_090000.db", "guncelleme_oncesi_1.0_20250106_090000.db"},
       zaman(2025, 1, 6, 10, 0), true},
      {"dün 23:50, bugün 00:10", "gunluk", {ad(2025, 1, 5, 23, 50)}, zaman(2025, 1, 6, 0, 10), true},
      {"bugün 00:05", "gunluk", {ad(2025, 1, 5, 23, 50), ad(2025, 1, 6, 0, 5)}, zaman(2025, 1, 6, 0, 10), false},
      {"yarın tarihli", "gunluk", {ad(2025, 1, 7, 9, 0)}, zaman(2025, 1, 6, 10, 0), true},
      {"açılış sıklığı günlük kural", "acilis", {ad(2025, 1, 6, 9, 0)}, zaman(2025, 1, 6, 10, 0), false},
      {"boş sıklık günlük kural", "", {ad(2025, 1, 5, 9, 0)}, zaman(2025, 1, 6, 10, 0), true},
      {"bilinmeyen sıklık günlük kural", "aylik", {ad(2025, 1, 6, 9, 0)}, zaman(2025, 1, 6, 10, 0), false},
      {"haftalık: pazar, sonra pazartesi", "haftalik", {ad(2025, 1, 5, 9, 0)}, zaman(2025, 1, 6, 10, 0), true},
      {"haftalık: 30 aralık ve 3 ocak", "haftalik", {ad(2024, 12, 30, 9, 0)}, zaman(2025, 1, 3, 10, 0), false},
      {"imkansız tarihli ad sayılmaz", "gunluk", {"otomatik_20250106_246000.db"}, zaman(2025, 1, 6, 10, 0), true},
  };
  for (const auto& d : durumlar) EXPECT_EQ(yedek_gerekli_mi(d.siklik, d.adlar, d.an), d.gerekli) << d.ad;
}
