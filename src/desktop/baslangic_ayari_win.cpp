#ifdef _WIN32
// Start with the Windows session: the string value "Polvarine" of the
// user's Run key (HKEY_CURRENT_USER), whose data is the start command.
#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
// clang-format on

#include <stdexcept>

#include "desktop/baslangic_deposu.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "storage/win_kayit.h"
#include "storage/win_metin.h"

namespace {

struct Anahtar {
  HKEY h = nullptr;
  ~Anahtar() {
    if (h) RegCloseKey(h);
  }
};

}  // namespace

std::optional<std::string> baslangic_anahtari() {
  if (!KURULU) return dolu_ortam(platform(), "PV_BASLANGIC_ANAHTAR");
  return std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

std::string program_yolu() {
  std::wstring yol(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
    if (n == 0) return APP_DIR + "\\polvarine.exe";
    if (n < yol.size()) {
      yol.resize(n);
      return dar(yol);
    }
    yol.resize(yol.size() * 2);
  }
}

// A Windows path never holds a double quote: the quotes alone do.
std::string komut_tirnagi(const std::string& s) { return "\"" + s + "\""; }

std::optional<std::string> baslangic_degeri_oku(const std::string& anahtar) {
  auto d = kayit_degeri(HKEY_CURRENT_USER, genis(anahtar), genis(BASLANGIC_DEGER).c_str());
  if (!d) return std::nullopt;
  // A value of another kind counts as there and not empty.
  return d->metin ? d->deger : std::string("?");
}

void baslangic_degeri_yaz(const std::string& anahtar, const std::string& komut) {
  Anahtar a;
  LSTATUS r = RegCreateKeyExW(HKEY_CURRENT_USER, genis(anahtar).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &a.h,
                              nullptr);
  if (r != ERROR_SUCCESS) throw std::runtime_error(win_hata_metni(static_cast<DWORD>(r)));
  const std::wstring veri = genis(komut);
  r = RegSetValueExW(a.h, genis(BASLANGIC_DEGER).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(veri.c_str()),
                     static_cast<DWORD>((veri.size() + 1) * sizeof(wchar_t)));
  if (r != ERROR_SUCCESS) throw std::runtime_error(win_hata_metni(static_cast<DWORD>(r)));
}

void baslangic_degeri_sil(const std::string& anahtar) {
  Anahtar a;
  LSTATUS r = RegOpenKeyExW(HKEY_CURRENT_USER, genis(anahtar).c_str(), 0, KEY_SET_VALUE, &a.h);
  if (r == ERROR_FILE_NOT_FOUND) return;
  if (r != ERROR_SUCCESS) throw std::runtime_error(win_hata_metni(static_cast<DWORD>(r)));
  r = RegDeleteValueW(a.h, genis(BASLANGIC_DEGER).c_str());
  if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) throw std::runtime_error(win_hata_metni(static_cast<DWORD>(r)));
}
#endif
