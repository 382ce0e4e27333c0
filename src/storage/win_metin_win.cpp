/*
 * Each conversion asks Windows for the length first and then fills a string of that size; error
 * texts and environment values pass through dar, so callers get UTF-8.
 */
#ifdef _WIN32
// UTF-8 <-> UTF-16, the system's wording of error codes, the environment.
#include <windows.h>

#include "storage/win_metin.h"

std::wstring genis(std::string_view s) {
  // Windows rejects a length of zero, so empty text returns before the call.
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string dar(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string win_hata_metni(unsigned long kod) {
  wchar_t* tampon = nullptr;
  // With ALLOCATE_BUFFER the system writes a pointer into tampon, hence the cast, and LocalFree
  // must release it. IGNORE_INSERTS leaves marks such as %1 in place, as no arguments are given.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, kod, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  std::string s;
  if (n && tampon) s = dar(std::wstring_view(tampon, n));
  if (tampon) LocalFree(tampon);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  if (s.empty()) s = "hata " + std::to_string(kod);
  return s;
}

std::optional<std::string> win_ortam(const std::string& ad) {
  const std::wstring a = genis(ad);
  // Cleared so that an error code left by an earlier call is not taken for this one's.
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetEnvironmentVariableW(a.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring d(n, L'\0');
  const DWORD m = GetEnvironmentVariableW(a.c_str(), d.data(), n);
  // n counts the closing NUL and m does not: "abc" gives n = 4 and m = 3.
  d.resize(m < n ? m : n);
  return dar(d);
}
#endif
