// Reading requests: path, query, cookies and bodies.
#include <gtest/gtest.h>

#include <limits>

#include "istek/baglam.h"
#include "server/isleyici.h"
#include "storage/hata.h"

TEST(Istek, YolAyirma) {
  const std::vector<std::pair<std::string, std::string>> ornekler = {
      {"/api/durum", "/api/durum"},
      {"/api/belge?tur=fatura", "/api/belge"},
      {"/index.html#x?y", "/index.html"},
      {"/a/b;p=1?q=2", "/a/b"},
      {"/a;x/b", "/a;x/b"},  // only the last segment loses its parameters
      {"/assets%2Ffavicon.svg", "/assets%2Ffavicon.svg"},
      {"//style.css", "//style.css"},
      {"http://evil.example:80/api/durum?x=1", "/api/durum"},
      {"http://evil.example", ""},
      {"", ""},
      {"/", "/"},
  };
  for (const auto& [hedef, yol] : ornekler) EXPECT_EQ(yol_ayir(hedef), yol) << hedef;
  EXPECT_EQ(sorgu_ayir("/a?b=1&c=2#frag"), "b=1&c=2");
  EXPECT_EQ(sorgu_ayir("/a"), "");
}

TEST(Istek, SorguCozme) {
  auto q = sorgu_coz("tur=a&tur=b&bos=&yalniz&arti=bir+iki&harf=%C3%A7&k%C4%B1=v&kotu=%FF&yarim=%4&=x");
  EXPECT_EQ(q["tur"], "b");
  EXPECT_FALSE(q.count("bos"));
  EXPECT_FALSE(q.count("yalniz"));
  EXPECT_EQ(q["arti"], "bir iki");
  EXPECT_EQ(q["harf"], "ç");
  EXPECT_EQ(q["kı"], "v");
  EXPECT_EQ(q["kotu"], "\xEF\xBF\xBD");
  EXPECT_EQ(q["yarim"], "%4");
  EXPECT_EQ(q[""], "x");
  EXPECT_EQ(sorgu_coz("a=%2B").at("a"), "+");
  EXPECT_TRUE(sorgu_coz("").empty());
}

TEST(Istek, CerezOkuma) {
  auto oku = [](const std::string& h) { return cerezleri_oku(h); };
  EXPECT_EQ(oku("hv_oturum=abc").at("hv_oturum"), "abc");
  EXPECT_EQ(oku("a=1; hv_oturum=x1; hv_oturum=x2").at("hv_oturum"), "x2");
  EXPECT_EQ(oku("hv_oturum=\"t\\\"k\"; b=2").at("hv_oturum"), "t\"k");
  EXPECT_EQ(oku("  a=1;b=2  ;c=3").at("c"), "3");
  EXPECT_EQ(oku("hv_oturum=").at("hv_oturum"), "");
  EXPECT_TRUE(oku("").empty());
  // Other programs' cookies, however formed, leave ours as it is.
  for (const char* h : {"hv_oturum=t; Path=/; a=2; $Version=1", "Path=/; hv_oturum=t", "hv_oturum=t; yalniz; b=1",
                        "foo={\"a\":1}; hv_oturum=t", "pref=a b; hv_oturum=t", "path=/; hv_oturum=t",
                        "x=\"açık; hv_oturum=t", "=bos; ;;hv_oturum = t ;", "a=b=c; hv_oturum=t; z"}) {
    EXPECT_EQ(oku(h).at("hv_oturum"), "t") << h;
    EXPECT_EQ(Isleyici::token(std::string(h)), "t") << h;
  }
  EXPECT_EQ(oku("a=b=c").at("a"), "b=c");
  EXPECT_EQ(Isleyici::token(std::string("a=1; hv_oturum=tok")), "tok");
  EXPECT_FALSE(Isleyici::token(std::nullopt));
  EXPECT_FALSE(Isleyici::token(std::string("baska=1")));
}

TEST(Istek, GovdeCozme) {
  EXPECT_EQ(govde_coz("{\"a\": [1, 2.5, \"ş\"]}")["a"][2], "ş");
  EXPECT_TRUE(govde_coz("[1,2]").is_array());
  const std::vector<std::string> kotu = {
      "{\"a\": 1",          // cut inside an object
      "{\"a\": \"\xff\"}",  // invalid UTF-8
      "\"\\ud800\"",        // lone surrogate escape
      "\xEF\xBB\xBF{}",     // byte order mark
      "{} x",
      " ",
  };
  for (const auto& g : kotu) {
    try {
      govde_coz(g);
      ADD_FAILURE() << "kabul edildi: " << g;
    } catch (const Hata& h) {
      EXPECT_EQ(h.mesaj, "Geçersiz veri");
      EXPECT_EQ(h.kod, 400);
    }
  }
  // A number beyond a double reads as the largest double of its sign, past
  // every bound the handlers check; in a text it stays as written.
  {
    const Json j = govde_coz("{\"tutar\": 1e400, \"b\": [-2E+309, 1e-400, \"1e400\", 12.5], \"c\": \"\\\"9e999\"}");
    EXPECT_EQ(j["tutar"].get<double>(), std::numeric_limits<double>::max());
    EXPECT_EQ(j["b"][0].get<double>(), -std::numeric_limits<double>::max());
    EXPECT_EQ(j["b"][1].get<double>(), 0.0);
    EXPECT_EQ(j["b"][2], "1e400");
    EXPECT_EQ(j["b"][3].get<double>(), 12.5);
    EXPECT_EQ(j["c"], "\"9e999");
    EXPECT_EQ(govde_coz("1e400").get<double>(), std::numeric_limits<double>::max());
    // Beside such a number, the others keep their values, however written.
    const Json k = govde_coz("[1e999, 0.0e999, 0.001e310, 0.0001e312, 1.5e307, -0e400]");
    EXPECT_EQ(k[1].get<double>(), 0.0);
    EXPECT_EQ(k[2].get<double>(), 1e307);
    EXPECT_EQ(k[3].get<double>(), std::numeric_limits<double>::max());
    EXPECT_EQ(k[4].get<double>(), 1.5e307);
    EXPECT_EQ(k[5].get<double>(), 0.0);
    EXPECT_THROW(govde_coz("{\"a\": 1e400"), Hata);  // still cut short
  }
  // Deep nesting is refused before a tree is built; a moderate depth passes.
  EXPECT_THROW(govde_coz(std::string(100000, '[') + std::string(100000, ']')), Hata);
  EXPECT_NO_THROW(govde_coz(std::string(500, '[') + std::string(500, ']')));
}
