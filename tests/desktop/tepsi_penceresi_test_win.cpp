#ifdef _WIN32
// The Windows tray window: a real hidden window of this thread receives the
// messages posted and sent to it, and its wait hands them to the loop as
// events; then the tray's loop itself run on that window.
#include <gtest/gtest.h>

#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/tepsi_penceresi.h"
#include "desktop/uyandirma.h"
#include "storage/win_metin.h"
#include "sahte_platform.h"

namespace {

// The window's wait, with a raised event after 10 s so that a lost message
// fails the test instead of hanging it.
class PencereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alan = pencere_alani_ac();
    ASSERT_TRUE(alan);
    h = static_cast<HWND>(alan->pencere());
    nobet = uyandirma_ac();
    ASSERT_NE(nobet, -1);
    bekci = std::thread([this] {
      if (WaitForSingleObject(bitti, 10000) != WAIT_OBJECT_0) uyandir(nobet);
    });
  }
  void TearDown() override {
    SetEvent(bitti);
    if (bekci.joinable()) bekci.join();
    CloseHandle(bitti);
    uyandirma_kapat(nobet);
  }
  AlanOlayi sonraki() { return alan->bekle({nobet}); }

  std::unique_ptr<PencereAlani> alan;
  HWND h = nullptr;
  int nobet = -1;
  HANDLE bitti = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread bekci;
};

}  // namespace

TEST_F(PencereTest, GizliPencereSinifVeBaslik) {
  wchar_t sinif[64] = {}, baslik[64] = {};
  GetClassNameW(h, sinif, 64);
  GetWindowTextW(h, baslik, 64);
  EXPECT_EQ(dar(sinif), "PolvarineTepsi");
  EXPECT_EQ(dar(baslik), "Polvarine");
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_NE(alan->gorev_cubugu_mesaji(), 0u);
  EXPECT_EQ(alan->gorev_cubugu_mesaji(), RegisterWindowMessageW(L"TaskbarCreated"));
  // Showing, the balloon and removal never fail, with or without a taskbar.
  alan->ekle("Polvarine 1.0.0 çalışıyor", {{Tepsi::PANEL, "Paneli aç"}, {0, ""}, {Tepsi::KAPAT, "Programı kapat"}},
             Tepsi::PANEL);
  alan->balon("Polvarine çalışıyor", "metin");
  alan->sil();
  alan->sil();
}

TEST_F(PencereTest, GeriCagirmaMesajlariOlaylara) {
  struct Durum {
    UINT msg;
    LPARAM lp;
    AlanOlayi::Tur tur;
  };
  const UINT gorev = alan->gorev_cubugu_mesaji();
  const Durum durumlar[] = {
      {TEPSI_GERI_CAGIRMA, WM_LBUTTONUP, AlanOlayi::tik},
      {TEPSI_GERI_CAGIRMA, NIN_BALLOONUSERCLICK, AlanOlayi::balon_tik},
      {gorev, 0, AlanOlayi::yeniden_ekle},
      {WM_CLOSE, 0, AlanOlayi::kapat_istegi},
      {TEPSI_KAPAT_ISTEGI, 0, AlanOlayi::kapat_istegi},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.msg);
    // Presses, moves and double clicks are nothing: the event after them
    // is the one of the message that follows.
    for (LPARAM bos : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, NIN_BALLOONSHOW})
      ASSERT_TRUE(PostMessageW(h, TEPSI_GERI_CAGIRMA, 1, bos));
    ASSERT_TRUE(PostMessageW(h, d.msg, 0, d.lp));
    AlanOlayi o = sonraki();
    EXPECT_EQ(o.tur, d.tur);
  }
  // The window outlives a close from outside: the loop decides.
  EXPECT_TRUE(IsWindow(h));
}

TEST_F(PencereTest, BeklenenOlayNesnesiHazir) {
  int olay = uyandirma_ac();
  std::thread([olay] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uyandir(olay);
  }).join();
  AlanOlayi o = alan->bekle({olay, nobet});
  EXPECT_EQ(o.tur, AlanOlayi::hazir);
  EXPECT_EQ(o.deger, olay);
  uyandirma_kapat(olay);
}

TEST_F(PencereTest, OturumSonuYanitlanmadanKapanisCalisir) {
  int cagri = 0;
  alan->oturum_bitiyor = [&cagri] { ++cagri; };
  EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, 0), TRUE);
  // A cancelled end of the session changes nothing.
  EXPECT_EQ(SendMessageW(h, WM_ENDSESSION, 0, 0), 0);
  EXPECT_EQ(cagri, 0);
  // Sent from another thread, the message is answered inside the wait, and
  // only after the shutdown has run.
  std::atomic<int> yanitta{-1};
  std::thread gonderen([&] {
    SendMessageW(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    yanitta = cagri;
  });
  AlanOlayi o = sonraki();
  gonderen.join();
  EXPECT_EQ(o.tur, AlanOlayi::kapat_istegi);
  EXPECT_EQ(cagri, 1);
  EXPECT_EQ(yanitta.load(), 1);
}

TEST(TepsiAlanMetni, BirimSiniriVeVekilCiftleri) {
  EXPECT_EQ(alan_metni("Polvarine çalışıyor", 128), L"Polvarine \u00e7al\u0131\u015f\u0131yor");
  EXPECT_EQ(alan_metni(std::string(200, 'a'), 128).size(), 127u);
  EXPECT_EQ(alan_metni("", 64), L"");
  // A pair that would be cut in half goes whole.
  std::string s = std::string(126, 'a') + "\xF0\x9F\x98\x80";  // U+1F600: two units
  EXPECT_EQ(alan_metni(s, 128), std::wstring(126, L'a'));
  EXPECT_EQ(alan_metni(s, 129).size(), 128u);
}

namespace {

// The fake platform with the real tray window, made on the loop's thread.
class PencereliPlatform : public SahtePlatform {
 public:
  std::atomic<HWND> hwnd{nullptr};
  std::unique_ptr<BildirimAlani> bildirim_alani() override {
    auto a = pencere_alani_ac();
    if (a) hwnd = static_cast<HWND>(a->pencere());
    return a;
  }
};

// Runs the tray's loop on a thread of its own and waits for its window.
struct DonguCalisir {
  Tepsi t{"http://127.0.0.1:8766/", {}, "C:\\veri", false};
  PencereliPlatform p;
  std::atomic<bool> bitti{false};
  int kapanis = 0;
  std::thread is;
  DonguCalisir() {
    t.kapanis = [this] { ++kapanis; };
    is = std::thread([this] {
      t.calistir(p);
      bitti = true;
    });
  }
  ~DonguCalisir() {
    if (is.joinable()) {
      t.kapat();
      is.join();
    }
  }
  HWND pencere() {
    for (int i = 0; i < 1000 && !p.hwnd; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return p.hwnd;
  }
  bool bitmesini_bekle() {
    for (int i = 0; i < 1000 && !bitti; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (bitti) is.join();
    return bitti;
  }
};

}  // namespace

TEST(TepsiDongusu, DisaridanKapatmaPencereyeKapanisCagirmaz) {
  DonguCalisir d;
  HWND h = d.pencere();
  ASSERT_TRUE(h);
  ASSERT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
  ASSERT_TRUE(d.bitmesini_bekle());
  EXPECT_TRUE(d.t.kapatildi);
  EXPECT_EQ(d.kapanis, 0);  // the program runs its shutdown after the loop
  EXPECT_FALSE(IsWindow(h));
}

TEST(TepsiDongusu, BaskaIsParcacigindanKapat) {
  DonguCalisir d;
  ASSERT_TRUE(d.pencere());
  d.t.kapat();
  d.t.kapat();
  ASSERT_TRUE(d.bitmesini_bekle());
  EXPECT_EQ(d.kapanis, 0);
}

TEST(TepsiDongusu, OturumSonundaKapanisBirKezVeDonguBiter) {
  DonguCalisir d;
  HWND h = d.pencere();
  ASSERT_TRUE(h);
  SendMessageW(h, WM_ENDSESSION, TRUE, 0);
  // The shutdown ran before the window answered.
  EXPECT_EQ(d.kapanis, 1);
  ASSERT_TRUE(d.bitmesini_bekle());
  EXPECT_EQ(d.kapanis, 1);
  EXPECT_TRUE(d.t.kapatildi);
}
#endif
