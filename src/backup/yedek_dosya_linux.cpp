// Flushing and replacing the files of the backups, for Linux.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "backup/yedek_ic.h"

namespace yedek_ic {

void esitle(const std::string& yol) {
  const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::system_category(), yol);
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0) throw std::system_error(e, std::system_category(), yol);
}

void yerine_koy(const std::filesystem::path& kaynak, const std::filesystem::path& hedef) {
  std::filesystem::rename(kaynak, hedef);
}

}  // namespace yedek_ic
