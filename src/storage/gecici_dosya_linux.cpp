// Temporary files, for Linux: mkstemps makes the file with mode 0600.
#include "storage/gecici_dosya.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

std::string gecici_dosya(const std::filesystem::path& klasor, const std::string& onek, const std::string& sonek) {
  std::string s = (klasor / (onek + "XXXXXX" + sonek)).string();
  const int fd = ::mkstemps(s.data(), static_cast<int>(sonek.size()));
  if (fd < 0) throw std::system_error(errno, std::system_category(), "geçici dosya");
  ::close(fd);
  return s;
}
