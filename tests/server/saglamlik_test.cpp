// Regression cases of faults the fuzz targets found on the request path.
#include <gtest/gtest.h>

#include <chrono>

#include "istek/ayarlar.h"
#include "ortak/sunucu.h"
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

// A Cookie header of thousands of pairs was read in quadratic time (over a
// minute for 13 KB): the date pattern was searched from every position of
// the whole remaining header for every value.
TEST(Saglamlik, CokCerezliBaslikHizliOkunur) {
  std::string h;
  for (int i = 0; i < 3000; ++i) h += "c" + std::to_string(i) + "=d; ";
  h += "tarihli=Wed, 21 Oct 2015 07:28:00 GMT; " + std::string(CEREZ) + "=belirtec";
  const auto bas = std::chrono::steady_clock::now();
  const auto c = cerezleri_oku(h);
  const double sn = std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
  EXPECT_EQ(c.at(CEREZ), "belirtec");
  EXPECT_EQ(c.at("tarihli"), "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_EQ(c.size(), 3002u);
  EXPECT_LT(sn, 3.0);
}

// Browsers send every cookie of 127.0.0.1, whatever program on whatever
// port set it: a foreign cookie beside ours, however formed, leaves the
// user signed in.
TEST(Saglamlik, YabanciCerezOturumuDusurmez) {
  TestSunucu s;
  const std::string tok = s.oturum_hazirla();
  const std::string bizim = std::string(CEREZ) + "=" + tok;
  for (const std::string& h : {bizim, "foo={\"a\":1}; " + bizim, "pref=a b; " + bizim, "path=/; " + bizim,
                               bizim + "; Path=/; yalniz", "$Version=1; " + bizim + "; x=\"kapanmayan",
                               "a=1;" + bizim + ";b=[2]"}) {
    const Cevap c = s.istek("GET", "/api/durum", "", {{"Cookie", h}});
    ASSERT_EQ(c.durum, 200) << h;
    EXPECT_TRUE(c.json()["kullanici"].is_object()) << h << ": " << c.govde;
    // A write with a body, whose session is read before the body.
    const Cevap w = s.istek("POST", "/api/sohbet/okundu", "{}", {{"Cookie", h}, {YAZMA_BASLIGI, "1"}});
    EXPECT_NE(w.durum, 401) << h << ": " << w.govde;
  }
  // Without ours, no session.
  EXPECT_TRUE(s.istek("GET", "/api/durum", "", {{"Cookie", "foo={\"a\":1}; hv_oturumx=" + tok}})
                  .json()["kullanici"]
                  .is_null());
}
