// Start with the desktop session: the autostart entry's bytes and command,
// its removal, reading it back, and the two routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "sahte_platform.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the tests compare exact bytes. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string _oku(const fs::path& y) {
  std::ifstream g(y, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

// The tests call the command builder in their own process, so the program path it is expected to
// quote is that of the running test binary, which this link names.
std::string _program() { return fs::read_symlink("/proc/self/exe").string(); }

// `exec` goes in untouched: a caller must pass it already escaped for a desktop entry, as the
// special-character test does.
std::string _girdi(const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=Polvarine\nExec=" + exec + "\nTerminal=false\n";
}

// Each test gets its own folder, fake platform and server, but the platform pointer and ARGS are
// process-wide, so SetUp installs them and TearDown must take them back.
class Baslangic : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KURULU) GTEST_SKIP() << "klasör geliştirme derlemesinde ortamdan gelir";
    klasor = gecici.yol() / "autostart";
    // Only the path is built here. The folder is not created, which lets the tests see whether the
    // code under test creates it.
    dosya = klasor / "Polvarine.desktop";
    p.degiskenler["PV_BASLANGIC_ANAHTAR"] = klasor.string();
    platform_degistir(&p);
    Secenekler s;
    // This is the default database, so the expected command carries no --veri until a test changes
    // ARGS.
    s.veri = (fs::path(VERI_DIR) / "halvoren.db").string();
    ARGS = s;
    tok = sunucu.oturum_hazirla();
  }
  void TearDown() override {
    // `p` dies with the fixture, so the global pointer to it has to be dropped first.
    platform_degistir(nullptr);
    ARGS.reset();
  }
  // Takes the body as raw text, so a test can also send an empty body or a top-level array. The
  // session cookie and the write header both go along; without the header the answer is 403.
  Cevap yaz(const std::string& govde) {
    return sunucu.istek("POST", "/api/baslangic", govde,
                        {{"Cookie", std::string(CEREZ) + "=" + tok}, {YAZMA_BASLIGI, YAZMA_DEGERI},
                         {"Content-Type", "application/json"}});
  }

  // Members are destroyed in reverse order, so the server goes before the fake platform and the
  // temporary folder it works with.
  GeciciKlasor gecici;
  fs::path klasor, dosya;
  SahtePlatform p;
  TestSunucu sunucu;
  std::string tok;
};

}  // namespace

TEST_F(Baslangic, GirdininBaytlariVeKaldirilmasi) {
  EXPECT_EQ(sunucu.get("/api/baslangic", tok).json().dump(), Json({{"etkin", true}, {"acik", false}}).dump());
  // Turning off what does not exist creates nothing.
  Cevap c = yaz("{\"acik\": false}");
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json({{"acik", false}}));
  EXPECT_FALSE(fs::exists(klasor));

  c = yaz("{\"acik\": true}");
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json({{"acik", true}}));
  EXPECT_EQ(_oku(dosya), _girdi("\"" + _program() + "\" --tarayici-acma"));
  // Mode 0644: the entry is readable by everyone, writable by its owner and not executable.
  EXPECT_EQ(fs::status(dosya).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(baslangic_oku(), baslangic_komutu());
  EXPECT_EQ(sunucu.get("/api/baslangic", tok).json(), Json({{"etkin", true}, {"acik", true}}));

  // On again overwrites with the command of now; nothing else is left.
  ARGS->port = 9000;
  ASSERT_EQ(yaz("{\"acik\": 1}").json(), Json({{"acik", true}}));
  EXPECT_EQ(_oku(dosya), _girdi("\"" + _program() + "\" --tarayici-acma --port 9000"));
  // Exactly one name in the folder shows that overwriting left no temporary or second file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(klasor), fs::directory_iterator()), 1);

  // A body without the key counts as off, so it removes the entry but leaves the folder.
  c = yaz("{}");
  EXPECT_EQ(c.json(), Json({{"acik", false}}));
  EXPECT_FALSE(fs::exists(dosya));
  EXPECT_TRUE(fs::is_directory(klasor));
}

TEST_F(Baslangic, KomutSecenekleriTasir) {
  struct Durum {
    bool lan;
    int port;
    std::string veri;  // empty: the default database
    std::string son;   // what follows the quoted program path
  };
  const std::string diger = (gecici.yol() / "başka" / "halvoren.db").string();
  // Only what differs from the defaults is carried, in the fixed order --lan, --port, --veri. Port
  // 8765 is left out while 8766 gives " --port 8766". The last row differs from the default path
  // as text yet still adds no --veri.
  const std::vector<Durum> durumlar = {
      {false, 8765, "", " --tarayici-acma"},
      {true, 9000, "", " --tarayici-acma --lan --port 9000"},
      {true, 8765, "", " --tarayici-acma --lan"},
      {false, 8766, "", " --tarayici-acma --port 8766"},
      {false, 8765, diger, " --tarayici-acma --veri \"" + diger + "\""},
      {true, 9001, diger, " --tarayici-acma --lan --port 9001 --veri \"" + diger + "\""},
      // The default database given by hand is the default: not carried.
      {false, 8765, (fs::path(VERI_DIR) / "." / "halvoren.db").string(), " --tarayici-acma"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.son);
    ARGS->lan = d.lan;
    ARGS->port = d.port;
    ARGS->veri = d.veri.empty() ? (fs::path(VERI_DIR) / "halvoren.db").string() : d.veri;
    EXPECT_EQ(baslangic_komutu(), "\"" + _program() + "\"" + d.son);
  }
}

TEST_F(Baslangic, GoreliVeOzelKarakterliVeriYolu) {
  // A relative path is made absolute against the working folder.
  ARGS->veri = "goreli/halvoren.db";
  EXPECT_EQ(baslangic_komutu(), "\"" + _program() + "\" --tarayici-acma --veri \"" +
                                    (fs::current_path() / "goreli" / "halvoren.db").string() + "\"");
  // Quotes, "$", "`", "\" and "%" stay one argument, and the entry
  // escapes them as desktop entries want.
  ARGS->veri = "/v/a\"b$c`d\\e%f/halvoren.db";
  // First layer, quoting inside the argument: a backslash goes before the quote, "$", "`" and the
  // backslash itself, while "%" stays as it is.
  const std::string komut = "\"" + _program() + "\" --tarayici-acma --veri \"/v/a\\\"b\\$c\\`d\\\\e%f/halvoren.db\"";
  EXPECT_EQ(baslangic_komutu(), komut);
  // Second layer, for the entry: every backslash of the command is doubled and "%" becomes "%%". A
  // backslash in the path is thus two in the command and four in the file.
  EXPECT_EQ(baslangic_girdisi(komut),
            _girdi("\"" + _program() + "\" --tarayici-acma --veri \"/v/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f/halvoren.db\""));
  ASSERT_EQ(yaz("{\"acik\": true}").json()["acik"], true);
  // Reading must undo both the doubled "%" and the doubled backslashes to give the command back
  // unchanged.
  EXPECT_EQ(baslangic_oku(), komut);
}

TEST_F(Baslangic, DogrulukDegerleri) {
  struct Durum {
    std::string govde;
    bool acik;
  };
  // Zero, null and empty strings, arrays or objects are off; other values are on, even the strings
  // "false" and "0" and the array [0]. A body that is empty or not an object is off, with status
  // 200 rather than an error.
  const std::vector<Durum> durumlar = {
      {"{\"acik\": true}", true},     {"{\"acik\": false}", false},  {"{\"acik\": \"false\"}", true},
      {"{\"acik\": 0}", false},       {"{\"acik\": 0.0}", false},    {"{\"acik\": -1}", true},
      {"{\"acik\": \"\"}", false},    {"{\"acik\": \"0\"}", true},   {"{\"acik\": null}", false},
      {"{\"acik\": []}", false},      {"{\"acik\": [0]}", true},     {"{\"acik\": {}}", false},
      {"{\"acik\": {\"a\": 0}}", true}, {"[true]", false},           {"", false},
  };
  // The cases share one folder, so an off case that follows an on case also checks that the
  // existing entry is removed.
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    Cevap c = yaz(d.govde);
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"acik", d.acik}}));
    EXPECT_EQ(fs::exists(dosya), d.acik);
  }
}

TEST_F(Baslangic, OkunanGirdiler) {
  struct Durum {
    std::optional<std::string> icerik;  // none: no file
    bool acik;
  };
  // Off needs a missing or empty file, or a blank Exec in the [Desktop Entry] group. A file with
  // no Exec there counts as on, which is why the empty Exec under [Baska] doesn't turn it off.
  const std::vector<Durum> durumlar = {
      {std::nullopt, false},
      {_girdi(""), false},                                   // an empty command
      {_girdi("   "), false},
      {_girdi("/usr/bin/baska-program --x"), true},          // someone else's command still counts
      {"[Desktop Entry]\nType=Application\nName=Polvarine\n", true},  // no command at all
      {"[Baska]\nExec=\n", true},
      {"", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.icerik.value_or("(dosya yok)"));
    // Clears the previous case's file, so the case without content really has none.
    fs::remove_all(klasor);
    if (d.icerik) {
      fs::create_directories(klasor);
      std::ofstream(dosya, std::ios::binary) << *d.icerik;
    }
    EXPECT_EQ(sunucu.get("/api/baslangic", tok).json(), Json({{"etkin", true}, {"acik", d.acik}}));
  }
}

TEST_F(Baslangic, KlasorYoksaAyarYok) {
  for (const char* deger : std::initializer_list<const char*>{"", nullptr}) {
    // Tests the pointer, not the text: "" sets the variable to empty, nullptr removes it. Both
    // must disable the setting.
    if (deger)
      p.degiskenler["PV_BASLANGIC_ANAHTAR"] = deger;
    else
      p.degiskenler.erase("PV_BASLANGIC_ANAHTAR");
    EXPECT_EQ(sunucu.get("/api/baslangic", tok).json(), Json({{"etkin", false}, {"acik", false}}));
    Cevap c = yaz("{\"acik\": true}");
    EXPECT_EQ(c.durum, 400);
    EXPECT_EQ(c.json(), Json({{"hata", "Bu ayar yalnızca kurulu programda kullanılabilir"}}));
  }
}

TEST_F(Baslangic, YazilamazsaHataVeIzinler) {
  // The folder's place is taken by a file.
  fs::create_directories(klasor.parent_path());
  // With a plain file at the folder's path, the entry can't be created even when the test runs as
  // root, unlike with a permission change.
  std::ofstream(klasor) << "dosya";
  Cevap c = yaz("{\"acik\": true}");
  EXPECT_EQ(c.durum, 400);
  std::string hata = c.json()["hata"].get<std::string>();
  EXPECT_EQ(hata.rfind("Başlangıç ayarı kaydedilemedi: ", 0), 0u) << hata;
  // Some reason must follow the fixed prefix; its wording is left open.
  EXPECT_GT(hata.size(), std::string("Başlangıç ayarı kaydedilemedi: ").size());
  // Off under the same file is no error: there is no entry.
  EXPECT_EQ(yaz("{\"acik\": false}").json(), Json({{"acik", false}}));
  // Neither the failed write nor the removal may touch the file in the way.
  EXPECT_EQ(_oku(klasor), "dosya");

  // No session gives 401, while a valid session of either lesser role gives 403, for reading as
  // well as for writing.
  EXPECT_EQ(sunucu.get("/api/baslangic").durum, 401);
  EXPECT_EQ(sunucu.get("/api/baslangic", sunucu.oturum_hazirla("kullanici")).durum, 403);
  EXPECT_EQ(sunucu.post("/api/baslangic", Json{{"acik", true}}, sunucu.oturum_hazirla("kasiyer")).durum, 403);
  // Without the write guard the change is refused before the handler.
  Cevap g = sunucu.istek("POST", "/api/baslangic", "{\"acik\": true}", {{"Cookie", std::string(CEREZ) + "=" + tok}});
  EXPECT_EQ(g.durum, 403);
}
