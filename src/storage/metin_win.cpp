// Default lower-casing through the system's invariant-locale case map.
// Well-formed runs are mapped as UTF-16; ill-formed bytes pass through
// unchanged, and "İ" takes its full mapping ("i" and U+0307) first, which
// the system's one-to-one map does not make.
#include <windows.h>

#include <stdexcept>

#include "storage/metin.h"

namespace {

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
  const int nk = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, w.data(), n16, nullptr, 0, nullptr, nullptr, 0);
  if (nk <= 0) throw std::runtime_error("Küçük harfe çevrilemedi");
  std::wstring k(static_cast<size_t>(nk), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, w.data(), n16, k.data(), nk, nullptr, nullptr, 0);
  const int n8 = WideCharToMultiByte(CP_UTF8, 0, k.data(), nk, nullptr, 0, nullptr, nullptr);
  if (n8 <= 0) throw std::runtime_error("Metin UTF-8'e çevrilemedi");
  std::string out(static_cast<size_t>(n8), '\0');
  WideCharToMultiByte(CP_UTF8, 0, k.data(), nk, out.data(), n8, nullptr, nullptr);
  return out;
}

}  // namespace

std::string kucuk_harf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // A run of ASCII is mapped here, a run of other well-formed text by
    // the system, an ill-formed piece copied.
    const size_t bas = i;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) {
        const char c = s[i++];
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      }
      continue;
    }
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
      utf8_sonraki(s, i);  // the ill-formed piece
      out.append(s.substr(bas, i - bas));
    }
  }
  return out;
}
