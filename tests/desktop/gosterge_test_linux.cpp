// The indicator icon of a real desktop session: Xvfb and a private session
// bus are started for the test, the tray runs on the Linux platform, and
// the icon's menu is read back over the bus as an indicator host reads it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "server/program_sureci.h"

namespace fs = std::filesystem;

namespace {

// A child program whose descriptor 3 is a pipe read by the test (Xvfb's
// -displayfd, dbus-daemon's --print-address), stopped with the object.
class Cocuk {
 public:
  explicit Cocuk(std::vector<std::string> arg) {
    int boru[2];
    if (pipe2(boru, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child goes with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(boru[1], 3);  // dup2 clears close-on-exec on the copy
      int bos = open("/dev/null", O_RDWR);
      dup2(bos, 0);
      dup2(bos, 1);
      dup2(bos, 2);
      sigset_t hic;
      sigemptyset(&hic);
      sigprocmask(SIG_SETMASK, &hic, nullptr);
      std::vector<char*> v;
      for (auto& a : arg) v.push_back(a.data());
      v.push_back(nullptr);
      execv(v[0], v.data());
      _exit(127);
    }
    close(boru[1]);
    okuma_ = boru[0];
  }
  ~Cocuk() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int d;
      waitpid(pid_, &d, 0);
    }
    if (okuma_ >= 0) close(okuma_);
  }
  // The first line the child writes on descriptor 3, waiting at most 10 s.
  std::string satir() {
    std::string s;
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    fcntl(okuma_, F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < son) {
      char c;
      ssize_t n = read(okuma_, &c, 1);
      if (n == 1) {
        if (c == '\n') return s;
        s += c;
      } else if (n == 0) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return s;
  }

 private:
  pid_t pid_ = -1;
  int okuma_ = -1;
};

// Sets environment variables for the test's life and puts back the old
// values after it, so later tests of the process see none of the session.
class OrtamDegisikligi {
 public:
  void koy(const char* ad, const std::optional<std::string>& deger) {
    const char* eski = getenv(ad);
    eskiler_.push_back({ad, eski ? std::optional<std::string>(eski) : std::nullopt});
    if (deger)
      setenv(ad, deger->c_str(), 1);
    else
      unsetenv(ad);
  }
  ~OrtamDegisikligi() {
    for (auto i = eskiler_.rbegin(); i != eskiler_.rend(); ++i) {
      if (i->second)
        setenv(i->first.c_str(), i->second->c_str(), 1);
      else
        unsetenv(i->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> eskiler_;
};

// Runs a program and answers what it printed; empty on failure.
std::string _cikti(const std::vector<std::string>& arg) {
  CalismaSonucu s = platform().calistir(arg, 10000);
  return s.cikis == 0 ? s.cikti : "";
}

// Xvfb and a private session bus for the test; skipped only where the
// programs are not installed.
class Gosterge : public ::testing::Test {
 protected:
  void SetUp() override {
    auto xvfb = yolda_bul(platform(), "Xvfb");
    auto dbus = yolda_bul(platform(), "dbus-daemon");
    auto g = yolda_bul(platform(), "gdbus");
    if (!xvfb || !dbus || !g) GTEST_SKIP() << "Xvfb, dbus-daemon ya da gdbus yok";
    gdbus = *g;
    x = std::make_unique<Cocuk>(std::vector<std::string>{*xvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ekran = ":" + x->satir();
    ASSERT_NE(ekran, ":") << "Xvfb açılmadı";
    d = std::make_unique<Cocuk>(std::vector<std::string>{*dbus, "--session", "--nofork", "--print-address=3"});
    yol = d->satir();
    ASSERT_FALSE(yol.empty()) << "oturum yolu açılmadı";
  }
  void TearDown() override {
    d.reset();
    x.reset();
  }

  // The layout of the icon's menu as a host reads it, and the bus name
  // that answered; asked of every peer (or of the peer of process `pid`)
  // until one answers or `sure_ms` pass, or `dur` says stop.
  std::pair<std::string, std::string> menu_bul(int sure_ms, std::function<bool()> dur, pid_t pid = 0) {
    auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(sure_ms);
    while (std::chrono::steady_clock::now() < son && !dur()) {
      std::string adlar = yoldan({"call", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                  "--method", "org.freedesktop.DBus.ListNames"});
      std::regex ad_deseni("':[0-9.]+'");
      for (auto i = std::sregex_iterator(adlar.begin(), adlar.end(), ad_deseni); i != std::sregex_iterator(); ++i) {
        std::string ad = i->str().substr(1, i->str().size() - 2);
        if (pid) {
          std::string p = yoldan({"call", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                  "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", ad});
          if (p.find("uint32 " + std::to_string(pid) + ",") == std::string::npos) continue;
        }
        std::string c = yoldan({"call", "--dest", ad, "--object-path", "/org/ayatana/NotificationItem/polvarine/Menu",
                                "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []"});
        if (c.find("'label'") != std::string::npos) return {c, ad};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // gdbus on the test's session bus.
  std::string yoldan(const std::vector<std::string>& arg) {
    std::vector<std::string> a = {gdbus, arg.at(0), "--address", yol};
    a.insert(a.end(), arg.begin() + 1, arg.end());
    return _cikti(a);
  }

  std::string gdbus, ekran, yol;
  std::unique_ptr<Cocuk> x, d;
};

// The entries in their order, the separator between the folder and close.
void _menu_sirasi(const std::string& menu, bool ag) {
  std::vector<std::string> etiketler = {"Paneli aç", "Sohbet (bilgisayarlar arası ileti)",
                                        "Veri ve yedek klasörü", "Programı kapat"};
  if (ag) etiketler.insert(etiketler.begin() + 2, "Ağ adresi (diğer cihazlar için)");
  size_t konum = 0;
  for (const auto& e : etiketler) {
    size_t yeni = menu.find("'" + e + "'", konum);
    EXPECT_NE(yeni, std::string::npos) << e << "\n" << menu;
    if (yeni != std::string::npos) konum = yeni;
  }
  EXPECT_EQ(menu.find("Ağ adresi") != std::string::npos, ag) << menu;
  size_t ayrac = menu.find("'separator'");
  ASSERT_NE(ayrac, std::string::npos) << menu;
  EXPECT_LT(menu.find("'Veri ve yedek klasörü'"), ayrac);
  EXPECT_GT(menu.find("'Programı kapat'"), ayrac);
}

}  // namespace

TEST_F(Gosterge, MenuYoldaVeKomutCalisir) {
  OrtamDegisikligi ortam;
  ortam.koy("DISPLAY", ekran);
  ortam.koy("DBUS_SESSION_BUS_ADDRESS", yol);
  ortam.koy("WAYLAND_DISPLAY", std::nullopt);
  // No accessibility bus: its helpers would outlive the test.
  ortam.koy("NO_AT_BRIDGE", "1");
  // The data-folder command's opener is a script that notes its argument.
  GeciciKlasor k;
  fs::create_directories(k.yol() / "bin");
  const fs::path not_dosyasi = k.yol() / "acilan";
  {
    std::ofstream b(k.yol() / "bin" / "xdg-open");
    b << "#!/bin/sh\nprintf '%s' \"$1\" > '" << not_dosyasi.string() << "'\n";
  }
  fs::permissions(k.yol() / "bin" / "xdg-open", fs::perms::owner_all);
  ortam.koy("PATH", (k.yol() / "bin").string() + ":" + getenv("PATH"));

  // The balloon is a desktop notification: a notification service runs on
  // the session, and the call to it is watched on the bus.
  auto izleyici = yolda_bul(platform(), "dbus-monitor");
  auto bildirim = yolda_bul(platform(), "dunst");
  std::unique_ptr<Cocuk> izle, servis;
  if (!bildirim) izleyici.reset();
  const fs::path izlenen = k.yol() / "izlenen";
  if (izleyici) {
    std::ofstream b(k.yol() / "izle");
    b << "#!/bin/sh\necho hazir >&3\nexec '" << *izleyici << "' --address '" << yol
      << "' \"interface='org.freedesktop.Notifications',member='Notify'\" > '" << izlenen.string() << "'\n";
  }
  if (izleyici) {
    fs::permissions(k.yol() / "izle", fs::perms::owner_all);
    izle = std::make_unique<Cocuk>(std::vector<std::string>{(k.yol() / "izle").string()});
    izle->satir();
    servis = std::make_unique<Cocuk>(std::vector<std::string>{*bildirim});
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (yoldan({"call", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
                   "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"})
                   .find("true") == std::string::npos &&
           std::chrono::steady_clock::now() < son)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The monitor is in place once the bus has told it its name.
    son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (program_testi::dosya_oku(izlenen).find("NameLost") == std::string::npos &&
           std::chrono::steady_clock::now() < son)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Tepsi t("http://127.0.0.1:8765/", {"http://192.168.1.5:8765/"}, k.yol().string(), true);
  std::thread tepsi([&] { t.calistir(); });
  auto [menu, sahip] = menu_bul(20000, [&] { return t.kapatildi.load(); });
  std::string simge, acilan;
  if (!menu.empty()) {
    simge = yoldan({"call", "--dest", sahip, "--object-path", "/org/ayatana/NotificationItem/polvarine", "--method",
                    "org.freedesktop.DBus.Properties.GetAll", "org.kde.StatusNotifierItem"});
    // Choosing the data-folder entry as a host does runs its command.
    std::smatch m;
    if (std::regex_search(menu, m, std::regex("\\(([0-9]+), \\{'label': <'Veri ve yedek klasörü'>"))) {
      yoldan({"call", "--dest", sahip, "--object-path", "/org/ayatana/NotificationItem/polvarine/Menu", "--method",
              "com.canonical.dbusmenu.Event", "--", m[1].str(), "clicked", "<0>", "0"});
      auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (acilan.empty() && std::chrono::steady_clock::now() < son) {
        std::ifstream g(not_dosyasi);
        std::getline(g, acilan);
        if (acilan.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  t.kapat();
  tepsi.join();
  ASSERT_FALSE(menu.empty()) << "simgenin menüsü yolda bulunamadı";
  _menu_sirasi(menu, true);
  EXPECT_NE(simge.find("'Title': <'Polvarine 1.0.0 çalışıyor (ağ modu)'>"), std::string::npos) << simge;
  EXPECT_NE(simge.find("'Status': <'Active'>"), std::string::npos) << simge;
  EXPECT_EQ(acilan, k.yol().string());
  EXPECT_TRUE(t.kapatildi);
  if (izle) {
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string cagri;
    while ((cagri = program_testi::dosya_oku(izlenen)).find("Program saatin") == std::string::npos &&
           std::chrono::steady_clock::now() < son)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(cagri.find("string \"Polvarine çalışıyor\""), std::string::npos) << cagri;
    EXPECT_NE(cagri.find("string \"Program saatin yanındaki bu simgede çalışır. Paneli açmak için tıklayın"),
              std::string::npos) << cagri;
  }
}

// The program in tray mode starts and serves in a session with an icon
// and in one without a bus, and shuts down once at the session's end.
TEST_F(Gosterge, ProgramTepsiKipindeCalisir) {
  if (KURULU) GTEST_SKIP() << "geliştirme derlemesinde";
  for (bool yol_var : {true, false}) {
    SCOPED_TRACE(yol_var);
    GeciciKlasor k;
    int port = program_testi::bos_port();
    std::map<std::string, std::optional<std::string>> ortam = {
        {"DISPLAY", ekran}, {"NO_AT_BRIDGE", "1"},
        {"DBUS_SESSION_BUS_ADDRESS", yol_var ? std::optional<std::string>(yol) : std::nullopt}};
    program_testi::ProgramSureci p(k.yol(), {"--port", std::to_string(port), "--veri", (k.yol() / "halvoren.db").string(),
                                             "--tarayici-acma", "--tepsi"}, ortam);
    ASSERT_TRUE(p.bekle_metin("Programı kapat.\n", 20000)) << p.cikti() << p.hata();
    Istemci i(static_cast<uint16_t>(port));
    EXPECT_EQ(i.istek("GET", "/api/durum").durum, 200);
    if (yol_var) {
      auto [menu, sahip] = menu_bul(20000, [] { return false; }, p.pid());
      ASSERT_FALSE(menu.empty()) << p.hata();
      _menu_sirasi(menu, false);
    }
    p.sinyal(SIGHUP);
    EXPECT_EQ(p.bitis(10000), 0) << p.hata();
    std::string c = p.cikti();
    EXPECT_EQ(c.find("Program kapatılıyor..."), c.rfind("Program kapatılıyor...")) << c;
    EXPECT_NE(c.find("Program kapatılıyor..."), std::string::npos) << c;
  }
}
