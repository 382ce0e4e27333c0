#ifdef _WIN32
// The Windows layer of the backups' platform.
#include <windows.h>

#include <system_error>

#include "backup/yedek_platform.h"
#include "storage/win_kayit.h"
#include "storage/win_metin.h"

namespace {

// The text of a string value, as stored (not expanded); none when the key
// or the value cannot be read, or the value is of another kind.
std::optional<std::string> _deger(HKEY kok, const std::wstring& yol, const wchar_t* ad) {
  auto d = kayit_degeri(kok, yol, ad);
  if (!d || !d->metin) return std::nullopt;
  return d->deger;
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
