// The app-window setting: where "arayuz.json" lies, how it is read, the
// exact bytes a change writes, and the two routes through the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "sahte_platform.h"
#include "server/kurulum.h"
#include "storage/veritabani.h"

namespace fs = std::filesystem;

namespace {

std::string oku(const fs::path& p) {
  std::ifstream g(p, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

void yaz(const fs::path& p, const std::string& metin) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << metin;
}

class PencereAyari : public ::testing::Test {
 protected:
  void SetUp() override {
    tok = s.oturum_hazirla();
    dosya = s.klasor() / "arayuz.json";
  }
  TestSunucu s;
  std::string tok;
  fs::path dosya;
};

}  // namespace

TEST(PencereAyariYeri, SecenekVeritabaniVarsayilan) {
  kurulum();
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  Secenekler se;
  se.veri = (k / "alt" / ".." / "baska" / "kayit.db").string();
  ARGS = se;
  EXPECT_EQ(arayuz_ayar_dosyasi(), (k / "baska" / "arayuz.json").string());
  se.veri = "goreli/halvoren.db";
  ARGS = se;
  EXPECT_EQ(arayuz_ayar_dosyasi(), (fs::current_path() / "goreli" / "arayuz.json").string());
  // An empty "--veri", or none at all, and no database: beside VERI_DIR.
  se.veri = "";
  ARGS = se;
  EXPECT_EQ(arayuz_ayar_dosyasi(), (fs::path(VERI_DIR) / "arayuz.json").string());
  EXPECT_TRUE(fs::path(VERI_DIR).is_absolute());
  ARGS.reset();
  EXPECT_EQ(arayuz_ayar_dosyasi(), (fs::path(VERI_DIR) / "arayuz.json").string());
}

TEST_F(PencereAyari, DosyaVeritabaninYaninda) { EXPECT_EQ(arayuz_ayar_dosyasi(), dosya.string()); }

TEST_F(PencereAyari, OkumaYalnizcaKesinFalseKapatir) {
  struct Durum {
    std::optional<std::string> icerik;
    bool acik;
  };
  const std::vector<Durum> durumlar = {
      {std::nullopt, true},
      {"{\"pencere\": false}", false},
      {"  {\"a\": 1, \"pencere\": false}\n", false},
      {"{\"pencere\": true}", true},
      {"{\"pencere\": 0}", true},
      {"{\"pencere\": null}", true},
      {"{\"pencere\": \"false\"}", true},
      {"{\"pencere\": []}", true},
      {"{}", true},
      {"[false]", true},
      {"false", true},
      {"\xEF\xBB\xBF{\"pencere\": false}", true},  // a byte-order mark
      {"{\"pencere\": false} x", true},            // text after the value
      {"{\"pencere\": false, \"ad\": \"\xFF\"}", true},  // not UTF-8
      {"{\"pencere\": fal", true},
      {"", true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.icerik.value_or("(dosya yok)"));
    fs::remove(dosya);
    if (d.icerik) yaz(dosya, *d.icerik);
    EXPECT_EQ(pencere_modu_acik(), d.acik);
  }
  fs::remove(dosya);
  fs::create_directory(dosya);
  EXPECT_TRUE(pencere_modu_acik());
  EXPECT_EQ(arayuz_ayar_oku(), Json::object());
}

TEST_F(PencereAyari, OkumaGetiIzinDenetimi) {
  Cevap c = s.get("/api/pencere", tok);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json j = c.json();
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j.begin().key(), "etkin");
  EXPECT_TRUE(j["etkin"].is_boolean());
  EXPECT_EQ(j["acik"], true);
  yaz(dosya, "{\"pencere\": false}");
  EXPECT_EQ(s.get("/api/pencere", tok).json()["acik"], false);

  EXPECT_EQ(s.get("/api/pencere").durum, 401);
  EXPECT_EQ(s.get("/api/pencere", s.oturum_hazirla("kullanici")).durum, 403);
  EXPECT_EQ(s.post("/api/pencere", Json{{"acik", true}}, s.oturum_hazirla("kasiyer")).durum, 403);
  EXPECT_EQ(oku(dosya), "{\"pencere\": false}");
}

TEST_F(PencereAyari, YazmaDogrulukVeDosyaBaytlari) {
  struct Durum {
    std::string govde;
    bool acik;
  };
  const std::vector<Durum> durumlar = {
      {"{\"acik\": true}", true},   {"{\"acik\": false}", false}, {"{}", false},
      {"{\"acik\": 1}", true},      {"{\"acik\": 0}", false},     {"{\"acik\": 0.0}", false},
      {"{\"acik\": \"false\"}", true}, {"{\"acik\": \"0\"}", true}, {"{\"acik\": \"\"}", false},
      {"{\"acik\": null}", false},  {"{\"acik\": []}", false},    {"{\"acik\": [0]}", true},
      {"{\"acik\": {}}", false},    {"{\"acik\": {\"a\": 0}}", true}, {"[true]", false},
      {"", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    Cevap c = s.istek("POST", "/api/pencere", d.govde,
                      {{"Cookie", std::string(CEREZ) + "=" + tok}, {YAZMA_BASLIGI, YAZMA_DEGERI},
                       {"Content-Type", "application/json"}});
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"acik", d.acik}}));
    EXPECT_EQ(oku(dosya), d.acik ? "{\"pencere\": true}" : "{\"pencere\": false}");
  }
}

TEST_F(PencereAyari, YazmaDigerAnahtarlariSirasiylaKorur) {
  yaz(dosya, "{\"tema\": \"koyu\", \"pencere\": true, \"ad\": \"Çağrı Şölen\", \"liste\": [1, 2.5, {\"x\": null}]}");
  ASSERT_EQ(s.post("/api/pencere", Json{{"acik", false}}, tok).durum, 200);
  EXPECT_EQ(oku(dosya),
            "{\"tema\": \"koyu\", \"pencere\": false, \"ad\": \"Çağrı Şölen\", \"liste\": [1, 2.5, {\"x\": null}]}");
  // A new member comes after the others.
  yaz(dosya, "{\"tema\": \"a\\\"b\"}");
  ASSERT_EQ(s.post("/api/pencere", Json{{"acik", true}}, tok).durum, 200);
  EXPECT_EQ(oku(dosya), "{\"tema\": \"a\\\"b\", \"pencere\": true}");
  // A damaged file, or one that holds no object, is replaced whole.
  for (std::string bozuk : {"[1, 2]", "\xEF\xBB\xBF{\"tema\": 1}", "{bozuk"}) {
    yaz(dosya, bozuk);
    ASSERT_EQ(s.post("/api/pencere", Json{{"acik", false}}, tok).durum, 200);
    EXPECT_EQ(oku(dosya), "{\"pencere\": false}");
  }
  // No temporary file stays behind.
  int adet = 0;
  for (const auto& g : fs::directory_iterator(s.klasor()))
    if (g.path().filename().string().rfind("arayuz.json", 0) == 0) ++adet;
  EXPECT_EQ(adet, 1);
}

TEST_F(PencereAyari, YazilamazsaHata400) {
  fs::create_directory(dosya);
  Cevap c = s.post("/api/pencere", Json{{"acik", true}}, tok);
  EXPECT_EQ(c.durum, 400);
  std::string hata = c.json()["hata"].get<std::string>();
  EXPECT_EQ(hata.rfind("Ayar kaydedilemedi: ", 0), 0u) << hata;
  EXPECT_NE(hata.find("arayuz.json"), std::string::npos) << hata;
  // Reading still answers.
  EXPECT_EQ(s.get("/api/pencere", tok).durum, 200);
}

#ifndef _WIN32
TEST_F(PencereAyari, EtkinTarayiciAramasindan) {
  GeciciKlasor bin;
  SahtePlatform p;
  p.degiskenler["PATH"] = bin.yol().string();
  platform_degistir(&p);
  Json j = s.get("/api/pencere", tok).json();
  bool ozel_kurulum = fs::exists("/opt/google/chrome/chrome") || fs::exists("/opt/microsoft/msedge/msedge");
  if (!ozel_kurulum) {
    EXPECT_EQ(j["etkin"], false);
  }
  // The stored mode is still reported, and can still be changed.
  EXPECT_EQ(j["acik"], true);
  EXPECT_EQ(s.post("/api/pencere", Json{{"acik", false}}, tok).json()["acik"], false);
  fs::path chromium = bin.yol() / "chromium";
  std::ofstream(chromium) << "#!/bin/sh\n";
  fs::permissions(chromium, fs::perms::owner_all);
  EXPECT_EQ(s.get("/api/pencere", tok).json(), Json({{"etkin", true}, {"acik", false}}));
  platform_degistir(nullptr);
}
#else
TEST_F(PencereAyari, EtkinTarayiciAramasindan) {
  // Edge in the program folder that the environment names; the App Paths
  // keys of wine's registry name none.
  GeciciKlasor pf;
  SahtePlatform p;
  p.degiskenler["ProgramFiles"] = pf.yol().string();
  platform_degistir(&p);
  EXPECT_EQ(s.get("/api/pencere", tok).json()["etkin"], false);
  fs::path edge = pf.yol() / "Microsoft" / "Edge" / "Application";
  fs::create_directories(edge);
  std::ofstream(edge / "msedge.exe") << "MZ";
  EXPECT_EQ(s.post("/api/pencere", Json{{"acik", false}}, tok).json()["acik"], false);
  EXPECT_EQ(s.get("/api/pencere", tok).json(), Json({{"etkin", true}, {"acik", false}}));
  EXPECT_EQ(uygulama_tarayicisi(p), (edge / "msedge.exe").string());
  platform_degistir(nullptr);
}
#endif
