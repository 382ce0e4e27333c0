#pragma once
// The desktop shell as the rest of the program sees it: the message box,
// opening the panel, the app-window setting with its two routes, and the
// notification-area icon of tray mode.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/baglam.h"
#include "storage/json.h"

class Platform;

// ---- Message box ----------------------------------------------------------

// Windows box-type bits the callers combine (buttons, icon, default button).
inline constexpr int MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3,
                     MB_YESNO = 4, MB_RETRYCANCEL = 5, MB_CANCELTRYCONTINUE = 6;
inline constexpr int MB_ICONERROR = 16, MB_ICONQUESTION = 32, MB_ICONWARNING = 48,
                     MB_ICONINFORMATION = 64;
inline constexpr int MB_DEFBUTTON2 = 256, MB_DEFBUTTON3 = 512;
inline constexpr int MB_SETFOREGROUND = 65536, MB_TOPMOST = 262144;
// Button identifiers of the answer.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
                     IDNO = 7, IDTRYAGAIN = 10, IDCONTINUE = 11;

// Shows a modal box with the text, the title and the type `tur`, kept in
// front, and waits for the answer: the id of the pressed button, or 0 when
// no box could be shown. Where the desktop has a display the box is a
// zenity dialog; without one the title and the text go to standard error
// and the answer is 0. Never throws.
int mesaj_kutusu(const std::string& metin, const std::string& baslik = "Polvarine", int tur = 64);
int mesaj_kutusu(Platform& p, const std::string& metin, const std::string& baslik, int tur);

// The type handed to the dialog: `tur` with MB_SETFOREGROUND and MB_TOPMOST.
int kutu_turu(int tur);
// The zenity argument vector (without the program's path) for a box of the
// type, or none when the type names no known set of buttons.
std::optional<std::vector<std::string>> zenity_argumanlari(const std::string& metin,
                                                           const std::string& baslik, int tur);
// The button id that zenity's exit status and output mean for a box of the
// type; 0 for a failed dialog.
int zenity_sonucu(int tur, int cikis, const std::string& cikti);

// ---- App-window setting ("arayuz.json" beside the database) ---------------

// The absolute path of the settings file. Never throws.
std::string arayuz_ayar_dosyasi();
// The settings object; an empty object when the file is missing, unreadable,
// not UTF-8, not JSON or not an object. Never throws.
Json arayuz_ayar_oku();
// Whether app-window mode is on: off only when `pencere` is exactly false.
bool pencere_modu_acik();

// GET "/api/pencere": {etkin, acik}.
Yanit r_pencere(Baglam& c);
// POST "/api/pencere": stores the truthiness of `acik` as `pencere`; {acik}.
Yanit r_pencere_yaz(Baglam& c);

// ---- Opening the panel ----------------------------------------------------

// What an open app window's title ends with.
inline constexpr const char* PENCERE_BASLIK_SONU = "Polvarine";

// Opens the front-end at `url`: raises an open app window ("one"), starts an
// app window ("pencere"), or hands the address to the default browser
// ("sekme"). Errors of the app-window road are reported on standard error
// and end in the default browser; an error of the default browser reaches
// the caller.
std::string panel_ac(const std::string& url, bool yeni = false);
std::string panel_ac(Platform& p, const std::string& url, bool yeni = false);
// The browser to start in app mode (Edge, then Chrome, then Chromium), or none.
std::optional<std::string> uygulama_tarayicisi();
std::optional<std::string> uygulama_tarayicisi(const Platform& p);
// The browser profile folder of the app window (not created here).
std::string pencere_profili(const Platform& p);
// The argument vector that starts `tarayici` in app mode on `url`.
std::vector<std::string> tarayici_argumanlari(const Platform& p, const std::string& tarayici,
                                              const std::string& url, const std::string& profil,
                                              bool profil_yeni);
// An open app window of the program (a window id of the desktop), or none.
std::optional<std::string> acik_pencere_bul(Platform& p);
// Brings the window to the front, restoring it when it is minimised.
void pencereyi_one_getir(Platform& p, const std::string& pencere);

// ---- Notification-area icon ----------------------------------------------

// The icon of tray mode. This desktop has no notification-area icon of the
// program: `calistir` holds the main thread until `kapat` is called or the
// desktop session ends (SIGTERM, SIGHUP or SIGINT, which the caller blocks
// in every thread before it starts any). The end of the session calls
// `kapanis` first, as the end of a Windows session does.
class Tepsi {
 public:
  Tepsi(std::string url, std::vector<std::string> ag_adresleri, std::string veri_klasoru,
        bool bilgi_goster);
  ~Tepsi();
  Tepsi(const Tepsi&) = delete;
  Tepsi& operator=(const Tepsi&) = delete;

  const std::string url;
  const std::vector<std::string> ag;
  const std::string klasor;
  const bool bilgi;
  std::function<void()> kapanis;
  std::atomic<bool> kapatildi{false};

  // Blocks until the loop ends; may be called once.
  void calistir();
  // Asks a running loop to end; any thread, never waits.
  void kapat();

 private:
  std::atomic<int> uyandirma_{-1};  // eventfd of the running loop, -1 before and after
};
