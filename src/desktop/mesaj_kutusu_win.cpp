#ifdef _WIN32
// The message box on Windows: MessageBoxW without an owner window, kept in
// front of every other window.
// masaustu.h names the MB_ and ID constants windows.h defines as macros
// (with the same values): it comes first.
#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
// clang-format on

#include "storage/win_metin.h"

int mesaj_kutusu(Platform&, const std::string& metin, const std::string& baslik, int tur) {
  try {
    return MessageBoxW(nullptr, genis(metin).c_str(), genis(baslik).c_str(), static_cast<UINT>(kutu_turu(tur)));
  } catch (...) {
    return 0;
  }
}

int mesaj_kutusu(const std::string& metin, const std::string& baslik, int tur) {
  return mesaj_kutusu(platform(), metin, baslik, tur);
}
#endif
