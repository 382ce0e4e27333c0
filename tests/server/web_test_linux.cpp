// Folder mode and a symbolic link inside the front-end folder that points
// out of it (mingw's std::filesystem makes no links on Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ortak/sunucu.h"
#include "server/web.h"

namespace fs = std::filesystem;

TEST(WebKlasoru, DisariBaglantiVerilmez) {
  const fs::path kok = test_klasoru_yap();
  const fs::path web = kok / "web";
  fs::create_directories(web);
  std::ofstream(web / "index.html", std::ios::binary) << "<p>ana</p>";
  std::ofstream(kok / "gizli.db", std::ios::binary) << "GİZLİ";
  fs::create_symlink(kok / "gizli.db", web / "bag.db");
  {
    SunucuAyar a;
    a.paket = nullptr;
    a.web_klasoru = web.string();
    TestSunucu s(a);
    Cevap c = s.get("/bag.db");
    EXPECT_EQ(c.durum, 200);
    EXPECT_EQ(c.govde, "<p>ana</p>");
    EXPECT_EQ(c.baslik("Content-Type"), "text/html; charset=utf-8");
  }
  fs::remove_all(kok);
}
