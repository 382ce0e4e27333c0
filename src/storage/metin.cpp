// The code-point rules shared by every platform: UTF-8 decoding and the
// white-space and decimal-digit tables.
#include "storage/metin.h"

#include <algorithm>
#include <iterator>

namespace {

bool _ek(unsigned char b) { return (b & 0xC0) == 0x80; }

// The first code point of each run of ten decimal digits (zero to nine).
constexpr int32_t SIFIRLAR[] = {
    0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,   0xC66,
    0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,
    0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,
    0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0,
    0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50,
    0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0,
    0x1E950, 0x1FBF0,
};

}  // namespace

// `i` must be less than s.size(), since the lead byte is read without a check. The bytes E2 82 AC
// build up 2, then 130, then 8364, which is U+20AC.
int32_t utf8_sonraki(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i++);
  if (c < 0x80) return c;
  int ek = 0;  // trail bytes still to come
  int32_t deger = 0;
  unsigned char alt = 0x80, ust = 0xBF;  // bounds of the first trail byte
  // C0 and C1 could only begin overlong two-byte forms, so they end in the last branch together
  // with stray trail bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    ek = 1;
    deger = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    ek = 2;
    deger = c & 0x0F;
    // The narrower bounds refuse overlong forms here and for F0, and values above U+10FFFF for F4.
    if (c == 0xE0) alt = 0xA0;
    if (c == 0xED) ust = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    ek = 3;
    deger = c & 0x07;
    if (c == 0xF0) alt = 0x90;
    if (c == 0xF4) ust = 0x8F;
  } else {
    return -1;
  }
  for (int k = 0; k < ek; ++k) {
    if (i >= s.size()) return -1;
    const unsigned char t = b(i);
    // The refused byte is not consumed and is read next as a possible lead byte: ED A0 80 answers
    // -1 three times, once per byte.
    if (k == 0 ? (t < alt || t > ust) : !_ek(t)) return -1;
    deger = (deger << 6) | (t & 0x3F);
    ++i;
  }
  return deger;
}

bool bosluk_mu(int32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

int ondalik_rakam(int32_t c) {
  // Finds the first run that begins after `c`, so the run before it is the only candidate; this
  // needs the table in ascending order. For 0x663 that run starts at 0x660 and the answer is 3. A
  // negative `c` lies before the first run and gives -1.
  const auto* it = std::upper_bound(std::begin(SIFIRLAR), std::end(SIFIRLAR), c);
  if (it == std::begin(SIFIRLAR)) return -1;
  const int32_t fark = c - *(it - 1);
  return fark < 10 ? static_cast<int>(fark) : -1;
}
