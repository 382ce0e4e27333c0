#ifdef _WIN32
// Opening the panel on Windows: the browser candidates (App Paths keys of
// the registry, the program folders), the profile folder, the arguments,
// and the search for an open app window among real top-level windows.
#include <gtest/gtest.h>

#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
// clang-format on

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "sahte_platform.h"
#include "storage/win_metin.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

const wchar_t* const EDGE_ANAHTARI = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

// A top-level window of the given class and title, made on this thread.
class Pencere {
 public:
  Pencere(const std::wstring& sinif, const std::wstring& baslik, bool gorunur) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = sinif.c_str();
    RegisterClassW(&wc);
    h = CreateWindowExW(0, sinif.c_str(), baslik.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                        wc.hInstance, nullptr);
    if (gorunur) ShowWindow(h, SW_SHOWNORMAL);
  }
  ~Pencere() { DestroyWindow(h); }
  std::string id() const { return std::to_string(reinterpret_cast<intptr_t>(h)); }
  HWND h;
};

class PanelWin : public ::testing::Test {
 protected:
  void SetUp() override {
    Secenekler s;
    s.veri = (veri.yol() / "halvoren.db").string();
    ARGS = s;
    p.degiskenler["ProgramFiles"] = (pf.yol() / "Program Files").string();
    p.degiskenler["LOCALAPPDATA"] = (pf.yol() / "Yerel").string();
    HKEY h;
    edge_anahtari_vardi = RegOpenKeyExW(HKEY_CURRENT_USER, EDGE_ANAHTARI, 0, KEY_READ, &h) == ERROR_SUCCESS;
    if (edge_anahtari_vardi) RegCloseKey(h);
  }
  void TearDown() override {
    if (!edge_anahtari_vardi) RegDeleteKeyW(HKEY_CURRENT_USER, EDGE_ANAHTARI);
    ARGS.reset();
  }
  std::string dosya(const fs::path& y) {
    fs::create_directories(y.parent_path());
    std::ofstream(y) << "MZ";
    return y.string();
  }
  GeciciKlasor veri, pf;
  SahtePlatform p;
  bool edge_anahtari_vardi = false;
};

}  // namespace

TEST_F(PanelWin, TarayiciAdaylariSirasi) {
  EXPECT_EQ(uygulama_tarayicisi(p), std::nullopt);
  const std::string chrome_yerel = dosya(pf.yol() / "Yerel" / "Google" / "Chrome" / "Application" / "chrome.exe");
  EXPECT_EQ(uygulama_tarayicisi(p), chrome_yerel);
  const std::string chrome = dosya(pf.yol() / "Program Files" / "Google" / "Chrome" / "Application" / "chrome.exe");
  EXPECT_EQ(uygulama_tarayicisi(p), chrome);
  // Edge wins over Chrome wherever it is.
  const std::string edge = dosya(pf.yol() / "Program Files" / "Microsoft" / "Edge" / "Application" / "msedge.exe");
  EXPECT_EQ(uygulama_tarayicisi(p), edge);
  p.degiskenler["ProgramFiles(x86)"] = (pf.yol() / "x86").string();
  const std::string edge86 = dosya(pf.yol() / "x86" / "Microsoft" / "Edge" / "Application" / "msedge.exe");
  EXPECT_EQ(uygulama_tarayicisi(p), edge86);

  // The App Paths key of the user comes first; its quotes go.
  if (edge_anahtari_vardi) GTEST_SKIP() << "bu bilgisayarda Edge'in App Paths anahtarı var";
  const std::string kayitli = dosya(pf.yol() / "Kayıt Yeri" / "msedge.exe");
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, EDGE_ANAHTARI, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  auto yaz = [h](const std::string& d) {
    std::wstring w = genis(d);
    RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  };
  yaz("\"" + kayitli + "\"");
  EXPECT_EQ(uygulama_tarayicisi(p), kayitli);
  // A value naming no file is passed over.
  yaz((pf.yol() / "yok.exe").string());
  EXPECT_EQ(uygulama_tarayicisi(p), edge86);
  RegCloseKey(h);
}

TEST_F(PanelWin, ProfilVeArgumanlar) {
  EXPECT_EQ(pencere_profili(p), (pf.yol() / "Yerel" / "Halvoren" / "Polvarine" / "Pencere").string());
  p.degiskenler.erase("LOCALAPPDATA");
  p.degiskenler["USERPROFILE"] = "C:\\users\\ayse";
  EXPECT_EQ(pencere_profili(p), "C:\\users\\ayse\\Halvoren\\Polvarine\\Pencere");
  if (!KURULU) {
    p.degiskenler["PV_PENCERE_PROFIL"] = "D:\\profil";
    EXPECT_EQ(pencere_profili(p), "D:\\profil");
  }
  // Elevated or not, no sandbox option: six arguments, seven the first time.
  p.kok_mu = true;
  auto a = tarayici_argumanlari(p, "C:\\b\\msedge.exe", "http://127.0.0.1:8765/", "C:\\p", true);
  EXPECT_EQ(a, (std::vector<std::string>{"C:\\b\\msedge.exe", "--app=http://127.0.0.1:8765/", "--user-data-dir=C:\\p",
                                         "--no-first-run", "--no-default-browser-check", "--disable-sync",
                                         "--start-maximized"}));
  EXPECT_EQ(tarayici_argumanlari(p, "C:\\b\\msedge.exe", "http://x/", "C:\\p", false).size(), 6u);
}

TEST_F(PanelWin, UygulamaPenceresiBaslatilir) {
  const std::string edge = dosya(pf.yol() / "Program Files" / "Microsoft" / "Edge" / "Application" / "msedge.exe");
  p.degiskenler["PV_PENCERE_PROFIL"] = (pf.yol() / "Profil Ş").string();
  p.degiskenler["LOCALAPPDATA"] = (pf.yol() / "Profil Ş").string();
  const std::string profil = pencere_profili(p);
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765/", true), "pencere");
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765/", true), "pencere");
  ASSERT_EQ(p.baslatilanlar.size(), 2u);
  EXPECT_EQ(p.baslatilanlar[0].front(), edge);
  EXPECT_EQ(p.baslatilanlar[0].size(), 7u);  // a new profile folder: maximised
  EXPECT_EQ(p.baslatilanlar[1].size(), 6u);
  EXPECT_EQ(p.baslatilanlar[0][2], "--user-data-dir=" + profil);
  EXPECT_TRUE(fs::is_directory(dosya_yolu(profil)));
}

TEST(PanelPencere, AcikUygulamaPenceresiBulunur) {
  SahtePlatform p;
  // Only a visible window of the browser's class whose title ends with the
  // product word counts.
  Pencere gizli(L"Chrome_WidgetWin_1", L"Ön Muhasebe - Polvarine", false);
  Pencere baska_sinif(L"PvBaskaSinif", L"Polvarine", true);
  Pencere sonrasi(L"Chrome_WidgetWin_1", L"Polvarine - Yardım", true);
  Pencere harf(L"Chrome_WidgetWin_1", L"polvarine", true);
  EXPECT_EQ(acik_pencere_bul(p), std::nullopt);
  Pencere uygun(L"Chrome_WidgetWin_1", L"Ön Muhasebe - Polvarine", true);
  EXPECT_EQ(acik_pencere_bul(p), uygun.id());
  // A minimised window comes back.
  ShowWindow(uygun.h, SW_MINIMIZE);
  pencereyi_one_getir(p, uygun.id());
  EXPECT_FALSE(IsIconic(uygun.h));
}

// A browser window that has stopped answering holds up neither the search
// nor raising it. The window is another process's, as a browser's is: a
// child of this program makes it and then reads no messages. Its title is
// not the program's, so that a search of another test running meanwhile
// does not take it.
TEST(PanelPencere, DISABLED_AskidaPencereCocugu) {
  wchar_t dosya[1024] = {}, olay[128] = {};
  if (GetEnvironmentVariableW(L"PV_ASKIDA_DOSYA", dosya, 1024) == 0 ||
      GetEnvironmentVariableW(L"PV_ASKIDA_OLAY", olay, 128) == 0)
    return;
  HANDLE bitir = OpenEventW(SYNCHRONIZE, FALSE, olay);
  Pencere w(L"Chrome_WidgetWin_1", L"Askıda", true);
  ShowWindow(w.h, SW_MINIMIZE);
  std::ofstream(fs::path(dosya)) << w.id() << "\n";
  WaitForSingleObject(bitir, 20000);  // hung: no message loop meanwhile
  CloseHandle(bitir);
}

TEST(PanelPencere, YanitVermeyenPencereBeklenmez) {
  GeciciKlasor k;
  const fs::path dosya = k.yol() / "pencere.txt";
  const std::wstring olay_adi = L"Local\\PvAskida_" + std::to_wstring(GetCurrentProcessId());
  HANDLE bitir = CreateEventW(nullptr, TRUE, FALSE, olay_adi.c_str());
  SetEnvironmentVariableW(L"PV_ASKIDA_DOSYA", dosya.wstring().c_str());
  SetEnvironmentVariableW(L"PV_ASKIDA_OLAY", olay_adi.c_str());
  wchar_t bu[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, bu, MAX_PATH * 4);
  platform().ayrik_baslat({dar(std::wstring(bu, n)), "--gtest_also_run_disabled_tests",
                           "--gtest_filter=PanelPencere.DISABLED_AskidaPencereCocugu"});
  SetEnvironmentVariableW(L"PV_ASKIDA_DOSYA", nullptr);
  SetEnvironmentVariableW(L"PV_ASKIDA_OLAY", nullptr);
  std::string id;
  for (int i = 0; i < 500 && id.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream g(dosya);
    std::getline(g, id);
  }
  ASSERT_FALSE(id.empty());
  // The calls run on a thread of their own, so that a wait shows as a
  // time-out here instead of a stuck test.
  struct Sonuc {
    std::optional<std::string> bulunan;
    HANDLE bitti = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  };
  auto sonuc = std::make_shared<Sonuc>();
  std::thread([sonuc, id] {
    SahtePlatform p;
    sonuc->bulunan = acik_pencere_bul(p);
    pencereyi_one_getir(p, id);
    SetEvent(sonuc->bitti);
  }).detach();
  const bool bekletmedi = WaitForSingleObject(sonuc->bitti, 5000) == WAIT_OBJECT_0;
  SetEvent(bitir);
  CloseHandle(bitir);
  ASSERT_TRUE(bekletmedi);
  EXPECT_NE(sonuc->bulunan, id);
}
#endif
