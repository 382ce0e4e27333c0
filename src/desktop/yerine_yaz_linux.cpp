/*
 * The steps run in a fixed order: temporary file beside the target, write, fsync, close, rename,
 * then fsync of the folder. A failure from the write to the rename goes through _hata, which
 * removes the temporary file and throws.
 */
#include "desktop/yerine_yaz.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void _hata(int e, const std::string& yol, const std::string& gecici) {
  if (!gecici.empty()) unlink(gecici.c_str());
  throw std::system_error(e, std::generic_category(), "'" + yol + "'");
}

}  // namespace

void yerine_yaz(const std::string& yol, const std::string& metin) {
  std::string sablon = yol + ".XXXXXX";
  int fd = mkostemp(sablon.data(), O_CLOEXEC);
  if (fd < 0) _hata(errno, yol, "");
  // mkostemp creates the file with mode 0600, and the rename would carry that mode over to `yol`.
  fchmod(fd, 0644);
  size_t yazilan = 0;
  while (yazilan < metin.size()) {
    ssize_t n = write(fd, metin.data() + yazilan, metin.size() - yazilan);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may overwrite errno.
      int e = errno;
      close(fd);
      _hata(e, yol, sablon);
    }
    yazilan += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    int e = errno;
    close(fd);
    _hata(e, yol, sablon);
  }
  if (close(fd) != 0) _hata(errno, yol, sablon);
  if (rename(sablon.c_str(), yol.c_str()) != 0) _hata(errno, yol, sablon);
  // The rename itself reaches the disk with the folder.
  std::string klasor = std::filesystem::path(yol).parent_path().string();
  // A bare file name has an empty parent path, so the current folder is opened.
  int kfd = open(klasor.empty() ? "." : klasor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (kfd >= 0) {
    fsync(kfd);
    close(kfd);
  }
}
