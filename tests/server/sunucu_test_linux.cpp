// The server when the database file is taken away under it: a file still
// open is removed and a folder put in its place (Windows refuses to remove
// an open file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ortak/sunucu.h"
#include "server/ayarlar.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

Yanit r_yaz(Baglam& c) {
  meta_yaz(c.con, "deneme", c.govde.value("deger", "x"));
  return Json{{"tamam", true}};
}

}  // namespace

TEST(SunucuHata, BaglantiAcilamazsaCevapsizKapanirVeKilitBirakilir) {
  TestSunucu s({}, {test_rota("POST", "/api/deneme/yaz", Yetki::acik, r_yaz)});
  EXPECT_EQ(s.get("/api/durum").durum, 200);
  // The database file becomes a folder: no connection can be opened.
  const auto yol = std::filesystem::path(s.db().yol);
  for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
  std::filesystem::create_directory(yol);
  for (int k = 0; k < 2; ++k) {
    Istemci i(s.port());
    const std::string ham = i.ham(std::string("POST /api/deneme/yaz HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                                      YAZMA_BASLIGI + ": 1\r\nContent-Length: 2\r\n\r\n{}",
                                  2000);
    EXPECT_EQ(ham, "");
    EXPECT_TRUE(i.kapandi());
    // The write lock was let go: the next writer is not stuck behind it.
    ASSERT_TRUE(s.db().kilit.try_lock());
    s.db().kilit.unlock();
  }
  // Front-end files need no database.
  EXPECT_EQ(s.get("/").durum, 200);
}
