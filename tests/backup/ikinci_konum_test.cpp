// Finding the cloud folders and resolving the folder of a second location.
#include <gtest/gtest.h>

#include "ortak/gecici.h"
#include "yedek_ortak.h"

namespace {

class BulutTest : public ::testing::Test {
 protected:
  BulutTest() : yer(&p) {
    p.ev_klasoru = (k.yol() / "ev").string();
    fs::create_directories(p.ev_klasoru);
  }
  std::string klasor(const std::string& ad) {
    fs::create_directories(k.yol() / ad);
    return (k.yol() / ad).string();
  }
  GeciciKlasor k;
  SahtePlatform p;
  PlatformYerine yer;
};

}  // namespace

TEST_F(BulutTest, OneDriveDegiskenSirasi) {
  const std::string var1 = klasor("od1"), var2 = klasor("od2");
  struct D {
    std::map<std::string, std::string> ortam;
    Json beklenen;
  };
  const D durumlar[] = {
      {{}, nullptr},
      {{{"OneDriveConsumer", (k.yol() / "yok").string()}, {"OneDrive", var2}}, var2},
      {{{"OneDriveConsumer", var1}, {"OneDrive", var2}}, var1},
      {{{"OneDriveConsumer", ""}, {"OneDriveCommercial", var2}}, var2},
      {{{"OneDrive", (k.yol() / "ev").string() + "/dosya"}}, nullptr},
  };
  dosya_yaz(k.yol() / "ev" / "dosya", "x");
  for (const auto& d : durumlar) {
    p.degiskenler = d.ortam;
    EXPECT_EQ(bulut_klasorleri()["onedrive"], d.beklenen) << Json(d.ortam).dump();
  }
}

TEST_F(BulutTest, GoogleDriveEvOnceSonraSurucuKokleri) {
  const fs::path ev = p.ev_klasoru;
  const fs::path surucu = k.yol() / "media" / "USB1";
  fs::create_directories(surucu);
  p.kokler = {surucu.string() + "/"};
  EXPECT_EQ(bulut_klasorleri(), Json::parse(R"({"onedrive": null, "gdrive": null})"));

  // A file named "My Drive" at home is passed over; the drive's folder is found.
  dosya_yaz(ev / "My Drive", "x");
  fs::create_directories(surucu / "My Drive");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (surucu / "My Drive").string());
  // The typographic apostrophe counts on a drive root only.
  fs::remove_all(surucu / "My Drive");
  fs::create_directories(surucu / "Drive\u2019ım");
  fs::create_directories(ev / "Drive\u2019ım");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (surucu / "Drive\u2019ım").string());
  // The home folder wins over any drive, "Google Drive" as its third name.
  fs::create_directories(ev / "Google Drive");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (ev / "Google Drive").string());
  fs::create_directories(ev / "Drive'ım");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (ev / "Drive'ım").string());
}

TEST_F(BulutTest, IkinciKonumCoz) {
  const std::string od = klasor("OneDrive");
  p.degiskenler = {{"OneDrive", od}};
  const std::string gd = klasor("ev/My Drive");
  struct D {
    std::string tur, yol, ad;
    std::optional<std::string> beklenen;
  };
  const D durumlar[] = {
      {"klasor", "/mnt/yedek", "test-pc", "/mnt/yedek/Polvarine Yedek"},
      {"klasor", "/", "test-pc", "/Polvarine Yedek"},
      {"klasor", "/mnt/yedek/", "test-pc", "/mnt/yedek/Polvarine Yedek"},
      {"klasor", "", "test-pc", std::nullopt},
      {"", "/mnt", "test-pc", std::nullopt},
      {"Klasor", "/mnt", "test-pc", std::nullopt},
      {"onedrive", "/yok-sayilir", "test-pc", od + "/Polvarine Yedek/test-pc"},
      {"onedrive", "", "", od + "/Polvarine Yedek/bilgisayar"},
      {"gdrive", "", "ofis", gd + "/Polvarine Yedek/ofis"},
  };
  for (const auto& d : durumlar) {
    p.ad = d.ad;
    EXPECT_EQ(ikinci_konum_coz(d.tur, d.yol), d.beklenen) << d.tur << " " << d.yol;
  }
  p.degiskenler.clear();
  EXPECT_EQ(ikinci_konum_coz("onedrive", ""), std::nullopt);
  EXPECT_FALSE(fs::exists(od + "/Polvarine Yedek"));  // nothing is created
}

TEST(LinuxYedekPlatform, BaglamaKokleri) {
  GeciciKlasor k;
  const char* onceki = ::getenv("USER");
  const std::string eski = onceki ? onceki : "";
  ::setenv("USER", "pvtest", 1);
  fs::create_directories(k.yol() / "media" / "pvtest" / "USB_B");
  fs::create_directories(k.yol() / "media" / "pvtest" / "USB_A");
  fs::create_directories(k.yol() / "media" / "ortak");
  fs::create_directories(k.yol() / "run" / "pvtest" / "Disk");
  dosya_yaz(k.yol() / "media" / "bir_dosya", "x");
  LinuxYedekPlatform lp({(k.yol() / "media").string(), (k.yol() / "run").string(), (k.yol() / "yok").string()});
  const std::string m = (k.yol() / "media").string(), r = (k.yol() / "run").string();
  const std::vector<std::string> beklenen = {m + "/ortak/", m + "/pvtest/USB_A/", m + "/pvtest/USB_B/",
                                             r + "/pvtest/Disk/"};
  EXPECT_EQ(lp.surucu_kokleri(), beklenen);
  if (onceki)
    ::setenv("USER", eski.c_str(), 1);
  else
    ::unsetenv("USER");
  EXPECT_FALSE(lp.bilgisayar_adi().empty());
  EXPECT_EQ(lp.ortam("PV_HIC_TANIMLI_OLMAYAN_DEGISKEN"), std::nullopt);
}
