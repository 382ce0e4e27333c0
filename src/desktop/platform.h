#pragma once
// What the desktop shell needs of the operating system: the environment,
// starting other programs and waiting for them, the notification area.
// One implementation per system (Linux, Windows) serves the program; tests
// put a fake in its place.
//
// Every program is started from an argument vector, never through a shell
// (fork and exec on Linux, CreateProcessW with a quoted command line on
// Windows): no argument is ever interpreted.
//
// The descriptors the notification area waits on are file descriptors on
// Linux and HANDLEs of event objects on Windows (which always fit an int).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a program that was waited for left behind.
struct CalismaSonucu {
  int cikis = -1;     // exit status; -1 when it was killed or could not run
  std::string cikti;  // everything it wrote on standard output
};

// One entry of the tray icon's menu; `id` 0 is a separator.
struct MenuOgesi {
  int id;
  std::string metin;
  bool operator==(const MenuOgesi&) const = default;
};

// What the tray's loop hears from its icon.
struct AlanOlayi {
  enum Tur {
    tik,           // the icon was activated (clicked)
    balon_tik,     // the balloon was clicked
    komut,         // a menu entry was chosen: `deger` is its id
    yeniden_ekle,  // the desktop's icon host came (back): show the icon again
    hazir,         // the descriptor `deger` is readable
    kapat_istegi,  // the icon's window was closed from outside: the loop ends
  };
  Tur tur;
  int deger = 0;
};

// The notification area of the desktop: one icon with a tooltip, a menu and
// a balloon. Every call is made on the thread that made the object.
class BildirimAlani {
 public:
  virtual ~BildirimAlani() = default;
  // Shows the icon with its tooltip and its menu (`varsayilan` is the id of
  // the entry that activating the icon itself stands for); again after
  // `yeniden_ekle`.
  virtual void ekle(const std::string& ipucu, const std::vector<MenuOgesi>& menu, int varsayilan) = 0;
  // Shows a balloon on the icon; the icon, its tooltip and menu stay.
  virtual void balon(const std::string& baslik, const std::string& metin) = 0;
  // Removes the icon; a second removal does nothing.
  virtual void sil() = 0;
  // Waits for the next event of the icon, or until one of `dinlenen`
  // becomes readable (`hazir` with that descriptor).
  virtual AlanOlayi bekle(const std::vector<int>& dinlenen) = 0;
  // Where the desktop tells the end of the session to the icon's window
  // and ends the process as soon as the window has answered (Windows),
  // `bekle` calls this before it answers; the tray sets it. Elsewhere the
  // end of the session comes as a signal and this is never called.
  std::function<void()> oturum_bitiyor;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // An environment variable, none when it is not set.
  virtual std::optional<std::string> ortam(const std::string& ad) const = 0;
  // Whether the process runs with the rights of the super-user.
  virtual bool kok() const = 0;
  // Starts the program `arg[0]` (a full path) with the arguments `arg`,
  // detached: in a session of its own, standard input, output and error on
  // the null device, no other descriptor inherited, never waited for.
  // Throws std::system_error when the program cannot be started.
  virtual void ayrik_baslat(const std::vector<std::string>& arg) = 0;
  // Runs `arg[0]` (a full path) with the arguments `arg`, standard input on
  // the null device, standard error discarded, and waits for it; with
  // `sure_ms` >= 0 it is killed after that many milliseconds. Throws
  // std::system_error when it cannot be started.
  virtual CalismaSonucu calistir(const std::vector<std::string>& arg, int sure_ms = -1) = 0;
  // The notification area of the desktop session: on Linux an indicator
  // icon with desktop notifications where the session offers them (a
  // display, a session bus and the libraries); by default, and wherever
  // the session offers none, a stand-in that shows nothing and only waits
  // for its descriptors. Never null.
  virtual std::unique_ptr<BildirimAlani> bildirim_alani();
};

// The platform of the process: the system's own unless a test replaced it.
Platform& platform();
// The system's own (Linux or Windows), whatever a test put in its place.
Platform& sistem_platformu();
// Puts `yeni` in place of the process's platform (null: the system's own
// again) and answers the one it replaces. For tests.
Platform* platform_degistir(Platform* yeni);

// The full path of the program `ad` in the folders of `path` (a PATH
// value, ":" between folders, an empty entry meaning the working folder):
// the first regular file that may be executed; none when there is none.
// A name that holds "/" is taken as a path of its own. On Windows ";"
// separates the folders, "\\" also makes a path, and a name is tried as it
// is and with each extension of PATHEXT.
std::optional<std::string> yolda_bul(const std::string& ad, const std::string& path);
// The same with the PATH of the platform.
std::optional<std::string> yolda_bul(const Platform& p, const std::string& ad);
// The pieces of a list such as PATH between its separators, empty ones
// included (an empty list is one empty piece).
std::vector<std::string> liste_parcalari(const std::string& liste, char ayirac);
// Whether the platform has a graphical desktop (DISPLAY or WAYLAND_DISPLAY
// set and not empty; always on Windows).
bool ekran_var(const Platform& p);
// An environment variable that is set and not empty, else none.
std::optional<std::string> dolu_ortam(const Platform& p, const std::string& ad);
