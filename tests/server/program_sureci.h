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
// environment variables given (none: unset). Standard output and standard error go to
// files in the folder.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

// Ten consecutive ports, each held by a bound socket of ours; the first
// port, and the sockets to close.
inline std::pair<int, std::vector<int>> on_port_tut() {
  std::mt19937 r(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
  for (int deneme = 0; deneme < 200; ++deneme) {
    int ilk = 20000 + static_cast<int>(r() % 40000);
    std::vector<int> s;
    for (int p = ilk; p < ilk + 10; ++p) {
      int fd = soket_bagla(p, false);
      if (fd < 0) break;
      s.push_back(fd);
    }
    if (s.size() == 10) return {ilk, s};
    for (int fd : s) close(fd);
  }
  return {0, {}};
}

class ProgramSureci {
 public:
  ProgramSureci(const fs::path& klasor, const std::vector<std::string>& arg,
                const std::map<std::string, std::optional<std::string>>& ortam = {},
                const std::string& ad = "p")
      : cikti_(klasor / (ad + ".out")), hata_(klasor / (ad + ".err")) {
    std::vector<std::string> a = {PV_TEST_PROGRAM};
    a.insert(a.end(), arg.begin(), arg.end());
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      auto i = s.find('=');
      if (i != std::string::npos) env[s.substr(0, i)] = s.substr(i + 1);
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env["XDG_RUNTIME_DIR"] = klasor.string();
    for (const auto& [k, v] : ortam) {
      if (v)
        env[k] = *v;
      else
        env.erase(k);
    }
    std::vector<std::string> envs;
    for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
    int out = open(cikti_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(hata_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int bos = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
      sigset_t s;
      sigemptyset(&s);
      sigprocmask(SIG_SETMASK, &s, nullptr);
      dup2(bos, 0);
      dup2(out, 1);
      dup2(err, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out);
    close(err);
    close(bos);
  }

  ~ProgramSureci() {
    if (pid_ > 0 && !durum_) {
      kill(pid_, SIGKILL);
      int d;
      waitpid(pid_, &d, 0);
    }
  }

  std::string cikti() const { return dosya_oku(cikti_); }
  std::string hata() const { return dosya_oku(hata_); }

  // Waits until `dosya` (standard output when not given) holds `metin`.
  bool bekle_metin(const std::string& metin, int ms, std::optional<fs::path> dosya = std::nullopt) {
    auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < son) {
      if (dosya_oku(dosya.value_or(cikti_)).find(metin) != std::string::npos) return true;
      if (bitti_mi()) return dosya_oku(dosya.value_or(cikti_)).find(metin) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void sinyal(int s) { kill(pid_, s); }

  // The exit status (128 + the signal for a killed process), or -1 when
  // the process has not ended within `ms`.
  int bitis(int ms) {
    auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!bitti_mi()) {
      if (std::chrono::steady_clock::now() >= son) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return *durum_;
  }

  pid_t pid() const { return pid_; }

 private:
  bool bitti_mi() {
    if (durum_) return true;
    int d = 0;
    if (waitpid(pid_, &d, WNOHANG) == pid_) {
      durum_ = WIFEXITED(d) ? WEXITSTATUS(d) : 128 + WTERMSIG(d);
      return true;
    }
    return false;
  }

  fs::path cikti_, hata_;
  pid_t pid_ = -1;
  std::optional<int> durum_;
};

}  // namespace program_testi
