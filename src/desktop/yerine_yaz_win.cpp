/*
 * Each call writes its own uniquely named temporary file, and only the final move touches the
 * target. Once that file exists, a failure is handed to _hata, which deletes it and throws with
 * the Windows error code.
 */
#ifdef _WIN32
// Writing a small file whole: a temporary file beside it, flushed, then
// moved over the old one in one step.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "storage/win_metin.h"
#include "desktop/yerine_yaz.h"

namespace {

[[noreturn]] void _hata(DWORD e, const std::string& yol, const std::wstring& gecici) {
  if (!gecici.empty()) DeleteFileW(gecici.c_str());
  throw std::system_error(static_cast<int>(e), std::system_category(), "'" + yol + "'");
}

}  // namespace

void yerine_yaz(const std::string& yol, const std::string& metin) {
  static std::atomic<unsigned> sayac{0};
  const std::wstring hedef = genis(yol);
  // The process id keeps programs apart and the counter keeps threads apart; CREATE_NEW then fails
  // rather than reuse an existing file.
  const std::wstring gecici = hedef + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                              std::to_wstring(sayac.fetch_add(1)) + L".tmp";
  HANDLE h = CreateFileW(gecici.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) _hata(GetLastError(), yol, L"");
  size_t yazilan = 0;
  while (yazilan < metin.size()) {
    DWORD n = 0;
    // WriteFile takes a 32-bit length, so the text goes out in pieces of at most 1 MiB.
    DWORD istek = static_cast<DWORD>(std::min<size_t>(metin.size() - yazilan, 1u << 20));
    if (!WriteFile(h, metin.data() + yazilan, istek, &n, nullptr)) {
      // Read before CloseHandle, which may replace the last error.
      DWORD e = GetLastError();
      CloseHandle(h);
      _hata(e, yol, gecici);
    }
    yazilan += n;
  }
  if (!FlushFileBuffers(h)) {
    DWORD e = GetLastError();
    CloseHandle(h);
    _hata(e, yol, gecici);
  }
  // The handle was opened without sharing, so the move would fail while it is open.
  CloseHandle(h);
  if (!MoveFileExW(gecici.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    _hata(GetLastError(), yol, gecici);
}
#endif
