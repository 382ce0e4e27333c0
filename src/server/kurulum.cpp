// The program-wide settings and the one set-up that makes them, with the
// route table, in a fixed order before main reads its command line.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

#include "server/kurulum.h"

#include "istek/ayarlar.h"
#include "server/rota.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// The normalised absolute form of a folder, without a trailing separator
// (the root stays "/", on Windows a drive's root such as C:\ does).
std::string _klasor_bicimi(const fs::path& p) {
  std::error_code e;
  fs::path k = fs::weakly_canonical(fs::absolute(p), e);
  if (e) k = fs::absolute(p).lexically_normal();
  std::string s = yol_metni(k);
#ifdef _WIN32
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\') && dosya_yolu(s).has_relative_path()) s.pop_back();
#else
  while (s.size() > 1 && s.back() == '/') s.pop_back();
#endif
  return s;
}

// The folder of the running executable, as the system reports it for this
// process (not the name it was started by, nor the working folder).
std::string _program_klasoru() {
#ifdef _WIN32
  std::wstring ad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, ad.data(), static_cast<DWORD>(ad.size()));
    if (n == 0) return _klasor_bicimi(fs::current_path());
    if (n < ad.size()) {
      ad.resize(n);
      break;
    }
    ad.resize(ad.size() * 2);
  }
  return _klasor_bicimi(fs::path(ad).parent_path());
#else
  std::error_code e;
  fs::path exe = fs::read_symlink("/proc/self/exe", e);
  if (e) return _klasor_bicimi(fs::current_path());
  return _klasor_bicimi(exe.parent_path());
#endif
}

}  // namespace

void kurulum() {
  // 1. Settings: the folders (VERSION, KURULU, OTURUM_SURE and CEREZ are
  //    constants; the front-end package is a constant table).
  APP_DIR = KURULU ? _program_klasoru() : _klasor_bicimi(dosya_yolu(PV_KAYNAK_DIZINI));
  VERI_DIR = yol_metni(dosya_yolu(APP_DIR) / "veri");
  // The front-end files beside the installed program; in a development
  // run the served files the build laid out from the sources (the build
  // folder's "web").
  WEB_DIR = KURULU ? yol_metni(dosya_yolu(APP_DIR) / "web") : _klasor_bicimi(dosya_yolu(PV_WEB_KAYNAGI));
  // 2. The storage core: no database yet.
  DB = nullptr;
  // 3. Backups: their settings and lock are constants of their own files.
  // 4.-5. The route table, in its registration order.
  rotalari_kaydet();
  // 6. The holders main fills.
  ARGS.reset();
  TEPSI = false;
}
