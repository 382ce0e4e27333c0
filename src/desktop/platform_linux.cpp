// The Linux platform of the desktop shell: programs are started with fork
// and execv and an argument vector. Between fork and exec the child calls
// only functions that are safe in a child of a threaded process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/close_range.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "desktop/gosterge.h"
#include "desktop/platform.h"

namespace {

// The argument vector as execv wants it; the texts stay owned by `arg`.
std::vector<char*> _argv(const std::vector<std::string>& arg) {
  std::vector<char*> v;
  v.reserve(arg.size() + 1);
  for (const auto& a : arg) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// In the child: the signal state a freshly started program expects (the
// parent blocks the shutdown signals and ignores SIGPIPE), and no
// descriptor beyond the standard three survives the exec.
void _cocuk_hazirla(int girdi, int cikti, int hata) {
  sigset_t bos;
  sigemptyset(&bos);
  sigprocmask(SIG_SETMASK, &bos, nullptr);
  struct sigaction varsayilan {};
  varsayilan.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &varsayilan, nullptr);
  dup2(girdi, 0);
  dup2(cikti, 1);
  dup2(hata, 2);
  syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Writes the errno of a failed exec into the report pipe and ends the child.
[[noreturn]] void _exec_hatasi(int rapor) {
  int e = errno;
  ssize_t n = write(rapor, &e, sizeof e);
  (void)n;
  _exit(127);
}

// Reads what the report pipe says of the exec: 0 when it succeeded (the
// pipe closed empty), else the child's errno.
int _exec_sonucu(int rapor) {
  int e = 0;
  ssize_t n;
  do {
    n = read(rapor, &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  close(rapor);
  return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

pid_t _bekle(pid_t pid, int* durum) {
  pid_t r;
  do {
    r = waitpid(pid, durum, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

class LinuxPlatform final : public Platform {
 public:
  std::optional<std::string> ortam(const std::string& ad) const override {
    const char* d = std::getenv(ad.c_str());
    if (!d) return std::nullopt;
    return std::string(d);
  }

  bool kok() const override { return geteuid() == 0; }

  void ayrik_baslat(const std::vector<std::string>& arg) override {
    if (arg.empty()) throw std::system_error(EINVAL, std::generic_category(), "boş komut");
    auto argv = _argv(arg);
    int bos = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (bos < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");
    int rapor[2];
    if (pipe2(rapor, O_CLOEXEC) != 0) {
      int e = errno;
      close(bos);
      throw std::system_error(e, std::generic_category(), "pipe");
    }
    pid_t ara = fork();
    if (ara < 0) {
      int e = errno;
      close(bos);
      close(rapor[0]);
      close(rapor[1]);
      throw std::system_error(e, std::generic_category(), "fork");
    }
    if (ara == 0) {
      // The middle child leaves at once, so the program is adopted by init
      // and never becomes a zombie of ours.
      setsid();
      pid_t torun = fork();
      if (torun < 0) _exec_hatasi(rapor[1]);
      if (torun > 0) _exit(0);
      _cocuk_hazirla(bos, bos, bos);
      execv(argv[0], argv.data());
      _exec_hatasi(rapor[1]);
    }
    close(bos);
    close(rapor[1]);
    int durum = 0;
    _bekle(ara, &durum);
    if (int e = _exec_sonucu(rapor[0]); e != 0)
      throw std::system_error(e, std::generic_category(), arg[0]);
  }

  CalismaSonucu calistir(const std::vector<std::string>& arg, int sure_ms) override {
    if (arg.empty()) throw std::system_error(EINVAL, std::generic_category(), "boş komut");
    auto argv = _argv(arg);
    int bos = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (bos < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");
    int cikti[2], rapor[2];
    if (pipe2(cikti, O_CLOEXEC) != 0) {
      int e = errno;
      close(bos);
      throw std::system_error(e, std::generic_category(), "pipe");
    }
    if (pipe2(rapor, O_CLOEXEC) != 0) {
      int e = errno;
      close(bos);
      close(cikti[0]);
      close(cikti[1]);
      throw std::system_error(e, std::generic_category(), "pipe");
    }
    pid_t pid = fork();
    if (pid < 0) {
      int e = errno;
      for (int fd : {bos, cikti[0], cikti[1], rapor[0], rapor[1]}) close(fd);
      throw std::system_error(e, std::generic_category(), "fork");
    }
    if (pid == 0) {
      _cocuk_hazirla(bos, cikti[1], bos);
      execv(argv[0], argv.data());
      _exec_hatasi(rapor[1]);
    }
    close(bos);
    close(cikti[1]);
    close(rapor[1]);
    if (int e = _exec_sonucu(rapor[0]); e != 0) {
      close(cikti[0]);
      int durum;
      _bekle(pid, &durum);
      throw std::system_error(e, std::generic_category(), arg[0]);
    }

    CalismaSonucu sonuc;
    const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(sure_ms);
    bool olduruldu = false;
    char tampon[4096];
    for (;;) {
      int bekle = -1;
      if (sure_ms >= 0) {
        auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(
                         son - std::chrono::steady_clock::now())
                         .count();
        bekle = kalan > 0 ? static_cast<int>(kalan) : 0;
      }
      pollfd p{cikti[0], POLLIN, 0};
      int r = poll(&p, 1, bekle);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) {
        kill(pid, SIGKILL);
        olduruldu = true;
        break;
      }
      if (r < 0) break;
      ssize_t n = read(cikti[0], tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sonuc.cikti.append(tampon, static_cast<size_t>(n));
    }
    close(cikti[0]);
    int durum = 0;
    if (_bekle(pid, &durum) == pid && !olduruldu && WIFEXITED(durum))
      sonuc.cikis = WEXITSTATUS(durum);
    return sonuc;
  }

  std::unique_ptr<BildirimAlani> bildirim_alani() override {
    if (ekran_var(*this) && oturum_yolu_var(*this))
      if (auto a = gosterge_alani_ac()) return a;
    return Platform::bildirim_alani();
  }
};

}  // namespace

Platform& sistem_platformu() {
  static LinuxPlatform linux_platformu;
  return linux_platformu;
}

std::optional<std::string> yolda_bul(const std::string& ad, const std::string& path) {
  auto calisabilir = [](const std::string& yol) {
    struct stat st;
    return stat(yol.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(yol.c_str(), X_OK) == 0;
  };
  if (ad.empty()) return std::nullopt;
  if (ad.find('/') != std::string::npos) {
    if (calisabilir(ad)) return ad;
    return std::nullopt;
  }
  for (std::string klasor : liste_parcalari(path, ':')) {
    if (klasor.empty()) klasor = ".";
    std::string aday = klasor + "/" + ad;
    if (calisabilir(aday)) return aday;
  }
  return std::nullopt;
}

std::optional<std::string> yolda_bul(const Platform& p, const std::string& ad) {
  return yolda_bul(ad, p.ortam("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
}

bool ekran_var(const Platform& p) {
  return dolu_ortam(p, "DISPLAY").has_value() || dolu_ortam(p, "WAYLAND_DISPLAY").has_value();
}
