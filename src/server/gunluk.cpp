// The log file of the installed program: standard output and standard
// error appended to "program.log" beside the database, the previous
// generation kept as "program.log.1".
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "server/baslangic.h"

namespace fs = std::filesystem;

int gunluk_ac(const std::string& klasor, std::time_t an) {
  fs::create_directories(klasor);
  fs::path yol = fs::path(klasor) / "program.log";
  std::error_code e;
  if (fs::is_regular_file(yol, e) && fs::file_size(yol) > GUNLUK_SINIRI)
    fs::rename(yol, fs::path(yol.string() + ".1"));
  int fd = open(yol.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), yol.string());
  std::tm yerel{};
  localtime_r(&an, &yerel);
  char zaman[32];
  std::strftime(zaman, sizeof zaman, "%Y-%m-%d %H:%M:%S", &yerel);
  std::string isaret = std::string("\n----- ") + zaman + " -----\n";
  if (write(fd, isaret.data(), isaret.size()) != static_cast<ssize_t>(isaret.size())) {
    int hata = errno;
    close(fd);
    throw std::system_error(hata, std::generic_category(), yol.string());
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
  if (fcntl(1, F_GETFD) < 0) {
    int bos = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (bos >= 0) {
      dup2(bos, 1);
      dup2(bos, 2);
      close(bos);
    }
  }
}
