#pragma once
// What the desktop shell needs of the operating system: the environment,
// starting other programs and waiting for them. One Linux implementation
// serves the program; tests put a fake in its place.
//
// Every program is started with fork and exec and an argument vector,
// never through a shell: no argument is ever interpreted.
#include <optional>
#include <string>
#include <vector>

// What a program that was waited for left behind.
struct CalismaSonucu {
  int cikis = -1;     // exit status; -1 when it was killed or could not run
  std::string cikti;  // everything it wrote on standard output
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
};

// The platform of the process: the Linux one unless a test replaced it.
Platform& platform();
// Puts `yeni` in place of the process's platform (null: the Linux one
// again) and answers the one it replaces. For tests.
Platform* platform_degistir(Platform* yeni);

// The full path of the program `ad` in the folders of `path` (a PATH
// value, ":" between folders, an empty entry meaning the working folder):
// the first regular file that may be executed; none when there is none.
// A name that holds "/" is taken as a path of its own.
std::optional<std::string> yolda_bul(const std::string& ad, const std::string& path);
// The same with the PATH of the platform.
std::optional<std::string> yolda_bul(const Platform& p, const std::string& ad);
// Whether the platform has a graphical desktop (DISPLAY or WAYLAND_DISPLAY
// set and not empty).
bool ekran_var(const Platform& p);
// An environment variable that is set and not empty, else none.
std::optional<std::string> dolu_ortam(const Platform& p, const std::string& ad);
