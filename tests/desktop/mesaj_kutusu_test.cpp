// The message box: the zenity dialog it asks for, the button ids its
// answers mean, and the road without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "ortak/gecici.h"
#include "sahte_platform.h"

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

// The real platform with an environment of the test's own.
class OrtamliPlatform : public Platform {
 public:
  // The whole environment ortam answers from: a name missing here counts as unset, even when the
  // process itself has it.
  std::map<std::string, std::string> degiskenler;
  std::optional<std::string> ortam(const std::string& ad) const override {
    auto i = degiskenler.find(ad);
    if (i == degiskenler.end()) return std::nullopt;
    return i->second;
  }
  // The remaining calls go to the real platform, so calistir really runs the script a test has
  // written.
  bool kok() const override { return platform().kok(); }
  void ayrik_baslat(const std::vector<std::string>& arg) override { platform().ayrik_baslat(arg); }
  CalismaSonucu calistir(const std::vector<std::string>& arg, int sure_ms) override {
    return platform().calistir(arg, sure_ms);
  }
};

// A file that does not exist gives an empty string, not an error.
std::string oku(const fs::path& p) {
  std::ifstream g(p);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

// Line ends are dropped and a final one adds no empty entry: "a\nb\n" gives a and b.
std::vector<std::string> satirlar(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream g(s);
  std::string l;
  while (std::getline(g, l)) v.push_back(l);
  return v;
}

}  // namespace
#endif

// 65536 is MB_SETFOREGROUND and 262144 is MB_TOPMOST. The button and icon bits below them must
// come through unchanged, as 292 (256 + 32 + 4) does.
TEST(MesajKutusu, TurHerZamanOndeVeUstte) {
  EXPECT_EQ(kutu_turu(64), 64 | 65536 | 262144);
  EXPECT_EQ(kutu_turu(292), 292 | 65536 | 262144);
  // The bits are set, not summed, so a type that already has them stays as it is.
  EXPECT_EQ(kutu_turu(16 | 65536 | 262144), 16 | 65536 | 262144);
}

// The low four bits of the type choose the buttons and the next four the icon. A one-button box
// takes its dialog kind from the icon, while a box with more buttons is a --question. Without icon
// bits, as in plain MB_YESNO, no --icon-name is passed.
TEST(MesajKutusu, ZenityArgumanlari) {
  struct Durum {
    int tur;
    std::vector<std::string> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {64,
       {"--info", "--title=B", "--text=M", "--no-markup", "--icon-name=dialog-information",
        "--ok-label=Tamam"}},
      {16, {"--error", "--title=B", "--text=M", "--no-markup", "--icon-name=dialog-error", "--ok-label=Tamam"}},
      {48,
       {"--warning", "--title=B", "--text=M", "--no-markup", "--icon-name=dialog-warning",
        "--ok-label=Tamam"}},
      // Yes/No, question icon, No as the default button.
      {292,
       {"--question", "--title=B", "--text=M", "--no-markup", "--icon-name=dialog-question",
        "--ok-label=Evet", "--cancel-label=Hayır", "--default-cancel"}},
      {MB_YESNO, {"--question", "--title=B", "--text=M", "--no-markup", "--ok-label=Evet", "--cancel-label=Hayır"}},
      {MB_OKCANCEL | MB_DEFBUTTON2,
       {"--question", "--title=B", "--text=M", "--no-markup", "--ok-label=Tamam", "--cancel-label=İptal",
        "--default-cancel"}},
      // Three buttons: Cancel is zenity's cancel, "Hayır" its extra button.
      {MB_YESNOCANCEL,
       {"--question", "--title=B", "--text=M", "--no-markup", "--ok-label=Evet", "--cancel-label=İptal",
        "--extra-button=Hayır"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur);
    // The type goes through kutu_turu first, so the two added bits are shown not to disturb the
    // choice of buttons and icon.
    auto a = zenity_argumanlari("M", "B", kutu_turu(d.tur));
    // An empty result must stop the test here, before it is dereferenced.
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, d.beklenen);
  }
  // The button sets known here end at MB_CANCELTRYCONTINUE, which is 6. For 7 there is no argument
  // list at all.
  EXPECT_FALSE(zenity_argumanlari("M", "B", 7));
}

// Exit code 0 is the OK button. Code 1 stands for the cancel button, the closed dialog and the
// extra button alike, and only the label printed for the extra button tells them apart. With
// MB_YESNOCANCEL, 1 and "Hayır" give IDNO, while 1 and no output give IDCANCEL.
TEST(MesajKutusu, ZenitySonucuDugmeKimligi) {
  struct Durum {
    int tur, cikis;
    std::string cikti;
    // 0 is no button's id: it says that no answer was got. The last row gets it for an unknown
    // button set, although the exit code is 0.
    int id;
  };
  const std::vector<Durum> durumlar = {
      {64, 0, "", IDOK},   {64, 1, "", IDOK},  // closing a one-button box is its OK
      {16, 0, "", IDOK},   {64, 5, "", 0},     // zenity's time-out
      {64, -1, "", 0},                         // killed or not run
      {292, 0, "", IDYES}, {292, 1, "", IDNO},
      {MB_OKCANCEL, 0, "", IDOK}, {MB_OKCANCEL, 1, "", IDCANCEL},
      {MB_YESNOCANCEL, 0, "", IDYES}, {MB_YESNOCANCEL, 1, "Hayır\n", IDNO},
      {MB_YESNOCANCEL, 1, "", IDCANCEL},  // closed: Cancel, as Escape does
      {MB_ABORTRETRYIGNORE, 0, "", IDABORT}, {MB_ABORTRETRYIGNORE, 1, "Yeniden dene\n", IDRETRY},
      {MB_ABORTRETRYIGNORE, 1, "", IDIGNORE},
      {MB_CANCELTRYCONTINUE, 0, "", IDTRYAGAIN}, {MB_CANCELTRYCONTINUE, 1, "Devam\n", IDCONTINUE},
      {MB_RETRYCANCEL, 0, "", IDRETRY},
      {9, 0, "", 0},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::to_string(d.tur) + "/" + std::to_string(d.cikis) + "/" + d.cikti);
    EXPECT_EQ(zenity_sonucu(kutu_turu(d.tur), d.cikis, d.cikti), d.id);
  }
}

#ifndef _WIN32
// The dialog itself is Linux's; on Windows MessageBoxW (it can't be
// answered without a desktop, so it is not called here).
// A fake zenity on PATH records its arguments and answers as told.
class SahteZenity : public ::testing::Test {
 protected:
  void SetUp() override {
    klasor = gecici.yol();
    fs::create_directories(klasor / "bin");
    // PATH holds the test's folder alone, so a zenity installed on the computer is not found.
    p.degiskenler["PATH"] = (klasor / "bin").string();
    // The variable only has to be there for the dialog road to be taken; the fake zenity opens no
    // display.
    p.degiskenler["DISPLAY"] = ":99";
  }
  // The script writes its arguments to the file "arg", one a line, then prints cikti and ends with
  // cikis. cikti is the format string of the shell's printf, so a backslash escape in it is
  // expanded. A second call replaces the script, and each run of the script replaces "arg".
  void zenity(int cikis, const std::string& cikti) {
    fs::path betik = klasor / "bin" / "zenity";
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, when it is run.
    std::ofstream(betik) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                         << (klasor / "arg").string() << "'\nprintf '" << cikti << "'\nexit " << cikis
                         << "\n";
    // A new file has no execute permission, and the script could not be started without it.
    fs::permissions(betik, fs::perms::owner_all);
  }
  GeciciKlasor gecici;
  fs::path klasor;
  OrtamliPlatform p;
};

TEST_F(SahteZenity, EvetHayirSorusu) {
  zenity(0, "");
  EXPECT_EQ(mesaj_kutusu(p, "Kapatılsın mı?\nİkinci satır", "Polvarine", 292), IDYES);
  auto a = satirlar(oku(klasor / "arg"));
  // Nine lines for eight arguments: the line break inside the message splits --text over two of
  // them. It reaches zenity as one argument, line break included.
  std::vector<std::string> beklenen = {"--question",         "--title=Polvarine",
                                       "--text=Kapatılsın mı?", "İkinci satır",
                                       "--no-markup",        "--icon-name=dialog-question",
                                       "--ok-label=Evet",    "--cancel-label=Hayır",
                                       "--default-cancel"};
  EXPECT_EQ(a, beklenen);
  zenity(1, "");
  EXPECT_EQ(mesaj_kutusu(p, "Kapatılsın mı?", "Polvarine", 292), IDNO);
}

TEST_F(SahteZenity, UcDugmeliKutuEkDugmeyiAdindanTanir) {
  // The script receives a backslash and an n, which its printf turns into a line end. The label
  // has to be recognised with that line end after it; unrecognised, exit code 1 would mean
  // IDCANCEL.
  zenity(1, "Hayır\\n");
  EXPECT_EQ(mesaj_kutusu(p, "Kaydedilsin mi?", "Polvarine", MB_YESNOCANCEL), IDNO);
}

TEST_F(SahteZenity, VarsayilanlarBilgiKutusu) {
  zenity(0, "");
  EXPECT_EQ(mesaj_kutusu(p, "Adres: http://192.168.1.20:8765", "Polvarine", 64), IDOK);
  auto a = satirlar(oku(klasor / "arg"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[0], "--info");
  EXPECT_EQ(a[1], "--title=Polvarine");
  EXPECT_EQ(a[2], "--text=Adres: http://192.168.1.20:8765");
}

// An exit code other than 0 and 1 is no answer. For the Yes/No box 292 this matters most: a dialog
// that failed must not pass for a "No".
TEST_F(SahteZenity, BasarisizDiyalogSifir) {
  zenity(5, "");
  EXPECT_EQ(mesaj_kutusu(p, "M", "B", 16), 0);
  zenity(255, "");
  EXPECT_EQ(mesaj_kutusu(p, "M", "B", 292), 0);
}

// The fake zenity is in place and would answer OK. With neither DISPLAY nor WAYLAND_DISPLAY set it
// is not run, which the missing "arg" file proves, and the title and text go to standard error
// instead.
TEST_F(SahteZenity, EkranYoksaStandartHataya) {
  zenity(0, "");
  p.degiskenler.erase("DISPLAY");
  testing::internal::CaptureStderr();
  int id = mesaj_kutusu(p, "Program bir hata nedeniyle başlatılamadı:", "Polvarine - Hata", 16);
  std::string hata = testing::internal::GetCapturedStderr();
  EXPECT_EQ(id, 0);
  EXPECT_EQ(hata, "Polvarine - Hata\nProgram bir hata nedeniyle başlatılamadı:\n");
  EXPECT_FALSE(fs::exists(klasor / "arg"));
}

// SetUp sets a display but writes no zenity, so the search on PATH finds nothing and the text
// takes the same road as without a display.
TEST_F(SahteZenity, ZenityYoksaStandartHataya) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(mesaj_kutusu(p, "Metin", "Başlık", 64), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Başlık\nMetin\n");
}

// The file is found on PATH but starting it throws. The exception must stay inside mesaj_kutusu
// and become 0. WAYLAND_DISPLAY is the only display variable here, so it is enough by itself.
TEST(MesajKutusu, CalistirmaHatasiSifirVeHataYok) {
  SahtePlatform p;
  GeciciKlasor gecici;
  fs::path klasor = gecici.yol();
  fs::create_directories(klasor / "bin");
  std::ofstream(klasor / "bin" / "zenity") << "#!/bin/sh\n";
  fs::permissions(klasor / "bin" / "zenity", fs::perms::owner_all);
  p.degiskenler["PATH"] = (klasor / "bin").string();
  p.degiskenler["WAYLAND_DISPLAY"] = "wayland-0";
  p.yanit = [](const std::vector<std::string>& a) -> CalismaSonucu {
    throw std::system_error(ENOEXEC, std::generic_category(), a[0]);
  };
  EXPECT_EQ(mesaj_kutusu(p, "M", "B", 64), 0);
  ASSERT_EQ(p.calistirilanlar.size(), 1u);
  // The program is started by the full path found on the test's PATH, not by its bare name.
  EXPECT_EQ(p.calistirilanlar[0][0], (klasor / "bin" / "zenity").string());
}
#endif
