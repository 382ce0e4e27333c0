// The JSON text of answers: layout, escaping and number forms.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "istek/json_yaz.h"

// Compares the text json_metni gives with literals written by hand, one test per kind of value:
// doubles, non-finite doubles, nested containers, and strings with escapes or broken UTF-8. The
// tests share no state. The last one also calls utf8_onar and utf8_gecerli directly, which checks
// repair and validity without the quotes around them.
TEST(JsonYaz, OndalikSayilarKisaVeGeriOkunur) {
  // The pairs sit on both sides of each change of form: 0.0001 stays positional while 0.00001
  // becomes 1e-05, and 9999999999999998.0 stays positional while 1e16 becomes 1e+16.
  const std::vector<std::pair<double, std::string>> ornekler = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {20.0, "20.0"},
      {100.0, "100.0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {12345.678, "12345.678"},
      {-1234.5, "-1234.5"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {1e22, "1e+22"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {-2.5e-5, "-2.5e-05"},
  };
  for (const auto& [d, beklenen] : ornekler) {
    EXPECT_EQ(json_metni(Json(d)), beklenen) << d;
    double geri = 0;
    std::from_chars(beklenen.data(), beklenen.data() + beklenen.size(), geri);
    // -0.0 equals 0.0 here, so only the text comparison above holds the sign.
    EXPECT_EQ(geri, d) << beklenen;
  }
}

TEST(JsonYaz, SonsuzVeNaNNullOlur) {
  EXPECT_EQ(json_metni(Json(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(json_metni(Json(std::nan(""))), "null");
}

TEST(JsonYaz, AyiricilarVeUyeSirasi) {
  Json j = Json::object();
  // z goes in before a and must come out first: members keep the order of insertion.
  j["z"] = 1;
  j["a"] = Json::array({1, "iki", nullptr, true, false, 2.0});
  j["m"] = Json::object();
  j["b"] = Json::array();
  j["i"] = Json{{"x", -5}, {"y", 18446744073709551615ULL}};
  EXPECT_EQ(json_metni(j),
            "{\"z\": 1, \"a\": [1, \"iki\", null, true, false, 2.0], \"m\": {}, \"b\": [], "
            "\"i\": {\"x\": -5, \"y\": 18446744073709551615}}");
}

TEST(JsonYaz, MetinHamUtf8VeYalnizGerekenKacislar) {
  EXPECT_EQ(json_metni(Json("Şişli ğüç İı €😀")), "\"Şişli ğüç İı €😀\"");
  EXPECT_EQ(json_metni(Json("a\"b\\c/d")), "\"a\\\"b\\\\c/d\"");
  EXPECT_EQ(json_metni(Json(std::string("\n\r\t\b\f\x01\x1f\x7f", 8))),
            "\"\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\"");
  // The explicit length carries the NUL into the string; without it the text would end after a.
  EXPECT_EQ(json_metni(Json(std::string("a\0b", 3))), "\"a\\u0000b\"");
}

TEST(JsonYaz, GecersizUtf8YerineGecenKarakter) {
  // A lone continuation byte, a cut sequence and an overlong form each
  // become one U+FFFD per maximal invalid part.
  EXPECT_EQ(json_metni(Json(std::string("a\x80z"))), "\"a\xEF\xBF\xBDz\"");
  EXPECT_EQ(json_metni(Json(std::string("a\xE2\x82z"))), "\"a\xEF\xBF\xBDz\"");
  // Neither byte can begin a valid sequence, so two bytes give two marks, while the cut E2 82
  // above gives one.
  EXPECT_EQ(utf8_onar("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_onar("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_TRUE(utf8_gecerli("Çalışkan"));
  EXPECT_FALSE(utf8_gecerli("\xF5\x80\x80\x80"));
}
