#ifdef _WIN32
// Opening the panel on Windows: Edge or Chrome found through the App Paths
// keys of the registry and the program folders, app windows found with
// EnumWindows and raised with SetForegroundWindow, the default browser
// reached through the shell's default action on the address.
#include "desktop/masaustu.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <filesystem>
#include <stdexcept>

#include "desktop/panel_ic.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "storage/win_kayit.h"
#include "storage/win_metin.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* PENCERE_SINIF = L"Chrome_WidgetWin_1";

bool _dosya_mi(const std::string& yol) {
  std::error_code e;
  return !yol.empty() && fs::is_regular_file(dosya_yolu(yol), e);
}

// The default value of the App Paths key of `dosya` under `kok`, without
// the double quotes around it; none when the key or the value is missing.
std::optional<std::string> _uygulama_yolu(HKEY kok, const std::wstring& dosya) {
  auto d = kayit_degeri(kok, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + dosya, nullptr);
  if (!d || !d->metin) return std::nullopt;
  const size_t bas = d->deger.find_first_not_of('"');
  if (bas == std::string::npos) return std::string();
  return d->deger.substr(bas, d->deger.find_last_not_of('"') - bas + 1);
}

std::string _birlestir(const std::string& kok, std::initializer_list<const char*> parcalar) {
  std::string s = kok;
  for (const char* p : parcalar) {
    if (!s.empty() && s.back() != '\\' && s.back() != '/') s += '\\';
    s += p;
  }
  return s;
}

HWND _hwnd(const std::string& id) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(id)));
}

BOOL CALLBACK _bak(HWND w, LPARAM lp) {
  auto* bulunan = reinterpret_cast<HWND*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  wchar_t sinif[64] = {};
  GetClassNameW(w, sinif, 64);
  if (std::wstring(sinif) != PENCERE_SINIF) return TRUE;
  // The browser's window belongs to another process: GetWindowTextW reads
  // its caption without sending it a message (GetWindowTextLengthW would
  // send one, and wait on a browser that has stopped answering).
  wchar_t metin[512] = {};
  GetWindowTextW(w, metin, 512);
  const std::wstring baslik(metin);
  const std::wstring son = genis(PENCERE_BASLIK_SONU);
  if (baslik.size() >= son.size() && baslik.compare(baslik.size() - son.size(), son.size(), son) == 0) {
    *bulunan = w;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::optional<std::string> uygulama_tarayicisi(const Platform& p) {
  std::vector<std::string> adaylar;
  auto kayit = [&](const wchar_t* dosya) {
    for (HKEY kok : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
      if (auto y = _uygulama_yolu(kok, dosya)) adaylar.push_back(*y);
  };
  kayit(L"msedge.exe");
  for (const char* d : {"ProgramFiles(x86)", "ProgramFiles"})
    if (auto k = dolu_ortam(p, d)) adaylar.push_back(_birlestir(*k, {"Microsoft", "Edge", "Application", "msedge.exe"}));
  kayit(L"chrome.exe");
  for (const char* d : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"})
    if (auto k = dolu_ortam(p, d)) adaylar.push_back(_birlestir(*k, {"Google", "Chrome", "Application", "chrome.exe"}));
  for (const auto& a : adaylar)
    if (_dosya_mi(a)) return a;
  return std::nullopt;
}

std::string pencere_profili(const Platform& p) {
  if (!KURULU)
    if (auto d = dolu_ortam(p, "PV_PENCERE_PROFIL")) return *d;
  std::string taban;
  if (auto d = dolu_ortam(p, "LOCALAPPDATA")) {
    taban = *d;
  } else if (auto u = dolu_ortam(p, "USERPROFILE")) {
    taban = *u;
  } else {
    std::string ev = dolu_ortam(p, "HOMEDRIVE").value_or("C:") + dolu_ortam(p, "HOMEPATH").value_or("\\");
    taban = ev;
  }
  return _birlestir(taban, {"Halvoren", "Polvarine", "Pencere"});
}

std::optional<std::string> acik_pencere_bul(Platform&) {
  HWND bulunan = nullptr;
  EnumWindows(_bak, reinterpret_cast<LPARAM>(&bulunan));
  if (!bulunan) return std::nullopt;
  return std::to_string(reinterpret_cast<intptr_t>(bulunan));
}

void pencereyi_one_getir(Platform&, const std::string& pencere) {
  HWND w = _hwnd(pencere);
  // Another thread's window is restored without waiting for it to answer.
  if (IsIconic(w)) {
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
      ShowWindow(w, SW_RESTORE);
    else
      ShowWindowAsync(w, SW_RESTORE);
  }
  SetForegroundWindow(w);
}

void varsayilan_tarayicida_ac(Platform&, const std::string& url) {
  // The address is handed to the shell as a document to open, never as a
  // command: only an http address of our own server comes here.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    throw std::runtime_error("Geçersiz panel adresi: " + url);
  auto r = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", genis(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  (void)r;  // whether a browser opened is not known here
}

void klasor_ac(Platform&, const std::string& klasor) {
  // A folder that cannot be shown is not worth a message.
  ShellExecuteW(nullptr, L"open", genis(klasor).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
#endif
