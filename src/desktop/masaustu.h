#pragma once
// The desktop shell as the rest of the program sees it: the message box,
// opening the panel, the app-window setting with its two routes, and the
// notification-area icon of tray mode.
#include <atomic>
#include <chrono>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/platform.h"
#include "istek/baglam.h"
#include "storage/json.h"

class Platform;
class KapanisIstekleri;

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
// no box could be shown. On Windows it is MessageBoxW without an owner. On
// Linux, where the desktop has a display, the box is a zenity dialog;
// without one the title and the text go to standard error and the answer
// is 0. Never throws.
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
// The browser to start in app mode, or none: Edge, then Chrome, then
// Chromium on PATH or at their fixed places (Linux); Edge, then Chrome from
// the App Paths keys of the registry and the program folders (Windows).
std::optional<std::string> uygulama_tarayicisi();
std::optional<std::string> uygulama_tarayicisi(const Platform& p);
// The browser profile folder of the app window (not created here).
std::string pencere_profili(const Platform& p);
// The argument vector that starts `tarayici` in app mode on `url`.
std::vector<std::string> tarayici_argumanlari(const Platform& p, const std::string& tarayici,
                                              const std::string& url, const std::string& profil,
                                              bool profil_yeni);
// An open app window of the program (a window id of the desktop: wmctrl's
// or xdotool's on Linux, the HWND in decimal on Windows), or none.
std::optional<std::string> acik_pencere_bul(Platform& p);
// Brings the window to the front, restoring it when it is minimised.
void pencereyi_one_getir(Platform& p, const std::string& pencere);

// ---- Start with the desktop session ---------------------------------------

// The name of the start entry: the autostart file is this name +
// ".desktop" on Linux; the value of the Run key on Windows.
inline constexpr const char* BASLANGIC_DEGER = "Polvarine";

// Where the entry is kept: the user's XDG autostart folder on Linux, the
// key "Software\Microsoft\Windows\CurrentVersion\Run" under
// HKEY_CURRENT_USER on Windows, in the installed program; in a development
// run what PV_BASLANGIC_ANAHTAR names (a folder, a key path), or none (the
// setting is then unavailable).
std::optional<std::string> baslangic_anahtari();
// The command the entry starts: the program's absolute path in double
// quotes and "--tarayici-acma", then "--lan", "--port N" (when not 8765)
// and "--veri" with the absolute database path (when it is not the
// default one), as the running program was started.
std::string baslangic_komutu();
#ifndef _WIN32
// The bytes of the autostart entry that starts `komut`.
std::string baslangic_girdisi(const std::string& komut);
#endif
// The command of the stored entry (the whole file when it names none), or
// none when there is no folder or no readable entry.
std::optional<std::string> baslangic_oku();

// GET "/api/baslangic": {etkin, acik}.
Yanit r_baslangic(Baglam& c);
// POST "/api/baslangic": writes the entry when `acik` is set, else removes
// it; {acik} as read back. 400 without a folder, 400 "Başlangıç ayarı
// kaydedilemedi: ..." when the file system refuses.
Yanit r_baslangic_yaz(Baglam& c);

// ---- Update check -----------------------------------------------------------

// The manifest address of the installed program (GUNCELLEME_ADRESI) and
// the allowed hosts are build settings, in desktop/guncelleme.h.
// Seconds between two background checks.
inline constexpr int GUNCELLEME_ARALIK = 43200;
// The limit of one whole check, redirects included; each step of it has
// 8 s besides.
inline constexpr std::chrono::seconds GUNCELLEME_TOPLAM_SURE{20};

// The manifest address: GUNCELLEME_ADRESI in the installed program; in a
// development run PV_GUNCELLEME_ADRESI when it is set and not empty, else
// none (no checks at all).
std::optional<std::string> guncelleme_adresi();
// Whether an address may be asked: its scheme and host are one of
// `guncelleme_kokleri` (https to an allowed host; in a development run
// also http to 127.0.0.1 or localhost). The port, the path and any user
// information are not looked at.
bool guvenli_baglanti(const std::string& adres);
// One check, serialised with any other: fetches and validates the manifest
// and updates the shared result (desktop/guncelleme.h). Answers the last
// good manifest record, or null. Never throws; without an address it does
// nothing.
Json guncelleme_denetle();

// The background checks: `denetim` after `ilk`, then every `aralik`, on the
// thread "guncelleme", until `durdur` (or destruction) stops it.
class GuncellemeZamanlayici {
 public:
  GuncellemeZamanlayici(std::function<void()> denetim, std::chrono::milliseconds ilk,
                        std::chrono::milliseconds aralik);
  ~GuncellemeZamanlayici();
  GuncellemeZamanlayici(const GuncellemeZamanlayici&) = delete;
  GuncellemeZamanlayici& operator=(const GuncellemeZamanlayici&) = delete;
  // Ends the thread, waiting for a check that runs; may be called again.
  void durdur();

 private:
  struct Ic;
  std::unique_ptr<Ic> ic_;
};

// GET "/api/guncelleme" (?denetle=1 checks first): {surum, etkin, son,
// yeni, hata, zaman}.
Yanit r_guncelleme(Baglam& c);

// ---- Notification-area icon ----------------------------------------------

// The icon of tray mode and its loop. The logic (texts, menu, commands,
// debounce, the roads to the end) lives here; the icon itself is the
// platform's notification area. The loop ends:
//  - when the user confirms "Programı kapat";
//  - on `kapat`, from any thread (also one that came before the loop);
//  - on a close from outside: SIGINT, Ctrl+C in the console, WM_CLOSE to
//    the icon's window;
//  - when the desktop session ends (SIGTERM or SIGHUP; on Windows the
//    console's close, log-off and shutdown events and WM_ENDSESSION): the
//    icon goes and `kapanis` runs on the loop's thread before the loop ends.
// On Linux the caller blocks SIGINT, SIGTERM and SIGHUP in every thread
// before it starts any, so they reach the loop.
class Tepsi {
 public:
  static constexpr int PANEL = 1, AG = 2, KLASOR = 3, KAPAT = 4, SOHBET = 5;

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
  // Seconds of a clock that never runs backwards, for the click debounce.
  std::function<double()> saat;

  // Runs the loop on the calling thread until it ends; once.
  void calistir();
  void calistir(Platform& p);
  // Asks the loop to end; any thread, never waits, never fails.
  void kapat();

  // The tooltip: "Polvarine <version> çalışıyor" (+ " (ağ modu)" with
  // network addresses), at most 127 characters.
  std::string ipucu() const;
  // The menu entries in their order, separator included.
  std::vector<MenuOgesi> menu() const;
  // The text of the network-address box and of the close question.
  std::string ag_metni() const;
  std::string kapatma_sorusu() const;

 private:
  // Handles one event; true when the loop is to end.
  bool _olay(Platform& p, BildirimAlani& alan, const AlanOlayi& o, KapanisIstekleri* istekler);
  // The end of the desktop session: the icon goes, `kapanis` runs, the loop ends.
  void _oturum_sonu(BildirimAlani& alan);
  void _tik(Platform& p);
  bool _komut(Platform& p, int secim);

  double son_tik_ = -1e18;          // time of the last accepted click
  std::atomic<int> uyandirma_{-1};  // the wake-up of `kapat` (desktop/uyandirma.h)
};
