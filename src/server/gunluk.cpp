// The log file of the installed program: standard output and standard
// error appended to "program.log" beside the database, the previous
// generation kept as "program.log.1".
#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "server/baslangic.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Not inherited by started programs, no line-end translation.
int _yazmaya_ac(const fs::path& yol, int bayrak) {
  return _wopen(yol.c_str(), bayrak | O_NOINHERIT | O_BINARY, _S_IREAD | _S_IWRITE);
}
bool _acik_mi(int fd) { return _get_osfhandle(fd) >= 0; }
const char* const BOS_AYGIT = "NUL";
#else
int _yazmaya_ac(const fs::path& yol, int bayrak) { return open(yol.c_str(), bayrak | O_CLOEXEC, 0644); }
bool _acik_mi(int fd) { return fcntl(fd, F_GETFD) >= 0; }
const char* const BOS_AYGIT = "/dev/null";
#endif

}  // namespace

int gunluk_ac(const std::string& klasor, std::time_t an) {
  fs::create_directories(dosya_yolu(klasor));
  fs::path yol = dosya_yolu(klasor) / "program.log";
  std::error_code e;
  if (fs::is_regular_file(yol, e) && fs::file_size(yol) > GUNLUK_SINIRI) {
    fs::path eski = yol;
    eski += ".1";
    fs::rename(yol, eski);
  }
  int fd = _yazmaya_ac(yol, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), yol_metni(yol));
  std::tm yerel{};
  localtime_r(&an, &yerel);
  char zaman[32];
  std::strftime(zaman, sizeof zaman, "%Y-%m-%d %H:%M:%S", &yerel);
  std::string isaret = std::string("\n----- ") + zaman + " -----\n";
  if (write(fd, isaret.data(), isaret.size()) != static_cast<ssize_t>(isaret.size())) {
    int hata = errno;
    close(fd);
    throw std::system_error(hata, std::generic_category(), yol_metni(yol));
  }
  return fd;
}

void gunluge_yonlendir(const std::string& klasor) {
  std::fflush(stdout);
  std::cout.flush();
  try {
    int fd = gunluk_ac(klasor, std::time(nullptr));
    if (dup2(fd, 1) < 0 || dup2(fd, 2) < 0) {
      int hata = errno;
      close(fd);
      throw std::system_error(hata, std::generic_category(), "dup2");
    }
    close(fd);
    // Each line reaches the file as soon as it is complete.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return;
  } catch (const std::exception&) {
  }
  // Without any standard output (no console) later output is discarded
  // rather than failing; with one, the streams stay as they were.
  if (!_acik_mi(1)) {
    int bos = _yazmaya_ac(BOS_AYGIT, O_WRONLY);
    if (bos >= 0) {
      dup2(bos, 1);
      dup2(bos, 2);
      close(bos);
    }
  }
}
