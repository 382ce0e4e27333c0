// Regression cases of faults the fuzz targets found on the request path.
#include <gtest/gtest.h>

#include <chrono>

#include "ortak/sunucu.h"
#include "server/ayarlar.h"
#include "server/isleyici.h"

// A path of thousands of digits once exhausted the connection thread's
// stack in the route matcher and took the whole program down.
TEST(Saglamlik, CokUzunYolBulunamadiDer) {
  TestSunucu s;
  const std::string tok = s.oturum_hazirla();
  for (const std::string& yol : {"/api/firmalar/" + std::string(15000, '7'), "/api/" + std::string(15000, 'a')}) {
    Cevap c = s.put(yol, Json::object(), tok);
    EXPECT_EQ(c.durum, 404);
    EXPECT_EQ(c.json()["hata"], "Bulunamadı");
    c = s.get(yol, tok);
    EXPECT_EQ(c.durum, 404);
  }
  EXPECT_EQ(s.get("/api/durum").durum, 200);
}
