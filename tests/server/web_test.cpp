// Front-end files: the built-in package (its build step included) and the
// folder mode, through the real server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ortak/sunucu.h"
#include "server/web.h"

namespace fs = std::filesystem;

namespace {

std::string oku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const fs::path WEB = fs::path(PV_KAYNAK_KOK) / "src" / "web";
// The served files as the build laid them out (and the folder mode serves).
const fs::path SUNULAN = fs::path(PV_WEB_KAYNAGI);

void yaz(const fs::path& p, const std::string& metin) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << metin;
}

// Relative paths of a folder's regular files, this folder's CMakeLists.txt
// and hidden files left out.
std::set<std::string> klasor_dosyalari(const fs::path& kok) {
  std::set<std::string> l;
  for (const auto& e : fs::recursive_directory_iterator(kok)) {
    if (!e.is_regular_file()) continue;
    const std::string ad = fs::relative(e.path(), kok).generic_string();
    if (ad == "CMakeLists.txt" || ad[0] == '.' || ad.find("/.") != std::string::npos) continue;
    l.insert(ad);
  }
  return l;
}

}  // namespace

TEST(WebPaketi, KlasordekiHerDosyayiTasir) {
  ASSERT_NE(WEB_PAKET, nullptr);
  std::set<std::string> pakette;
  for (const auto& [ad, veri] : *WEB_PAKET) {
    pakette.insert(ad);
    ASSERT_GE(veri.size(), 2u);
    // zlib at the highest level.
    EXPECT_EQ(static_cast<unsigned char>(veri[0]), 0x78) << ad;
    EXPECT_EQ(static_cast<unsigned char>(veri[1]), 0xDA) << ad;
    EXPECT_EQ(zlib_ac(veri), oku(SUNULAN / ad)) << ad;
  }
  EXPECT_EQ(pakette, klasor_dosyalari(SUNULAN));
  EXPECT_TRUE(pakette.count("index.html"));
  // Every source is served under its own name, except the libraries under
  // kitaplik/ and the pages under sayfalar/, which are joined after
  // sayfalar.js and the generated label tables into the served one, and the
  // label tables' build script.
  std::set<std::string> kendisi;
  std::vector<std::string> sayfalar;
  for (const std::string& ad : klasor_dosyalari(WEB)) {
    if (ad.rfind("sayfalar/", 0) == 0 || ad.rfind("kitaplik/", 0) == 0)
      sayfalar.push_back(ad);
    else if (ad != "etiketler.cmake")
      kendisi.insert(ad);
  }
  EXPECT_EQ(pakette, kendisi);
  for (const std::string& ad : kendisi) {
    if (ad == "sayfalar.js") continue;
    EXPECT_EQ(oku(SUNULAN / ad), oku(WEB / ad)) << ad;
  }
  ASSERT_FALSE(sayfalar.empty());
  const std::string birlesik = oku(SUNULAN / "sayfalar.js"), bas = oku(WEB / "sayfalar.js");
  EXPECT_EQ(birlesik.compare(0, bas.size(), bas), 0);
  const std::string etiketler = oku(SUNULAN.parent_path() / "uretilen" / "etiketler.js");
  ASSERT_FALSE(etiketler.empty());
  EXPECT_EQ(birlesik.compare(bas.size(), etiketler.size(), etiketler), 0);
  size_t boy = bas.size() + etiketler.size();
  for (const std::string& ad : sayfalar) {
    const std::string parca = oku(WEB / ad);
    ASSERT_FALSE(parca.empty()) << ad;
    EXPECT_EQ(parca.back(), '\n') << ad;
    EXPECT_NE(birlesik.find(parca, bas.size()), std::string::npos) << ad;
    boy += parca.size();
  }
  EXPECT_EQ(birlesik.size(), boy);
}

TEST(WebPaketi, UzantiVeTip) {
  const std::vector<std::pair<std::string, std::string>> ornekler = {
      {"index.html", "text/html; charset=utf-8"},
      {"a/APP.JS", "application/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"assets/favicon.svg", "image/svg+xml"},
      {"x.webp", "image/webp"},
      {"f.woff2", "font/woff2"},
      {"a.map", "application/octet-stream"},
      {".htaccess", "application/octet-stream"},
      {"img.d/logo", "application/octet-stream"},
      {"a.tar.gz", "application/octet-stream"},
      {"README", "application/octet-stream"},
  };
  for (const auto& [ad, tip] : ornekler) EXPECT_EQ(icerik_tipi(ad), tip) << ad;
  EXPECT_EQ(uzanti("a.tar.gz"), ".gz");
  EXPECT_EQ(uzanti("..x.js"), ".js");
  EXPECT_EQ(uzanti("dir.d\\name"), "");
  EXPECT_THROW(zlib_ac("bozuk"), std::runtime_error);
}

TEST(WebPaketi, SunucuPakettenVerir) {
  TestSunucu s;
  const std::string index = oku(WEB / "index.html");
  for (const char* yol : {"/", "/index.html", "/?sohbet=1", "/yok.js", "/Index.html", "/kasa/12",
                          "/assets%2Ffavicon.svg", "/assets\\favicon.svg", "/%69ndex.html", "/api"}) {
    Cevap c = s.get(yol);
    EXPECT_EQ(c.durum, 200) << yol;
    EXPECT_EQ(c.baslik("Content-Type"), "text/html; charset=utf-8") << yol;
    EXPECT_EQ(c.govde, index) << yol;
    EXPECT_EQ(c.baslik("Content-Length"), std::to_string(index.size()));
    EXPECT_EQ(c.baslik("Cache-Control"), "no-store");
    EXPECT_EQ(c.baslik("X-Content-Type-Options"), "nosniff");
    EXPECT_TRUE(c.hepsi("Set-Cookie").empty());
  }
  // Every file of the package, also with doubled slashes and a query, and
  // never compressed on the wire.
  for (const auto& [ad, veri] : *WEB_PAKET) {
    for (const std::string& yol : {"/" + ad, "//" + ad, "/" + ad + "?v=2"}) {
      Cevap c = s.istek("GET", yol, "", {{"Accept-Encoding", "gzip, deflate, br"}});
      EXPECT_EQ(c.durum, 200) << yol;
      EXPECT_EQ(c.govde, oku(SUNULAN / ad)) << yol;
      EXPECT_EQ(c.baslik("Content-Type"), icerik_tipi(ad)) << yol;
      EXPECT_FALSE(c.baslik("Content-Encoding")) << yol;
      EXPECT_FALSE(c.baslik("ETag"));
      EXPECT_FALSE(c.baslik("Last-Modified"));
    }
  }
  // A range is not honoured.
  Cevap r = s.istek("GET", "/index.html", "", {{"Range", "bytes=0-3"}});
  EXPECT_EQ(r.durum, 200);
  EXPECT_EQ(r.govde, index);
}

TEST(WebKlasoru, KlasordenVerirVeDisariCikmaz) {
  const fs::path kok = test_klasoru_yap();
  const fs::path web = kok / "web";
  yaz(web / "index.html", "<p>ana</p>");
  yaz(web / "app.js", "let a = 1;");
  yaz(web / "assets" / "logo.svg", "<svg/>");
  yaz(web / "font.woff2", "w");
  yaz(web / "harita.map", "m");
  yaz(kok / "gizli.db", "GİZLİ");
  {
    SunucuAyar a;
    a.paket = nullptr;
    a.web_klasoru = web.string();
    TestSunucu s(a);
    struct Durum {
      const char* yol;
      std::string govde;
      const char* tip;
    };
    const std::vector<Durum> durumlar = {
        {"/", "<p>ana</p>", "text/html; charset=utf-8"},
        {"/app.js", "let a = 1;", "application/javascript; charset=utf-8"},
        {"//assets/logo.svg", "<svg/>", "image/svg+xml"},
        {"/font.woff2", "w", "font/woff2"},
        {"/harita.map", "m", "application/octet-stream"},
        {"/../gizli.db", "<p>ana</p>", "text/html; charset=utf-8"},
        {"/assets/../../gizli.db", "<p>ana</p>", "text/html; charset=utf-8"},
        {"/..%2Fgizli.db", "<p>ana</p>", "text/html; charset=utf-8"},
        {"/assets", "<p>ana</p>", "text/html; charset=utf-8"},  // a folder
        {"/.", "<p>ana</p>", "text/html; charset=utf-8"},
        {"/yok.js", "<p>ana</p>", "text/html; charset=utf-8"},
    };
    for (const auto& d : durumlar) {
      Cevap c = s.get(d.yol);
      EXPECT_EQ(c.durum, 200) << d.yol;
      EXPECT_EQ(c.govde, d.govde) << d.yol;
      EXPECT_EQ(c.baslik("Content-Type"), d.tip) << d.yol;
    }
    // Without index.html a name that is not found gets no answer, and the
    // server goes on serving.
    fs::remove(web / "index.html");
    Istemci i(s.port());
    EXPECT_EQ(i.ham("GET /yok HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2000), "");
    EXPECT_TRUE(i.kapandi());
    EXPECT_EQ(s.get("/app.js").govde, "let a = 1;");
  }
  fs::remove_all(kok);
}
