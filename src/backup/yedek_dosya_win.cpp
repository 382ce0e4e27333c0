// Flushing and replacing the files of the backups, for Windows.
#include <windows.h>

#include <system_error>

#include "backup/yedek_ic.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// Reads the calling thread's last error, so it has to run straight after the failed call; another
// Windows call in between could replace the code.
std::system_error _hata(const std::string& ne) {
  return std::system_error(static_cast<int>(GetLastError()), std::system_category(), ne);
}

}  // namespace

namespace yedek_ic {

void esitle(const std::string& yol) {
  const fs::path p = dosya_yolu(yol);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return;  // renames are written through
  // FlushFileBuffers needs a handle with write access, hence GENERIC_WRITE although nothing is
  // written; the share flags admit other openers meanwhile.
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw _hata(yol);
  const bool tamam = FlushFileBuffers(h) != 0;
  // Taken before CloseHandle, which may overwrite the last error.
  const DWORD e = GetLastError();
  CloseHandle(h);
  if (!tamam) throw std::system_error(static_cast<int>(e), std::system_category(), yol);
}

void yerine_koy(const fs::path& kaynak, const fs::path& hedef) {
  // Replaces an existing target. Write-through returns only once the move is on disk, which is why
  // esitle can skip folders.
  if (!MoveFileExW(kaynak.c_str(), hedef.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw fs::filesystem_error("yerine_koy", kaynak, hedef,
                               std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

}  // namespace yedek_ic
