// The start-up backup of the real program: taken before the server listens,
// not repeated the same day, a failure printed while the program serves;
// the backup thread lets the program end at once.
#include <gtest/gtest.h>
#include <signal.h>

#include "ortak/gecici.h"
#include "server/program_sureci.h"
#include "yedek_ortak.h"

using program_testi::bos_port;
using program_testi::ProgramSureci;

namespace {

class ProgramYedek : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KURULU) GTEST_SKIP() << "konsol kipi yalnızca geliştirme derlemesinde";
    veri = k.dosya("veri/halvoren.db");
    Veritabani db(veri);
    sql(db, "INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol) VALUES('Y', 'y', 'x', 'y', 'yonetici')");
  }
  // Runs the program until its banner, stops it with Ctrl+C; answers its output.
  std::string calistir(const std::string& ad) {
    const int port = bos_port();
    ProgramSureci p(k.yol(), {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"}, {}, ad);
    EXPECT_TRUE(p.bekle_metin("Ctrl+C).\n" + std::string(60, '=') + "\n", 20000)) << p.cikti() << p.hata();
    ilk_goruldu = otomatikler(yedek());
    p.sinyal(SIGINT);
    EXPECT_EQ(p.bitis(10000), 0);
    return p.cikti();
  }
  fs::path yedek() const { return k.yol() / "veri" / "yedek"; }

  GeciciKlasor k;
  std::string veri;
  std::vector<std::string> ilk_goruldu;
};

}  // namespace

TEST_F(ProgramYedek, AcilistaBirKezSonraGunlukKural) {
  const std::string cikti = calistir("p1");
  EXPECT_EQ(cikti.rfind(std::string(60, '='), 0), 0u) << cikti;  // nothing printed before the banner
  ASSERT_EQ(ilk_goruldu.size(), 1u);  // there as soon as the server listened
  calistir("p2");
  EXPECT_EQ(otomatikler(yedek()).size(), 1u);
}

TEST_F(ProgramYedek, BasarisizYedekYazilirProgramCalisir) {
  dosya_yaz(yedek(), "klasörün yerinde bir dosya");
  const std::string cikti = calistir("p1");
  EXPECT_EQ(cikti.rfind("Otomatik yedek alınamadı: ", 0), 0u) << cikti;
  EXPECT_NE(cikti.find("  Polvarine 1.0.0 çalışıyor\n"), std::string::npos);
}

// The start-up clears what a backup cut short left (even when no backup is
// due that day) and keeps files of other names.
TEST_F(ProgramYedek, AcilistaYarimKalanYedekSilinir) {
  calistir("p1");  // today's backup exists from here on
  const std::vector<std::string> yarim = {"otomatik_20240101_000000.db.tmp",
                                          "otomatik_20240101_000000.db.tmp-journal"};
  const std::vector<std::string> baska = {"benim.db.tmp", "otomatik_20240101_000000.db.tmp.eski"};
  for (const auto& ad : yarim) dosya_yaz(yedek() / ad, "yarım");
  for (const auto& ad : baska) dosya_yaz(yedek() / ad, "başka");
  calistir("p2");
  EXPECT_EQ(otomatikler(yedek()).size(), 1u);  // no second backup was taken
  for (const auto& ad : yarim) EXPECT_FALSE(fs::exists(yedek() / ad)) << ad;
  for (const auto& ad : baska) EXPECT_EQ(dosya_oku(yedek() / ad), "başka") << ad;
}
