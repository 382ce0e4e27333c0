#ifdef _WIN32
// The Windows layer of the backups' platform.
#include <windows.h>

#include <system_error>

#include "backup/yedek_platform.h"
#include "storage/win_metin.h"

namespace {

// The text of a string value, as stored (not expanded); none when the key
// or the value cannot be read.
std::optional<std::string> _deger(HKEY kok, const std::wstring& yol, const wchar_t* ad) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(kok, yol.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
  std::optional<std::string> o;
  DWORD tur = 0, boy = 0;
  if (RegQueryValueExW(h, ad, nullptr, &tur, nullptr, &boy) == ERROR_SUCCESS && (tur == REG_SZ || tur == REG_EXPAND_SZ)) {
    std::vector<BYTE> veri(boy + sizeof(wchar_t));
    DWORD boy2 = boy;
    if (RegQueryValueExW(h, ad, nullptr, &tur, veri.data(), &boy2) == ERROR_SUCCESS) {
      std::wstring w(reinterpret_cast<const wchar_t*>(veri.data()), boy2 / sizeof(wchar_t));
      if (auto s = w.find(L'\0'); s != std::wstring::npos) w.resize(s);
      o = dar(w);
    }
  }
  RegCloseKey(h);
  return o;
}

}  // namespace

std::optional<std::string> WinYedekPlatform::ortam(const std::string& ad) const { return win_ortam(ad); }

std::string WinYedekPlatform::ev() const {
  if (auto u = ortam("USERPROFILE"); u && !u->empty()) return *u;
  auto surucu = ortam("HOMEDRIVE"), yol = ortam("HOMEPATH");
  if (surucu && yol && !surucu->empty() && !yol->empty()) return *surucu + *yol;
  return "";
}

std::string WinYedekPlatform::bilgisayar_adi() const {
  wchar_t ad[256] = {};
  DWORD n = static_cast<DWORD>(std::size(ad));
  if (!GetComputerNameExW(ComputerNameDnsHostname, ad, &n)) return "";
  return dar(std::wstring(ad, n));
}

std::vector<std::string> WinYedekPlatform::surucu_kokleri() const {
  return surucu_kokleri_sec(GetLogicalDrives(), [](const std::string& kok) {
    return static_cast<unsigned>(GetDriveTypeW(genis(kok).c_str()));
  });
}

std::vector<std::string> WinYedekPlatform::onedrive_hesaplari() const {
  std::vector<std::string> o;
  for (const wchar_t* hesap : {L"Personal", L"Business1"})
    if (auto d = _deger(HKEY_CURRENT_USER, std::wstring(L"Software\\Microsoft\\OneDrive\\Accounts\\") + hesap, L"UserFolder"))
      o.push_back(*d);
  return o;
}

YedekPlatform& sistem_yedek_platformu() {
  static WinYedekPlatform p;
  return p;
}
#endif
