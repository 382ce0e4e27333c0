// Finding the cloud folders and resolving the folder of a second location.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <map>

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
  // A drive root ends in the system's separator.
  p.kokler = {(surucu / "").string()};
  EXPECT_EQ(bulut_klasorleri(), Json::parse(R"({"onedrive": null, "gdrive": null})"));

  // A file named "My Drive" at home is passed over; the drive's folder is found.
  dosya_yaz(ev / "My Drive", "x");
  fs::create_directories(surucu / "My Drive");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (surucu / "My Drive").string());
  // The typographic apostrophe counts on a drive root only. (Names beyond
  // ASCII are built from UTF-8 as u8 text: a narrow path on Windows would
  // be read in the C locale's code page.)
  fs::remove_all(surucu / "My Drive");
  fs::create_directories(surucu / u8"Drive\u2019ım");
  fs::create_directories(ev / u8"Drive\u2019ım");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (surucu / u8"Drive\u2019ım").string());
  // The home folder wins over any drive, "Google Drive" as its third name.
  fs::create_directories(ev / "Google Drive");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (ev / "Google Drive").string());
  fs::create_directories(ev / u8"Drive'ım");
  EXPECT_EQ(bulut_klasorleri()["gdrive"], (ev / u8"Drive'ım").string());
}

TEST_F(BulutTest, IkinciKonumCoz) {
  const std::string od = klasor("OneDrive");
  p.degiskenler = {{"OneDrive", od}};
  const std::string gd = yol_birlestir(p.ev_klasoru, "My Drive");
  fs::create_directories(gd);
  struct D {
    std::string tur, yol, ad;
    std::optional<std::string> beklenen;
  };
#ifdef _WIN32
  // Windows joins with a backslash; a drive root takes the name directly.
  const D durumlar[] = {
      {"klasor", "E:\\yedek", "test-pc", "E:\\yedek\\Polvarine Yedek"},
      {"klasor", "E:\\", "test-pc", "E:\\Polvarine Yedek"},
      {"klasor", "E:", "test-pc", "E:Polvarine Yedek"},
      {"klasor", "E:/yedek/", "test-pc", "E:/yedek/Polvarine Yedek"},
      {"klasor", "", "test-pc", std::nullopt},
      {"", "E:\\", "test-pc", std::nullopt},
      {"Klasor", "E:\\", "test-pc", std::nullopt},
      {"onedrive", "E:\\yok-sayilir", "test-pc", od + "\\Polvarine Yedek\\test-pc"},
      {"onedrive", "", "", od + "\\Polvarine Yedek\\bilgisayar"},
      {"gdrive", "", "ofis", gd + "\\Polvarine Yedek\\ofis"},
  };
#else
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
#endif
  for (const auto& d : durumlar) {
    p.ad = d.ad;
    EXPECT_EQ(ikinci_konum_coz(d.tur, d.yol), d.beklenen) << d.tur << " " << d.yol;
  }
  p.degiskenler.clear();
  EXPECT_EQ(ikinci_konum_coz("onedrive", ""), std::nullopt);
  EXPECT_FALSE(fs::exists(od + "/Polvarine Yedek"));  // nothing is created
}

namespace {

// The fake computer with OneDrive accounts in its registry.
class HesapliPlatform : public SahtePlatform {
 public:
  std::vector<std::string> hesaplar;
  std::vector<std::string> onedrive_hesaplari() const override { return hesaplar; }
};

}  // namespace

TEST(BulutHesaplari, DegiskenlerOnceSonraHesapKlasorleri) {
  GeciciKlasor k;
  HesapliPlatform p;
  PlatformYerine yer(&p);
  const std::string hesap = (k.yol() / u8"OneDrive - Şirket").string(), degisken = (k.yol() / "od").string();
  fs::create_directories(k.yol() / u8"OneDrive - Şirket");
  // The account without a folder on disk is passed over.
  p.hesaplar = {(k.yol() / "kisisel-yok").string(), hesap};
  EXPECT_EQ(bulut_klasorleri()["onedrive"], hesap);
  fs::create_directories(degisken);
  p.degiskenler = {{"OneDriveCommercial", degisken}};
  EXPECT_EQ(bulut_klasorleri()["onedrive"], degisken);
  p.hesaplar.clear();
  p.degiskenler.clear();
  EXPECT_EQ(bulut_klasorleri()["onedrive"], nullptr);
}

TEST(SurucuKokleri, HarflerCdenZyeSabitVeAgSurucusu) {
  std::vector<std::string> sorulan;
  // Drive types: 2 removable, 3 fixed, 4 network, 5 CD-ROM.
  const std::map<char, unsigned> tur = {{'A', 2}, {'B', 3}, {'C', 3}, {'D', 5}, {'E', 2}, {'G', 4}, {'H', 3}, {'Z', 3}};
  uint32_t maske = 0;
  for (const auto& [harf, t] : tur) maske |= 1u << (harf - 'A');
  auto sonuc = surucu_kokleri_sec(maske, [&](const std::string& kok) {
    sorulan.push_back(kok);
    return tur.at(kok[0]);
  });
  EXPECT_EQ(sonuc, (std::vector<std::string>{"C:\\", "G:\\", "H:\\", "Z:\\"}));
  // A and B are never looked at; letters without their bit are not asked.
  EXPECT_EQ(sorulan, (std::vector<std::string>{"C:\\", "D:\\", "E:\\", "G:\\", "H:\\", "Z:\\"}));
  EXPECT_TRUE(surucu_kokleri_sec(0, [](const std::string&) { return 3u; }).empty());
}

#ifdef _WIN32
TEST(WinYedekPlatform, SuruculerVeOneDriveHesabi) {
  WinYedekPlatform wp;
  // Wine's C: is the prefix's drive_c, a fixed drive.
  auto kokler = wp.surucu_kokleri();
  EXPECT_NE(std::find(kokler.begin(), kokler.end(), "C:\\"), kokler.end());
  for (const auto& k : kokler) EXPECT_TRUE(k.size() == 3 && k[1] == ':' && k[2] == '\\') << k;
  EXPECT_FALSE(wp.bilgisayar_adi().empty());
  EXPECT_FALSE(wp.ev().empty());
  EXPECT_EQ(wp.ortam("PV_HIC_TANIMLI_OLMAYAN_DEGISKEN"), std::nullopt);

  // An account key of the registry, only where this computer has none.
  const wchar_t* anahtar = L"Software\\Microsoft\\OneDrive\\Accounts\\Business1";
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, anahtar, 0, KEY_READ, &h) == ERROR_SUCCESS) {
    RegCloseKey(h);
    GTEST_SKIP() << "bu bilgisayarda OneDrive hesabı var";
  }
  GeciciKlasor k;
  const std::wstring klasor = (k.yol() / u8"OneDrive - Şirket").wstring();
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, anahtar, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr), ERROR_SUCCESS);
  RegSetValueExW(h, L"UserFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(klasor.c_str()),
                 static_cast<DWORD>((klasor.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  auto hesaplar = wp.onedrive_hesaplari();
  RegDeleteKeyW(HKEY_CURRENT_USER, anahtar);
  ASSERT_EQ(hesaplar.size(), 1u);
  EXPECT_EQ(dosya_yolu(hesaplar[0]).wstring(), klasor);
}
#else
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
#endif
