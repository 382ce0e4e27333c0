#pragma once
// Reading a value of the Windows registry as text.
#include <windows.h>

#include <optional>
#include <string>

struct KayitDegeri {
  bool metin = false;  // REG_SZ or REG_EXPAND_SZ (stored unexpanded)
  std::string deger;   // the text up to its first NUL; empty for other kinds
};

// The value `ad` (null: the key's default value) of the key `anahtar`
// under `kok`; none when the key or the value cannot be read.
std::optional<KayitDegeri> kayit_degeri(HKEY kok, const std::wstring& anahtar, const wchar_t* ad);
