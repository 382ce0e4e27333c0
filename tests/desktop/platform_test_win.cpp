#ifdef _WIN32
// The Windows platform layer against the real system (under wine in the
// build): the environment, starting and waiting for programs, the search
// on PATH with PATHEXT, the single-instance mutex and the Run key value.
#include <gtest/gtest.h>

#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "desktop/baslangic_deposu.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "server/baslangic.h"
#include "storage/win_metin.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the test and puts the old value back.
class OrtamDegiskeni {
 public:
  OrtamDegiskeni(const std::string& ad, const std::optional<std::string>& deger) : ad_(genis(ad)) {
    wchar_t tampon[32768];
    DWORD n = GetEnvironmentVariableW(ad_.c_str(), tampon, 32768);
    if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) eski_ = std::wstring(tampon, n);
    SetEnvironmentVariableW(ad_.c_str(), deger ? genis(*deger).c_str() : nullptr);
  }
  ~OrtamDegiskeni() { SetEnvironmentVariableW(ad_.c_str(), eski_ ? eski_->c_str() : nullptr); }

 private:
  std::wstring ad_;
  std::optional<std::wstring> eski_;
};

std::string _cmd() {
  wchar_t k[MAX_PATH];
  GetSystemDirectoryW(k, MAX_PATH);
  return dar(k) + "\\cmd.exe";
}

std::string _bu_program() {
  wchar_t y[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, y, MAX_PATH * 4);
  return dar(std::wstring(y, n));
}

}  // namespace

TEST(WinPlatform, OrtamDegiskenleri) {
  Platform& p = platform();
  {
    OrtamDegiskeni d("PV_DENEME_ÇĞ", "değer ü");
    EXPECT_EQ(p.ortam("PV_DENEME_ÇĞ"), "değer ü");
    EXPECT_EQ(dolu_ortam(p, "PV_DENEME_ÇĞ"), "değer ü");
  }
  EXPECT_EQ(p.ortam("PV_DENEME_ÇĞ"), std::nullopt);
  EXPECT_EQ(dolu_ortam(p, "PV_DENEME_ÇĞ"), std::nullopt);
  EXPECT_TRUE(ekran_var(p));
  (void)p.kok();  // answers without failing, elevated or not
}

TEST(WinPlatform, CalistirCiktiVeCikisKodu) {
  Platform& p = platform();
  CalismaSonucu s = p.calistir({_cmd(), "/c", "echo merhaba dünya"}, 30000);
  EXPECT_EQ(s.cikis, 0);
  EXPECT_EQ(s.cikti.rfind("merhaba", 0), 0u) << s.cikti;
  EXPECT_EQ(p.calistir({_cmd(), "/c", "exit 3"}, 30000).cikis, 3);
  EXPECT_THROW(p.calistir({"C:\\yok\\boyle-bir-program.exe"}), std::system_error);
  EXPECT_THROW(p.ayrik_baslat({"C:\\yok\\boyle-bir-program.exe"}), std::system_error);
}

// The child of the next test: sleeps long when asked to.
TEST(WinPlatform, DISABLED_UyuyanCocuk) {
  if (GetEnvironmentVariableW(L"PV_UYUYAN_COCUK", nullptr, 0) > 0) Sleep(60000);
}

TEST(WinPlatform, SureDolunceOldurulur) {
  OrtamDegiskeni d("PV_UYUYAN_COCUK", "1");
  auto bas = std::chrono::steady_clock::now();
  CalismaSonucu s = platform().calistir(
      {_bu_program(), "--gtest_also_run_disabled_tests", "--gtest_filter=WinPlatform.DISABLED_UyuyanCocuk"}, 3000);
  auto sure = std::chrono::steady_clock::now() - bas;
  EXPECT_EQ(s.cikis, -1);
  EXPECT_LT(sure, std::chrono::seconds(20));
}

// The child of the next test: writes the arguments it got after its own
// three, one a line, into the file the environment names.
TEST(WinPlatform, DISABLED_AyrikCocuk) {
  wchar_t dosya[1024] = {};
  if (GetEnvironmentVariableW(L"PV_AYRIK_DOSYA", dosya, 1024) == 0) return;
  int n = 0;
  wchar_t** arg = CommandLineToArgvW(GetCommandLineW(), &n);
  std::string metin;
  for (int i = 3; i < n; ++i) metin += dar(arg[i]) + "\n";
  LocalFree(arg);
  std::ofstream(fs::path(dosya), std::ios::binary) << metin;
}

TEST(WinPlatform, AyrikBaslatArgumanlarAynenUlasir) {
  GeciciKlasor k;
  const fs::path dosya = k.yol() / "çıktı.txt";
  OrtamDegiskeni d("PV_AYRIK_DOSYA", dosya.string());
  // Blanks, quotes, backslashes before a quote and at the end, an empty
  // argument and shell characters: each arrives as one argument, unchanged.
  const std::vector<std::string> ozel = {"a b\"c", "C:\\Program Files\\", "", "&|%PATH%^", "Ayşe \\\"Can\\"};
  std::vector<std::string> arg = {_bu_program(), "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=WinPlatform.DISABLED_AyrikCocuk"};
  arg.insert(arg.end(), ozel.begin(), ozel.end());
  platform().ayrik_baslat(arg);
  std::string beklenen;
  for (const auto& o : ozel) beklenen += o + "\n";
  std::string okunan;
  for (int i = 0; i < 1000 && okunan != beklenen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream g(dosya, std::ios::binary);
    okunan.assign(std::istreambuf_iterator<char>(g), {});
  }
  EXPECT_EQ(okunan, beklenen);
}

TEST(WinPlatform, YoldaBulNoktaliVirgulVePathext) {
  GeciciKlasor a, b;
  std::ofstream(a.yol() / "arac.exe") << "MZ";
  std::ofstream(b.yol() / "arac.bat") << "@echo off";
  std::ofstream(b.yol() / "yalniz.bat") << "@echo off";
  std::ofstream(b.yol() / "belge.txt") << "x";
  OrtamDegiskeni ext("PATHEXT", ".COM;.EXE;.BAT");
  const std::string path = a.yol().string() + ";;" + b.yol().string();
  struct Durum {
    std::string ad;
    std::optional<std::string> beklenen;
  };
  const Durum durumlar[] = {
      {"arac", (a.yol() / "arac.exe").string()},
      {"arac.bat", (b.yol() / "arac.bat").string()},
      {"yalniz", (b.yol() / "yalniz.bat").string()},
      {"belge", std::nullopt},
      {"yok", std::nullopt},
      {"", std::nullopt},
      // A path of its own is not looked up in the folders.
      {(b.yol() / "arac").string(), (b.yol() / "arac.bat").string()},
      {(b.yol() / "belge.txt").string(), std::nullopt},
  };
  // The file system ignores letter case: the extension may come as PATHEXT spells it.
  auto kucuk = [](std::optional<std::string> s) {
    if (s)
      for (auto& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& d : durumlar) EXPECT_EQ(kucuk(yolda_bul(d.ad, path)), kucuk(d.beklenen)) << d.ad;
}

TEST(WinTekKopya, AdliMutexIkinciAlistaReddeder) {
  const int port = 40000 + static_cast<int>(GetCurrentProcessId() % 20000);
  EXPECT_EQ(tek_kopya_adi(port), L"Local\\Polvarine_" + std::to_wstring(port));
  EXPECT_TRUE(tek_kopya_kilidi(port));
  // While the first holds it, another open of the same name finds it.
  HANDLE h = CreateMutexW(nullptr, FALSE, tek_kopya_adi(port).c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  EXPECT_FALSE(tek_kopya_kilidi(port));
  EXPECT_TRUE(tek_kopya_kilidi(port + 1));
}

TEST(WinTekKopya, BaskaSurecteIkinciAlisReddedilir) {
  const int port = 30000 + static_cast<int>(GetCurrentProcessId() % 9000);
  ASSERT_TRUE(tek_kopya_kilidi(port));
  // A child process of this program asks for the same port's mutex.
  OrtamDegiskeni d("PV_MUTEX_PORTU", std::to_string(port));
  CalismaSonucu s = platform().calistir(
      {_bu_program(), "--gtest_also_run_disabled_tests", "--gtest_filter=WinTekKopya.DISABLED_Cocuk"}, 60000);
  EXPECT_NE(s.cikti.find("ikinci-red"), std::string::npos) << s.cikti;
}

TEST(WinTekKopya, DISABLED_Cocuk) {
  wchar_t t[16] = {};
  if (GetEnvironmentVariableW(L"PV_MUTEX_PORTU", t, 16) == 0) return;
  std::printf("%s\n", tek_kopya_kilidi(std::stoi(dar(t))) ? "ikinci-kabul" : "ikinci-red");
  std::fflush(stdout);
}

namespace {

class RunAnahtari : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KURULU) GTEST_SKIP() << "kurulu programda anahtar gerçek Run anahtarıdır";
    ortam = std::make_unique<OrtamDegiskeni>("PV_BASLANGIC_ANAHTAR", anahtar);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, genis(kok).c_str());
    ortam.reset();
  }
  // The value as the registry holds it: its type and its UTF-16 text.
  std::optional<std::pair<DWORD, std::string>> ham() {
    DWORD tur = 0, boy = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, genis(anahtar).c_str(), L"Polvarine", RRF_RT_ANY, &tur, nullptr, &boy) !=
        ERROR_SUCCESS)
      return std::nullopt;
    std::wstring w(boy / 2 + 1, L'\0');
    RegGetValueW(HKEY_CURRENT_USER, genis(anahtar).c_str(), L"Polvarine", RRF_RT_ANY, &tur, w.data(), &boy);
    w.resize(wcslen(w.c_str()));
    return std::make_pair(tur, dar(w));
  }
  bool anahtar_var() {
    HKEY h;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, genis(anahtar).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  const std::string kok = "Software\\PolvarineTest" + std::to_string(GetCurrentProcessId());
  const std::string anahtar = kok + "\\Run";
  std::unique_ptr<OrtamDegiskeni> ortam;
};

}  // namespace

TEST_F(RunAnahtari, YazOkuUzerineYazSil) {
  EXPECT_EQ(baslangic_anahtari(), anahtar);
  EXPECT_EQ(baslangic_oku(), std::nullopt);
  // Turning off with no key creates nothing.
  baslangic_degeri_sil(anahtar);
  EXPECT_FALSE(anahtar_var());

  const std::string komut = baslangic_komutu();
  EXPECT_EQ(komut.rfind("\"" + program_yolu() + "\" --tarayici-acma", 0), 0u) << komut;
  EXPECT_TRUE(fs::path(program_yolu()).is_absolute());
  baslangic_degeri_yaz(anahtar, komut);
  EXPECT_EQ(ham(), std::make_pair(static_cast<DWORD>(REG_SZ), komut));
  EXPECT_EQ(baslangic_oku(), komut);
  // Turning on again overwrites; non-ASCII text goes as UTF-16.
  baslangic_degeri_yaz(anahtar, "\"C:\\Programlar\\Çağrı Ünlü\\polvarine.exe\" --tarayici-acma --lan");
  EXPECT_EQ(baslangic_oku(), "\"C:\\Programlar\\Çağrı Ünlü\\polvarine.exe\" --tarayici-acma --lan");
  baslangic_degeri_sil(anahtar);
  EXPECT_EQ(ham(), std::nullopt);
  EXPECT_EQ(baslangic_oku(), std::nullopt);
  baslangic_degeri_sil(anahtar);  // a missing value is no error
}

TEST_F(RunAnahtari, BosVeBaskaTurDegerler) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, genis(anahtar).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(h, L"Polvarine", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
  EXPECT_EQ(baslangic_oku(), "");  // there, but off
  DWORD bir = 1;
  RegSetValueExW(h, L"Polvarine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bir), sizeof bir);
  auto d = baslangic_oku();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->empty());  // another kind counts as on
  RegCloseKey(h);
}

TEST(WinMetin, Utf8Utf16GidisDonus) {
  const std::string s = "Başlangıç ayarı kaydedilemedi: ÇĞİÖŞÜ çğıöşü €";
  EXPECT_EQ(dar(genis(s)), s);
  EXPECT_EQ(genis("ı"), L"\u0131");
  EXPECT_EQ(genis(""), L"");
  EXPECT_EQ(dar(L""), "");
  // The text of a box reaches MessageBoxW this way; the box itself needs a
  // desktop to be answered and is not shown here.
  EXPECT_FALSE(win_hata_metni(ERROR_ACCESS_DENIED).empty());
}
#endif
