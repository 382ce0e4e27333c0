// The server when the database file is taken away under it: a file still
// open is removed and a folder put in its place (Windows refuses to remove
// an open file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "istek/ayarlar.h"
#include "ortak/sunucu.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

Yanit r_yaz(Baglam& c) {
  meta_yaz(c.con, "deneme", c.govde.value("deger", "x"));
  return Json{{"tamam", true}};
}

}  // namespace

TEST(SunucuHata, BaglantiAcilamazsa503VeKilitBirakilir) {
  TestSunucu s({}, {test_rota("POST", "/api/deneme/yaz", Yetki::acik, r_yaz)});
  EXPECT_EQ(s.get("/api/durum").durum, 200);
  // The database file becomes a folder: no connection can be opened.
  const auto yol = std::filesystem::path(s.db().yol);
  for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
  std::filesystem::create_directory(yol);
  for (const char* hedef : {"/api/deneme/yaz", "/api/durum"}) {
    SCOPED_TRACE(hedef);
    testing::internal::CaptureStderr();
    Istemci i(s.port());
    const bool yazan = std::string(hedef) == "/api/deneme/yaz";
    const Cevap c = yazan ? i.istek("POST", hedef, "{}", {{YAZMA_BASLIGI, "1"}}) : i.istek("GET", hedef);
    const std::string gunluk = testing::internal::GetCapturedStderr();
    // Told so in its own words, and the cause goes to the log.
    EXPECT_EQ(c.durum, 503);
    EXPECT_EQ(c.json()["hata"], "Veritabanına şu an ulaşılamıyor, lütfen biraz sonra yeniden deneyin.");
    EXPECT_NE(gunluk.find("Veritabanı bağlantısı açılamadı"), std::string::npos) << gunluk;
    // The write lock was let go: the next writer is not stuck behind it.
    ASSERT_TRUE(s.db().kilit.try_lock());
    s.db().kilit.unlock();
  }
  // Front-end files need no database.
  EXPECT_EQ(s.get("/").durum, 200);
}
