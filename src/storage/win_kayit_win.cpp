/*
 * Reads a registry value in two queries, the first for its kind and size and the second for its
 * bytes, and hands text back as UTF-8 through dar.
 */
#ifdef _WIN32
#include "storage/win_kayit.h"

#include <vector>

#include "storage/win_metin.h"

std::optional<KayitDegeri> kayit_degeri(HKEY kok, const std::wstring& anahtar, const wchar_t* ad) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(kok, anahtar.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
  std::optional<KayitDegeri> o;
  DWORD tur = 0, boy = 0;
  if (RegQueryValueExW(h, ad, nullptr, &tur, nullptr, &boy) == ERROR_SUCCESS) {
    if (tur != REG_SZ && tur != REG_EXPAND_SZ) {
      o = KayitDegeri{};
    } else {
      // The spare wchar_t keeps the buffer non-empty for a value of zero bytes.
      std::vector<BYTE> veri(boy + sizeof(wchar_t));
      DWORD boy2 = boy;
      if (RegQueryValueExW(h, ad, nullptr, &tur, veri.data(), &boy2) == ERROR_SUCCESS) {
        std::wstring w(reinterpret_cast<const wchar_t*>(veri.data()), boy2 / sizeof(wchar_t));
        // Stored text may or may not end in NUL: six bytes holding "AB" and a NUL make three
        // units, cut to two.
        if (auto s = w.find(L'\0'); s != std::wstring::npos) w.resize(s);
        o = KayitDegeri{true, dar(w)};
      }
    }
  }
  RegCloseKey(h);
  return o;
}
#endif
