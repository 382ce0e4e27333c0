#pragma once
// The built program as a child process, for tests of what the process
// itself does: its output, its exit status, its ports and files.
//
//   ProgramSureci p(klasor, {"--port", "9000", "--veri", db, "--tarayici-acma"});
//   p.bekle_cikti("=====\n", 10000);   // standard output holds the text
//   p.sinyal(SIGINT); p.bitis(5000) == 0;
//
// The child gets its own XDG_RUNTIME_DIR (the folder given, so the
// single-instance lock is the test's own), no DISPLAY, and the further
// environment variables given (none: unset). Standard output and standard
// error go to files in the folder.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ortak/surec.h"

namespace program_testi {

namespace fs = std::filesystem;

inline std::string dosya_oku(const fs::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

inline void dosya_yaz(const fs::path& yol, const std::string& icerik) {
  std::ofstream c(yol, std::ios::binary | std::ios::trunc);
  c << icerik;
}

// A script that may be executed.
inline void betik_yaz(const fs::path& yol, const std::string& icerik) {
  dosya_yaz(yol, icerik);
  fs::permissions(yol, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A socket bound to 127.0.0.1 at `port` (0: any free one); listening when
// asked; with SO_REUSEADDR when asked (as the program binds). -1 when the
// port cannot be bound.
inline int soket_bagla(int port, bool dinle, bool yeniden = false) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int bir = 1;
  if (yeniden) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (dinle && listen(s, 16) != 0)) {
    close(s);
    return -1;
  }
  return s;
}

inline int soket_portu(int s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A port that was free a moment ago.
inline int bos_port() {
  int s = soket_bagla(0, false);
  int p = soket_portu(s);
  close(s);
  return p;
}

// Whether something accepts connections on 127.0.0.1 at the port.
inline bool port_dinleniyor(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool var = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return var;
}

// `sayi` consecutive ports (ten unless told), each held by a bound socket
// of ours; the first port, and the sockets to close. The ports lie below
// Linux's range of ports handed out for port 0 (from 32768), so that a
// test beside this one that binds port 0 never gets one of them while it
// is let go for a moment.
inline std::pair<int, std::vector<int>> on_port_tut(int sayi = 10) {
  std::mt19937 r(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
  for (int deneme = 0; deneme < 200; ++deneme) {
    int ilk = 20000 + static_cast<int>(r() % static_cast<unsigned>(32768 - 20000 - sayi));
    std::vector<int> s;
    for (int p = ilk; p < ilk + sayi; ++p) {
      int fd = soket_bagla(p, false);
      if (fd < 0) break;
      s.push_back(fd);
    }
    if (s.size() == static_cast<size_t>(sayi)) return {ilk, s};
    for (int fd : s) close(fd);
  }
  return {0, {}};
}

class ProgramSureci {
 public:
  ProgramSureci(const fs::path& klasor, const std::vector<std::string>& arg,
                const std::map<std::string, std::optional<std::string>>& ortam = {},
                const std::string& ad = "p")
      : cikti_(klasor / (ad + ".out")),
        hata_(klasor / (ad + ".err")),
        surec_(PV_TEST_PROGRAM, arg, cikti_, hata_, _ortam(klasor, ortam)) {}

  std::string cikti() const { return dosya_oku(cikti_); }
  std::string hata() const { return dosya_oku(hata_); }

  // Waits until `dosya` (standard output when not given) holds `metin`.
  bool bekle_metin(const std::string& metin, int ms, std::optional<fs::path> dosya = std::nullopt) {
    auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < son) {
      if (dosya_oku(dosya.value_or(cikti_)).find(metin) != std::string::npos) return true;
      if (surec_.bitis(0) >= 0) return dosya_oku(dosya.value_or(cikti_)).find(metin) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void sinyal(int s) { surec_.sinyal(s); }

  // The exit status (128 + the signal for a killed process), or -1 when
  // the process has not ended within `ms`.
  int bitis(int ms) { return surec_.bitis(ms); }

  pid_t pid() const { return surec_.pid(); }

 private:
  // The test's own XDG_RUNTIME_DIR and no display, then the given changes.
  static std::map<std::string, std::optional<std::string>> _ortam(
      const fs::path& klasor, const std::map<std::string, std::optional<std::string>>& ortam) {
    std::map<std::string, std::optional<std::string>> o = {
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", klasor.string()}};
    for (const auto& [k, v] : ortam) o[k] = v;
    return o;
  }

  fs::path cikti_, hata_;
  Surec surec_;
};

}  // namespace program_testi
