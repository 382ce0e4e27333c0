// Default lower-casing through the system's invariant-locale case map.
// Well-formed runs are mapped as UTF-16; ill-formed bytes pass through
// unchanged, and "İ" takes its full mapping ("i" and U+0307) first, which
// the system's one-to-one map does not make.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "storage/metin.h"

namespace {

std::wstring _esle(const std::wstring& w, DWORD bayrak) {
  const int n = static_cast<int>(w.size());
  const int nk = LCMapStringEx(LOCALE_NAME_INVARIANT, bayrak, w.data(), n, nullptr, 0, nullptr, nullptr, 0);
  if (nk <= 0) throw std::runtime_error("Büyük/küçük harf eşlenemedi");
  std::wstring k(static_cast<size_t>(nk), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, bayrak, w.data(), n, k.data(), nk, nullptr, nullptr, 0);
  return k;
}

// Characters that a word's letters may carry between them without ending
// it: combining marks, format characters, apostrophes and the marks that
// stand inside words.
bool _harf_arasi(const std::wstring& w, size_t i) {
  switch (w[i]) {
    case 0x27: case 0x2E: case 0x3A: case 0x5E: case 0x60: case 0xA8: case 0xAD: case 0xAF: case 0xB4:
    case 0xB7: case 0xB8: case 0x387: case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFEFF:
      return true;
    default:
      break;
  }
  if (w[i] >= 0x200B && w[i] <= 0x200F) return true;
  WORD tur = 0;
  return GetStringTypeW(CT_CTYPE3, &w[i], 1, &tur) && (tur & C3_NONSPACING);
}

// Unicode's final-sigma rule, which the system's one-to-one map lacks: a
// capital sigma that ends a word (a cased letter before it, none after it,
// marks inside the word skipped) becomes "ς" rather than "σ". `w` is the
// text before lower-casing, `k` after it.
void _son_sigma(const std::wstring& w, std::wstring& k) {
  if (w.find(L'\x03A3') == std::wstring::npos || k.size() != w.size()) return;
  const std::wstring b = _esle(w, LCMAP_UPPERCASE);
  if (b.size() != w.size()) return;
  const auto harfli = [&](size_t i) { return w[i] != k[i] || w[i] != b[i]; };
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] != 0x03A3) continue;
    size_t j = i;
    while (j > 0 && _harf_arasi(w, j - 1)) --j;
    if (j == 0 || !harfli(j - 1)) continue;
    j = i + 1;
    while (j < w.size() && _harf_arasi(w, j)) ++j;
    if (j < w.size() && harfli(j)) continue;
    k[i] = 0x03C2;
  }
}

std::string _eslenen(std::string_view parca) {
  std::string girdi;
  girdi.reserve(parca.size());
  for (size_t p = 0; p < parca.size();) {
    if (parca.compare(p, 2, "\xC4\xB0") == 0) {
      girdi += "i\xCC\x87";
      p += 2;
    } else {
      girdi += parca[p++];
    }
  }
  const int n16 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, girdi.data(), static_cast<int>(girdi.size()),
                                      nullptr, 0);
  if (n16 <= 0) throw std::runtime_error("Metin UTF-16'ya çevrilemedi");
  std::wstring w(static_cast<size_t>(n16), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, girdi.data(), static_cast<int>(girdi.size()), w.data(), n16);
  std::wstring k = _esle(w, LCMAP_LOWERCASE);
  _son_sigma(w, k);
  const int n8 = WideCharToMultiByte(CP_UTF8, 0, k.data(), static_cast<int>(k.size()), nullptr, 0, nullptr, nullptr);
  if (n8 <= 0) throw std::runtime_error("Metin UTF-8'e çevrilemedi");
  std::string out(static_cast<size_t>(n8), '\0');
  WideCharToMultiByte(CP_UTF8, 0, k.data(), static_cast<int>(k.size()), out.data(), n8, nullptr, nullptr);
  return out;
}

}  // namespace

std::string kucuk_harf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char c : s) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  // Each well-formed run is mapped by the system, each ill-formed piece copied.
  size_t i = 0;
  while (i < s.size()) {
    const size_t bas = i;
    size_t j = i;
    while (j < s.size()) {
      size_t k = j;
      if (utf8_sonraki(s, k) < 0) break;
      j = k;
    }
    if (j > bas) {
      out += _eslenen(s.substr(bas, j - bas));
      i = j;
    } else {
      utf8_sonraki(s, i);
      out.append(s.substr(bas, i - bas));
    }
  }
  return out;
}
