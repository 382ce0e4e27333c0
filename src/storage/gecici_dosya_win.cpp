// Temporary files, for Windows: a random name taken only when CreateFileW
// made the file new (CREATE_NEW).
#include "storage/gecici_dosya.h"

#include <windows.h>

#include <system_error>

#include "storage/kripto.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

// Each failed draw costs one turn of the loop, and creation itself is the existence test, so no
// other process can slip in between.
std::string gecici_dosya(const fs::path& klasor, const std::string& onek, const std::string& sonek) {
  static const char* const HARFLER = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int deneme = 0; deneme < 100; ++deneme) {
    std::string ad = onek;
    // The remainder picks one of 62 characters: byte 200 gives index 14, 'O'.
    for (unsigned char b : guvenli_rastgele(6)) ad += HARFLER[b % 62];
    ad += sonek;
    const fs::path p = klasor / dosya_yolu(ad);
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // The empty file stays after the close and keeps the name taken.
      CloseHandle(h);
      return yol_metni(p);
    }
    // Only a name collision is worth another draw; a missing folder would fail every time.
    if (GetLastError() != ERROR_FILE_EXISTS)
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "geçici dosya");
  }
  throw std::system_error(static_cast<int>(ERROR_FILE_EXISTS), std::system_category(), "geçici dosya");
}
