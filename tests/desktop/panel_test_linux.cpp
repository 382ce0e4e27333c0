// Opening the panel: the browser search, the app-mode argument vector,
// raising an open app window and the fall-back to the default browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "sahte_platform.h"

namespace fs = std::filesystem;

namespace {

// Runs the panel code against a fake platform that records what would be started, with real files
// in a temporary folder. The browser search and the profile folder work on those files, so a test
// chooses its browsers by creating them.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    klasor = gecici.yol();
    fs::create_directories(klasor / "bin");
    fs::create_directories(klasor / "veri");
    // Only this folder is searched, so browsers installed on the computer cannot change a result.
    p.degiskenler["PATH"] = (klasor / "bin").string();
    p.degiskenler["HOME"] = (klasor / "ev").string();
    Secenekler s;
    // The folder of the database is also where ayar() puts arayuz.json, the file that can turn the
    // app window off. Without that file the mode is on.
    s.veri = (klasor / "veri" / "halvoren.db").string();
    ARGS = s;
    // The fall-back to the default browser needs xdg-open, so it is there from the start; the test
    // of its absence removes it.
    program("xdg-open");
  }
  void TearDown() override {
    // ARGS is global and outlives the fixture: left set, it would carry this test's data path into
    // the next one.
    ARGS.reset();
  }
  // An executable file named `ad` in the test's PATH folder.
  std::string program(const std::string& ad) {
    fs::path y = klasor / "bin" / ad;
    std::ofstream(y) << "#!/bin/sh\n";
    fs::permissions(y, fs::perms::owner_all);
    return y.string();
  }
  // Replaces the whole file; it has to be written before the panel_ac call that is to read it.
  void ayar(const std::string& metin) { std::ofstream(klasor / "veri" / "arayuz.json") << metin; }
  // The folder expected when only HOME is set. SetUp does not create it, so the first window of a
  // test finds it missing.
  std::string profil() { return (klasor / "ev" / ".local" / "share" / "Halvoren" / "Polvarine" / "Pencere").string(); }

  GeciciKlasor gecici;
  fs::path klasor;
  SahtePlatform p;
};

}  // namespace

// Programs are added from the least wanted to the most wanted and none is removed. Each step thus
// shows that the new one wins over all those before it.
TEST_F(Panel, TarayiciSirasiEdgeChromeChromium) {
  EXPECT_FALSE(uygulama_tarayicisi(p));
  // A file that may not be executed is no browser.
  std::ofstream(klasor / "bin" / "google-chrome") << "";
  // This google-chrome stays in the folder without execute permission to the end of the test, so
  // every later search has to pass it over too.
  EXPECT_FALSE(uygulama_tarayicisi(p));
  std::string chromium = program("chromium-browser");
  EXPECT_EQ(uygulama_tarayicisi(p), chromium);
  chromium = program("chromium");
  EXPECT_EQ(uygulama_tarayicisi(p), chromium);
  std::string chrome = program("google-chrome-stable");
  EXPECT_EQ(uygulama_tarayicisi(p), chrome);
  std::string edge = program("microsoft-edge-stable");
  EXPECT_EQ(uygulama_tarayicisi(p), edge);
  edge = program("microsoft-edge");
  EXPECT_EQ(uygulama_tarayicisi(p), edge);
}

TEST_F(Panel, ArgumanVektoru) {
  // The profile path has a blank in it and still is one plain entry without quotes, as the
  // arguments are passed as a vector and not as a line of text.
  std::vector<std::string> ilk = {"/usr/bin/chromium",
                                  "--app=http://127.0.0.1:8765",
                                  "--user-data-dir=/ev/Pencere klasörü",
                                  "--no-first-run",
                                  "--no-default-browser-check",
                                  "--disable-sync",
                                  "--start-maximized"};
  EXPECT_EQ(tarayici_argumanlari(p, "/usr/bin/chromium", "http://127.0.0.1:8765", "/ev/Pencere klasörü", true),
            ilk);
  // --start-maximized comes last and depends on the final parameter alone, so removing it gives
  // the list for a later start.
  ilk.pop_back();
  EXPECT_EQ(tarayici_argumanlari(p, "/usr/bin/chromium", "http://127.0.0.1:8765", "/ev/Pencere klasörü", false),
            ilk);
  // Chromium does not start as root with its sandbox on, so root gets one option more. It goes
  // before --start-maximized: 6 + 1 + 1 = 8 entries.
  p.kok_mu = true;
  auto kok = tarayici_argumanlari(p, "/usr/bin/chromium", "http://127.0.0.1:8765", "/p", true);
  ASSERT_EQ(kok.size(), 8u);
  EXPECT_EQ(kok[6], "--no-sandbox");
  EXPECT_EQ(kok[7], "--start-maximized");
}

// The override variable comes first, then XDG_DATA_HOME, then .local/share under HOME.
TEST_F(Panel, ProfilKlasoru) {
  EXPECT_EQ(pencere_profili(p), profil());
  p.degiskenler["XDG_DATA_HOME"] = "/veriler";
  EXPECT_EQ(pencere_profili(p), "/veriler/Halvoren/Polvarine/Pencere");
  // An empty variable counts as unset; taken literally it would give an empty profile path.
  p.degiskenler["PV_PENCERE_PROFIL"] = "";
  EXPECT_EQ(pencere_profili(p), "/veriler/Halvoren/Polvarine/Pencere");
  p.degiskenler["PV_PENCERE_PROFIL"] = "/baska/profil";
  // A build with KURULU set ignores the override, so the expected value depends on the build.
  EXPECT_EQ(pencere_profili(p), KURULU ? "/veriler/Halvoren/Polvarine/Pencere" : "/baska/profil");
}

TEST_F(Panel, UygulamaPenceresiAcarIlkindeEkranKaplar) {
  std::string chrome = program("google-chrome");
  // This call finds no profile folder, creates it and asks for a maximised window. The next one
  // finds the folder and leaves the option out, so seven entries become six.
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "pencere");
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "pencere");
  ASSERT_EQ(p.baslatilanlar.size(), 2u);
  std::vector<std::string> beklenen = {chrome,
                                       "--app=http://127.0.0.1:8765",
                                       "--user-data-dir=" + profil(),
                                       "--no-first-run",
                                       "--no-default-browser-check",
                                       "--disable-sync",
                                       "--start-maximized"};
  EXPECT_EQ(p.baslatilanlar[0], beklenen);
  beklenen.pop_back();
  EXPECT_EQ(p.baslatilanlar[1], beklenen);
  EXPECT_TRUE(fs::is_directory(profil()));
  // Without a display there is no window to look for.
  EXPECT_TRUE(p.calistirilanlar.empty());
}

// A usable browser is present, so the setting alone leads to the tab.
TEST_F(Panel, KipKapaliysaVarsayilanTarayici) {
  program("chromium");
  ayar("{\"pencere\": false}");
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8766"), "sekme");
  ASSERT_EQ(p.baslatilanlar.size(), 1u);
  EXPECT_EQ(p.baslatilanlar[0], (std::vector<std::string>{(klasor / "bin" / "xdg-open").string(),
                                                          "http://127.0.0.1:8766"}));
}

// Only xdg-open is in the folder. "sekme" is an ordinary result here, not an error.
TEST_F(Panel, TarayiciYoksaVarsayilanTarayici) {
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "sekme");
  ASSERT_EQ(p.baslatilanlar.size(), 1u);
  EXPECT_EQ(p.baslatilanlar[0][1], "http://127.0.0.1:8765");
}

TEST_F(Panel, ProfilYerindeDosyaVarsaHataRaporuVeSekme) {
  program("chromium");
  // The parent folders must exist, or the stream below could not create the file that stands in
  // the way.
  fs::create_directories(fs::path(profil()).parent_path());
  std::ofstream(profil()) << "dosya";
  testing::internal::CaptureStderr();
  // With a plain file at the profile path the folder cannot be made. The failure is reported on
  // standard error, the browser is not started and the page still opens through xdg-open.
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "sekme");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Uygulama penceresi açılamadı"), std::string::npos);
  ASSERT_EQ(p.baslatilanlar.size(), 1u);
  EXPECT_EQ(p.baslatilanlar[0][0], (klasor / "bin" / "xdg-open").string());
}

TEST_F(Panel, TarayiciBaslamazsaSekme) {
  program("chromium");
  int deneme = 0;
  // Refuses to start chromium and hands every other program to the recording base class. A local
  // class cannot use the test's local variables, so the counter is reached through a pointer.
  struct Reddeden : SahtePlatform {
    int* sayac;
    void ayrik_baslat(const std::vector<std::string>& arg) override {
      if (arg[0].find("chromium") != std::string::npos) {
        ++*sayac;
        throw std::system_error(EACCES, std::generic_category(), arg[0]);
      }
      SahtePlatform::ayrik_baslat(arg);
    }
  } r;
  // The pointer has no initial value and must be set before the first start.
  r.sayac = &deneme;
  // r has an environment of its own, empty at first; without this copy no program would be found.
  r.degiskenler = p.degiskenler;
  testing::internal::CaptureStderr();
  EXPECT_EQ(panel_ac(r, "http://127.0.0.1:8765"), "sekme");
  std::string hata = testing::internal::GetCapturedStderr();
  // One attempt only: the refused browser is not tried again before the fall-back.
  EXPECT_EQ(deneme, 1);
  EXPECT_NE(hata.find("Permission denied"), std::string::npos) << hata;
  // The refused start throws before it reaches the base class, so the one recorded start is the
  // fall-back.
  ASSERT_EQ(r.baslatilanlar.size(), 1u);
}

// There is nothing to fall back to after the default browser, so its failure has to reach the
// caller: first with xdg-open missing, then with it present but failing to start.
TEST_F(Panel, VarsayilanTarayiciYoksaHataCagirana) {
  fs::remove(klasor / "bin" / "xdg-open");
  EXPECT_THROW(panel_ac(p, "http://127.0.0.1:8765"), std::exception);
  p.baslatma_hatasi = true;
  program("xdg-open");
  EXPECT_THROW(panel_ac(p, "http://127.0.0.1:8765"), std::system_error);
}

// `wmctrl -l -x`: id, desktop, class, host, title.
TEST_F(Panel, AcikPencereBulunur) {
  program("chromium");
  std::string wmctrl = program("wmctrl");
  // The window search needs a display; without one no program is run for it.
  p.degiskenler["DISPLAY"] = ":0";
  struct Durum {
    std::string liste;
    // The id as text, just as wmctrl printed it, since it is handed back to wmctrl to raise the
    // window.
    std::optional<std::string> bulunan;
  };
  const std::vector<Durum> durumlar = {
      {"0x01  0 127.0.0.1__.Chromium  ev Polvarine\n", "0x01"},
      {"0x02  0 chromium.Chromium  ev Cari hesaplar - Polvarine\n", "0x02"},
      {"0x03  0 google-chrome.Google-chrome  ev Polvarine\n", "0x03"},
      {"0x04  1 msedge.Microsoft-edge  ev Polvarine\n", "0x04"},
      // a tab of an ordinary browser window, other letter case, text after the word
      {"0x05  0 chromium.Chromium  ev Polvarine - Chromium\n", std::nullopt},
      {"0x06  0 chromium.Chromium  ev polvarine\n", std::nullopt},
      {"0x07  0 chromium.Chromium  ev Polvarine \n", std::nullopt},
      // right title, another program
      {"0x08  0 Navigator.firefox  ev Polvarine\n", std::nullopt},
      // a sticky window
      {"0x09  -1 chromium.Chromium  ev Polvarine\n", std::nullopt},
      // the first of two
      {"0x0a  0 Navigator.firefox  ev Polvarine\n0x0b  0 chromium.Chromium  ev A Polvarine\n"
       "0x0c  0 chromium.Chromium  ev B Polvarine\n",
       "0x0b"},
      {"", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.liste);
    // Emptied for each row, so that entry 0 below is this row's call.
    p.calistirilanlar.clear();
    p.yanit = [&](const std::vector<std::string>&) { return CalismaSonucu{0, d.liste}; };
    EXPECT_EQ(acik_pencere_bul(p), d.bulunan);
    ASSERT_FALSE(p.calistirilanlar.empty());
    EXPECT_EQ(p.calistirilanlar[0], (std::vector<std::string>{wmctrl, "-l", "-x"}));
  }
  // A wmctrl that fails means no window found, not an error. This also replaces the last answer of
  // the loop, which refers to a row variable that is gone.
  p.yanit = [](const std::vector<std::string>&) { return CalismaSonucu{1, ""}; };
  EXPECT_FALSE(acik_pencere_bul(p));
}

TEST_F(Panel, AcikPencereOneGetirilirBaskaSeyBaslamaz) {
  program("chromium");
  std::string wmctrl = program("wmctrl");
  p.degiskenler["DISPLAY"] = ":0";
  p.yanit = [](const std::vector<std::string>& a) {
    // The listing is told by its first option; the later call that raises the window gets an empty
    // success.
    if (a[1] == "-l") return CalismaSonucu{0, "0x3a00003  0 chromium.Chromium  ev Polvarine\n"};
    return CalismaSonucu{0, ""};
  };
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765/?sohbet=1"), "one");
  EXPECT_TRUE(p.baslatilanlar.empty());
  // Two runs, the listing and then the raising. The option -i makes wmctrl take its argument as a
  // window id instead of a title.
  ASSERT_EQ(p.calistirilanlar.size(), 2u);
  EXPECT_EQ(p.calistirilanlar[1], (std::vector<std::string>{wmctrl, "-i", "-a", "0x3a00003"}));

  // `yeni` starts a second window all the same.
  p.calistirilanlar.clear();
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765", true), "pencere");
  // With `yeni` the search is skipped altogether, not merely its result ignored.
  EXPECT_TRUE(p.calistirilanlar.empty());
  // One start in all, because the first panel_ac call only raised a window.
  EXPECT_EQ(p.baslatilanlar.size(), 1u);

  // With the mode off the open window is left alone.
  ayar("{\"pencere\": false}");
  p.calistirilanlar.clear();
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "sekme");
  EXPECT_TRUE(p.calistirilanlar.empty());
}

// No wmctrl is in the folder, so xdotool does the search. It lists ids only, and the title has to
// be asked for each one: 41 is "Chromium" and is passed over, 42 ends with the product word and is
// activated.
TEST_F(Panel, XdotoolIlePencere) {
  program("chromium");
  std::string xdotool = program("xdotool");
  p.degiskenler["DISPLAY"] = ":0";
  p.yanit = [](const std::vector<std::string>& a) {
    if (a[1] == "search") return CalismaSonucu{0, "41\n42\n"};
    if (a[1] == "getwindowname") return CalismaSonucu{0, a[2] == "41" ? "Chromium\n" : "Stok - Polvarine\n"};
    return CalismaSonucu{0, ""};
  };
  EXPECT_EQ(panel_ac(p, "http://127.0.0.1:8765"), "one");
  ASSERT_FALSE(p.calistirilanlar.empty());
  // Only the last call is checked, which leaves the number and form of the searches before it
  // free.
  EXPECT_EQ(p.calistirilanlar.back(), (std::vector<std::string>{xdotool, "windowactivate", "42"}));
}
