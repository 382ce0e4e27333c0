// Tray mode's logic through a fake notification area: the texts and the
// menu it shows, the click debounce, the commands with the programs they
// start, the close question's answers and the roads to the end of the
// loop. Programs are "started" by the fake platform, which records them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "sahte_platform.h"

namespace fs = std::filesystem;

namespace {

const std::string URL = "http://127.0.0.1:8766/";
const std::vector<std::string> IKI_AG = {"http://10.0.0.5:8766/", "http://192.168.1.5:8766/"};

class TepsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    klasor = gecici.yol();
    fs::create_directories(klasor / "bin");
    fs::create_directories(klasor / "veri");
    p.degiskenler["PATH"] = (klasor / "bin").string();
    p.degiskenler["HOME"] = (klasor / "ev").string();
    p.degiskenler["DISPLAY"] = ":99";
    xdg = program("xdg-open");
    zenity = program("zenity");
    Secenekler s;
    s.veri = (klasor / "veri" / "halvoren.db").string();
    ARGS = s;
    // The default browser, not an app window, so each opening is one
    // start of xdg-open with the address.
    std::ofstream(klasor / "veri" / "arayuz.json") << "{\"pencere\": false}";
    p.yanit = [this](const std::vector<std::string>&) -> CalismaSonucu {
      return {zenity_cikisi, ""};
    };
  }
  void TearDown() override { ARGS.reset(); }

  std::string program(const std::string& ad) {
    fs::path y = klasor / "bin" / ad;
    std::ofstream(y) << "#!/bin/sh\n";
    fs::permissions(y, fs::perms::owner_all);
    return y.string();
  }
  // The script steps: an event, or an event after the clock is set.
  void olay(AlanOlayi o) {
    p.alan.senaryo.push_back([o] { return o; });
  }
  void olay_saat(double t, AlanOlayi o) {
    p.alan.senaryo.push_back([this, t, o] {
      simdi = t;
      return o;
    });
  }
  // Ends the loop the way the server thread does.
  void sonra_kapat(Tepsi& t) {
    p.alan.senaryo.push_back([&t] {
      t.kapat();
      return AlanOlayi{AlanOlayi::komut, 0};
    });
  }
  // The addresses handed to xdg-open, in order.
  std::vector<std::string> acilanlar() {
    std::vector<std::string> a;
    for (const auto& b : p.baslatilanlar) {
      EXPECT_EQ(b.size(), 2u);
      EXPECT_EQ(b.at(0), xdg);
      a.push_back(b.at(1));
    }
    return a;
  }
  void saat_bagla(Tepsi& t) {
    t.saat = [this] { return simdi; };
  }

  GeciciKlasor gecici;
  fs::path klasor;
  SahtePlatform p;
  std::string xdg, zenity;
  int zenity_cikisi = 0;
  double simdi = 1000.0;
};

}  // namespace

TEST_F(TepsiTest, SimgeIlkBalonVeKaldirma) {
  for (bool bilgi : {true, false}) {
    SCOPED_TRACE(bilgi);
    p.alan = {};
    Tepsi t(URL, IKI_AG, klasor.string(), bilgi);
    sonra_kapat(t);
    t.calistir(p);
    EXPECT_FALSE(p.alan.zaman_asimi);
    EXPECT_TRUE(t.kapatildi);
    EXPECT_EQ(p.alan.ipucu, "Polvarine 1.0.0 çalışıyor (ağ modu)");
    EXPECT_EQ(p.alan.menu, t.menu());
    EXPECT_EQ(p.alan.varsayilan, Tepsi::PANEL);
    if (bilgi) {
      EXPECT_EQ(p.alan.cagrilar, (std::vector<std::string>{"ekle", "balon", "sil"}));
      EXPECT_EQ(p.alan.balon_baslik, "Polvarine çalışıyor");
      EXPECT_EQ(p.alan.balon_metin,
                "Program saatin yanındaki bu simgede çalışır. Paneli açmak için tıklayın; kapatmak için "
                "sağ tıklayıp \"Programı kapat\"ı seçin.");
    } else {
      EXPECT_EQ(p.alan.cagrilar, (std::vector<std::string>{"ekle", "sil"}));
    }
  }
}

TEST_F(TepsiTest, TiklamaBirBucukSaniyedeBirKez) {
  struct Durum {
    double saat;
    AlanOlayi olay;
    bool acar;
  };
  const AlanOlayi tik{AlanOlayi::tik}, balon{AlanOlayi::balon_tik};
  const std::vector<Durum> durumlar = {
      {1000.0, tik, true},     // the first click opens
      {1001.0, tik, false},    // a second later
      {1001.5, tik, false},    // exactly 1.5 s after the accepted one
      {1001.6, tik, true},
      {1002.0, balon, false},  // the balloon shares the debounce
      {1003.05, balon, false},
      {1003.2, balon, true},
      {1003.3, AlanOlayi{AlanOlayi::komut, Tepsi::PANEL}, true},  // the menu is never held back
      {1003.4, AlanOlayi{AlanOlayi::komut, 0}, false},
      {1004.8, tik, true},     // the menu's opening does not count as a click
  };
  Tepsi t(URL, {}, klasor.string(), false);
  saat_bagla(t);
  // Each step notes how many openings came before it.
  std::vector<size_t> once;
  for (const auto& d : durumlar)
    p.alan.senaryo.push_back([&, d] {
      once.push_back(p.baslatilanlar.size());
      simdi = d.saat;
      return d.olay;
    });
  p.alan.senaryo.push_back([&] {
    once.push_back(p.baslatilanlar.size());
    t.kapat();
    return AlanOlayi{AlanOlayi::komut, 0};
  });
  t.calistir(p);
  ASSERT_EQ(once.size(), durumlar.size() + 1);
  for (size_t i = 0; i < durumlar.size(); ++i)
    EXPECT_EQ(once[i + 1] - once[i], durumlar[i].acar ? 1u : 0u) << "saat " << durumlar[i].saat;
  for (const auto& u : acilanlar()) EXPECT_EQ(u, URL);
}

TEST_F(TepsiTest, Komutlar) {
  Tepsi t(URL, IKI_AG, klasor.string(), false);
  for (int id : {Tepsi::PANEL, Tepsi::SOHBET, Tepsi::KLASOR, 0, 99, Tepsi::AG})
    olay(AlanOlayi{AlanOlayi::komut, id});
  sonra_kapat(t);
  t.calistir(p);
  EXPECT_EQ(acilanlar(), (std::vector<std::string>{URL, URL + "?sohbet=1", klasor.string()}));
  ASSERT_EQ(p.calistirilanlar.size(), 1u);
  const auto& kutu = p.calistirilanlar[0];
  EXPECT_EQ(kutu.at(0), zenity);
  EXPECT_EQ(kutu.at(1), "--info");
  EXPECT_EQ(kutu.at(2), "--title=Polvarine - Ağ adresi");
  EXPECT_EQ(kutu.at(3), "--text=" + t.ag_metni());
}

TEST_F(TepsiTest, KapatmaSorusununCevaplari) {
  struct Durum {
    int zenity_cikisi;
    bool kapanir;
  };
  // zenity: 0 Yes, 1 No (or the box closed), anything else a failed box.
  for (const Durum& d : {Durum{0, true}, Durum{1, false}, Durum{5, false}}) {
    SCOPED_TRACE(d.zenity_cikisi);
    p.alan = {};
    p.calistirilanlar.clear();
    zenity_cikisi = d.zenity_cikisi;
    Tepsi t(URL, {}, klasor.string(), false);
    int kapanis = 0;
    t.kapanis = [&] { ++kapanis; };
    olay(AlanOlayi{AlanOlayi::komut, Tepsi::KAPAT});
    // Still running after the answer: it is the menu that answers next.
    bool sonra_calisti = false;
    p.alan.senaryo.push_back([&] {
      sonra_calisti = true;
      t.kapat();
      return AlanOlayi{AlanOlayi::komut, 0};
    });
    t.calistir(p);
    EXPECT_EQ(sonra_calisti, !d.kapanir);
    EXPECT_EQ(kapanis, 0);  // the caller shuts down after the loop
    EXPECT_EQ(p.alan.cagrilar.back(), "sil");
    ASSERT_EQ(p.calistirilanlar.size(), 1u);
    const auto& kutu = p.calistirilanlar[0];
    EXPECT_EQ(kutu.at(1), "--question");
    EXPECT_EQ(kutu.at(2), "--title=Polvarine");
    EXPECT_EQ(kutu.at(3), "--text=" + t.kapatma_sorusu());
    EXPECT_EQ(kutu.back(), "--default-cancel");  // No is the default answer
  }
}

TEST_F(TepsiTest, PanelHatasiYazilirDonguSurer) {
  fs::remove(xdg);
  Tepsi t(URL, {}, klasor.string(), false);
  olay(AlanOlayi{AlanOlayi::tik});
  olay(AlanOlayi{AlanOlayi::komut, Tepsi::PANEL});
  bool surdu = false;
  p.alan.senaryo.push_back([&] {
    surdu = true;
    t.kapat();
    return AlanOlayi{AlanOlayi::komut, 0};
  });
  testing::internal::CaptureStderr();
  t.calistir(p);
  std::string hata = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(surdu);
  EXPECT_NE(hata.find("Tepsi hatası: Varsayılan tarayıcı bulunamadı"), std::string::npos) << hata;
}

TEST_F(TepsiTest, SimgeYenidenEklenir) {
  Tepsi t(URL, IKI_AG, klasor.string(), true);
  olay(AlanOlayi{AlanOlayi::yeniden_ekle});
  sonra_kapat(t);
  t.calistir(p);
  EXPECT_EQ(p.alan.cagrilar, (std::vector<std::string>{"ekle", "balon", "ekle", "sil"}));
  EXPECT_EQ(p.alan.ipucu, t.ipucu());
  EXPECT_EQ(p.alan.menu, t.menu());
}

// ---- The roads to the end ---------------------------------------------------

TEST_F(TepsiTest, OncedenGelenKapatKaybolmaz) {
  Tepsi t(URL, {}, klasor.string(), false);
  int kapanis = 0;
  t.kapanis = [&] { ++kapanis; };
  t.kapat();
  t.calistir(p);
  EXPECT_FALSE(p.alan.zaman_asimi);
  EXPECT_TRUE(t.kapatildi);
  EXPECT_EQ(kapanis, 0);
  // After the end a further request has no effect and does not fail.
  t.kapat();
  t.kapat();
}

TEST_F(TepsiTest, BaskaIsParcacigindanKapat) {
  Tepsi t(URL, {}, klasor.string(), false);
  // The loop waits on its real descriptors: no script step is left.
  std::thread is([&] {
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!p.alan_bekliyor && std::chrono::steady_clock::now() < son) std::this_thread::yield();
    t.kapat();
  });
  t.calistir(p);
  is.join();
  EXPECT_FALSE(p.alan.zaman_asimi);
  EXPECT_TRUE(t.kapatildi);
}

TEST_F(TepsiTest, SinyallerinYollari) {
  struct Durum {
    int sinyal;
    bool oturum_sonu;  // the tray runs the shutdown itself
  };
  for (const Durum& d : {Durum{SIGTERM, true}, Durum{SIGHUP, true}, Durum{SIGINT, false}}) {
    SCOPED_TRACE(d.sinyal);
    p.alan = {};
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, d.sinyal);
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    Tepsi t(URL, {}, klasor.string(), false);
    int kapanis = 0;
    bool kapatildi_once = false;
    std::vector<std::string> cagrilar_once;
    t.kapanis = [&] {
      ++kapanis;
      kapatildi_once = t.kapatildi;
      cagrilar_once = p.alan.cagrilar;
    };
    pthread_kill(pthread_self(), d.sinyal);
    t.calistir(p);
    EXPECT_FALSE(p.alan.zaman_asimi);
    EXPECT_TRUE(t.kapatildi);
    EXPECT_EQ(kapanis, d.oturum_sonu ? 1 : 0);
    if (d.oturum_sonu) {
      EXPECT_TRUE(kapatildi_once);
      EXPECT_EQ(cagrilar_once, (std::vector<std::string>{"ekle", "sil"}));
    }
  }
}

TEST_F(TepsiTest, OturumSonuVeKapatBirlikteKapanisBirKez) {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  Tepsi t(URL, {}, klasor.string(), false);
  int kapanis = 0;
  t.kapanis = [&] {
    ++kapanis;
    // The server thread stops meanwhile and asks the tray to close.
    t.kapat();
  };
  t.kapat();
  pthread_kill(pthread_self(), SIGTERM);
  // Both are pending: the session end is taken first, runs the shutdown
  // once, and the close requests that follow it change nothing.
  t.calistir(p);
  EXPECT_EQ(kapanis, 1);
  EXPECT_TRUE(t.kapatildi);
}

TEST_F(TepsiTest, KapanisHatasiYazilirDonguBiter) {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  Tepsi t(URL, {}, klasor.string(), false);
  t.kapanis = [] { throw std::runtime_error("durdurulamadı"); };
  pthread_kill(pthread_self(), SIGTERM);
  testing::internal::CaptureStderr();
  t.calistir(p);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("durdurulamadı"), std::string::npos);
  EXPECT_TRUE(t.kapatildi);
}
