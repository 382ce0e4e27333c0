// The hand-written text rules of storage/metin.h against ICU, whose rules
// they stand for on every platform: white space and decimal digits over
// every code point, UTF-8 decoding over every short byte sequence.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <gtest/gtest.h>

#include <string>

#include "storage/metin.h"

TEST(MetinIcu, BoslukVeRakamHerKodNoktasinda) {
  int bosluk = 0, rakam = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(bosluk_mu(c), static_cast<bool>(u_isspace(c))) << std::hex << c;
    const int beklenen = u_charType(c) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(c) : -1;
    ASSERT_EQ(ondalik_rakam(c), beklenen) << std::hex << c;
    bosluk += bosluk_mu(c);
    rakam += beklenen >= 0;
  }
  EXPECT_EQ(bosluk, 29);
  EXPECT_GT(rakam, 600);
  EXPECT_FALSE(bosluk_mu(-1));
  EXPECT_EQ(ondalik_rakam(-1), -1);
}

namespace {

// Both decoders over one byte string: the same code points (or errors) at
// the same places.
void karsilastir(const std::string& s) {
  size_t i = 0;
  int32_t j = 0;
  const auto* b = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  while (j < n) {
    UChar32 beklenen;
    U8_NEXT(b, j, n, beklenen);
    const int32_t c = utf8_sonraki(s, i);
    ASSERT_EQ(c < 0 ? -1 : c, beklenen < 0 ? -1 : beklenen) << testing::PrintToString(s);
    ASSERT_EQ(i, static_cast<size_t>(j)) << testing::PrintToString(s);
  }
  ASSERT_EQ(i, s.size());
}

}  // namespace

TEST(MetinIcu, Utf8CozumuIcuIleAyni) {
  // Every sequence of up to three bytes, the last two from the bytes where
  // the rules change, and every lead byte with such tails up to four.
  const unsigned char kenar[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  for (int a = 0; a < 256; ++a) {
    karsilastir(std::string(1, static_cast<char>(a)));
    for (unsigned char b : kenar) {
      karsilastir(std::string{static_cast<char>(a), static_cast<char>(b)});
      for (unsigned char c : kenar) {
        karsilastir(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        for (unsigned char d : kenar)
          karsilastir(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                  static_cast<char>(d)});
      }
    }
  }
}
