// The Turkish lower-casing of the value helpers against the system's own
// Turkish rules (LCMapStringEx with tr-TR linguistic casing).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "storage/win_metin.h"
#include "storage/yardimci.h"

namespace {

// The length is passed explicitly, so no terminator is counted in n. A failed call returns 0 and
// gives an empty string.
std::string sistemin_turkcesi(const std::string& s) {
  const std::wstring w = genis(s);
  std::wstring k(w.size() * 2 + 8, L'\0');
  const int n = LCMapStringEx(L"tr-TR", LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, w.data(), static_cast<int>(w.size()),
                              k.data(), static_cast<int>(k.size()), nullptr, nullptr, 0);
  k.resize(static_cast<size_t>(n > 0 ? n : 0));
  return dar(k);
}

}  // namespace

TEST(TurkceHarfWin, SisteminTurkceKurallariylaAyni) {
  const char* const tablo[] = {
      "IİŞĞÜÖÇ",
      "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ",
      "abcçdefgğhıijklmnoöprsştuüvyz",
      "KIRMIZI İĞNE, IŞIK; İZMİR 1234",
      "Ağaç Ürünleri Şirketi",
  };
  for (const char* s : tablo) EXPECT_EQ(trlow(s), sistemin_turkcesi(s)) << s;
  // Pins the system's answer to a literal; otherwise the comparison above could not show that the
  // reference itself follows the Turkish pairs I/ı and İ/i.
  EXPECT_EQ(sistemin_turkcesi("IİŞĞÜÖÇ"), "ıişğüöç");
}
