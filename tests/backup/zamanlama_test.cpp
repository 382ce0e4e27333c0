// The automatic-backup check at start-up and the timer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "ortak/gecici.h"
#include "yedek_ortak.h"

namespace {

class ZamanlamaTest : public ::testing::Test {
 protected:
  ZamanlamaTest() : db_yeri(g.db()) {}
  void kullanici_ekle() {
    sql(g.db(),
        "INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol) VALUES('Y', 'y', 'x', 'y', 'yonetici')");
  }
  void siklik(const std::string& s) { sql(g.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_siklik', ?)", s); }
  // otomatik_yedek with its standard output.
  std::string kontrol(bool acilis) {
    testing::internal::CaptureStdout();
    otomatik_yedek(acilis);
    return testing::internal::GetCapturedStdout();
  }
  fs::path klasor() const { return fs::path(yedek_klasoru()); }

  GeciciVeritabani g;
  DbYerine db_yeri;
};

}  // namespace

TEST_F(ZamanlamaTest, DosyaYokVeyaBosKullaniciYokYedekYok) {
  // No user yet: not even "acilis" at start-up backs up.
  siklik("acilis");
  EXPECT_EQ(kontrol(true), "");
  EXPECT_EQ(kontrol(false), "");
  EXPECT_FALSE(fs::exists(klasor()));

  // An empty file and a missing one: no backup, no message.
  kullanici_ekle();
  Veritabani bos_db(g.klasor().dosya("bos/halvoren.db"));
  DB = &bos_db;
  for (const char* ek : {"", "-wal", "-shm"}) fs::remove(bos_db.yol + ek);
  EXPECT_EQ(kontrol(true), "");
  std::ofstream(bos_db.yol).close();
  EXPECT_EQ(kontrol(true), "");
  EXPECT_FALSE(fs::exists(fs::path(bos_db.yol).parent_path() / "yedek"));
  EXPECT_EQ(fs::file_size(bos_db.yol), 0u);
  DB = &g.db();
}

TEST_F(ZamanlamaTest, GunlukBirKezAcilisHerBaslangicta) {
  kullanici_ekle();
  EXPECT_EQ(kontrol(true), "");  // the first user and no backup yet: due
  ASSERT_EQ(otomatikler(klasor()).size(), 1u);
  EXPECT_FALSE(yedek_gerekli());
  sonraki_saniye();
  EXPECT_EQ(kontrol(true), "");  // "gunluk": today's exists
  EXPECT_EQ(kontrol(false), "");
  EXPECT_EQ(otomatikler(klasor()).size(), 1u);

  siklik("acilis");
  EXPECT_EQ(kontrol(false), "");  // the timer still keeps to one a day
  EXPECT_EQ(otomatikler(klasor()).size(), 1u);
  sonraki_saniye();
  EXPECT_EQ(kontrol(true), "");  // every start backs up; the older one stays as "Ek"
  EXPECT_EQ(otomatikler(klasor()).size(), 2u);

  siklik("gunluk");
  sonraki_saniye();
  EXPECT_EQ(kontrol(true), "");
  EXPECT_EQ(otomatikler(klasor()).size(), 2u);  // not due: no third one
}

TEST_F(ZamanlamaTest, HataYazilirAtilmaz) {
  kullanici_ekle();
  dosya_yaz(klasor(), "klasörün yerinde bir dosya");
  std::string cikti;
  EXPECT_NO_THROW(cikti = kontrol(true));
  EXPECT_EQ(cikti.rfind("Otomatik yedek alınamadı: ", 0), 0u) << cikti;
  EXPECT_EQ(cikti.back(), '\n');
}

TEST(YedekZamanlayici, AralikladiCalisirVeHemenDurur) {
  std::mutex m;
  std::condition_variable cv;
  int sayac = 0;
  {
    YedekZamanlayici z(std::chrono::milliseconds(5), [&] {
      std::lock_guard<std::mutex> k(m);
      ++sayac;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> k(m);
    EXPECT_TRUE(cv.wait_for(k, std::chrono::seconds(10), [&] { return sayac >= 3; }));
  }
  // A half-hour interval: stopping does not wait for it.
  std::atomic<int> uzun{0};
  const auto bas = std::chrono::steady_clock::now();
  {
    YedekZamanlayici z(std::chrono::minutes(30), [&] { ++uzun; });
    z.durdur();
    z.durdur();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::seconds(5));
  EXPECT_EQ(uzun.load(), 0);
}

TEST_F(ZamanlamaTest, ZamanlayiciOtomatikYedegiAlir) {
  kullanici_ekle();
  YedekZamanlayici z(std::chrono::milliseconds(20));
  for (int i = 0; i < 500 && otomatikler(klasor()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  z.durdur();
  EXPECT_EQ(otomatikler(klasor()).size(), 1u);
  EXPECT_FALSE(yedek_gerekli());
}
