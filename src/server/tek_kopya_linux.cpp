// The single instance of a port on Linux: a lock file of the port held
// with flock for the life of the process.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "server/baslangic.h"

namespace {

// The descriptor of the lock file; held open (and so locked) until the
// process ends. Never closed by the program.
int _TEK_KOPYA = -1;

bool _klasor_mu(const std::string& yol) {
  struct stat st;
  return !yol.empty() && stat(yol.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string calisma_klasoru() {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && _klasor_mu(x)) return x;
  // A folder of our own under /tmp: made private, and refused when it is
  // somebody else's or a link, so nobody can plant the lock file for us.
  std::string k = "/tmp/polvarine-" + std::to_string(geteuid());
  if (mkdir(k.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  if (lstat(k.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0)
    return "";
  return k;
}

bool tek_kopya_kilidi(int port) {
  std::string klasor = calisma_klasoru();
  if (klasor.empty()) return true;
  std::string yol = klasor + "/Polvarine_" + std::to_string(port) + ".kilit";
  int fd = open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool baskasinda = errno == EWOULDBLOCK;
    close(fd);
    return !baskasinda;
  }
  _TEK_KOPYA = fd;
  return true;
}
