// The Linux layer of the backups' platform.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "backup/yedek_platform.h"

namespace fs = std::filesystem;

namespace {

// Answers the backups' questions about a Linux computer from the environment, the user database
// and the folders under the mount roots. The environment comes first for the user name and the
// home folder; an unset or empty variable falls back to the account of the process, and a failed
// lookup gives an empty text, not an error. The user name also steers the search for drive roots,
// which looks one level deeper in a folder of that name.
std::string _kullanici_adi() {
  if (const char* u = std::getenv("USER"); u && *u) return u;
  struct passwd pw {};
  struct passwd* sonuc = nullptr;
  char tampon[4096];
  if (getpwuid_r(getuid(), &pw, tampon, sizeof tampon, &sonuc) == 0 && sonuc && pw.pw_name) return pw.pw_name;
  return "";
}

// The folders directly inside `klasor`, sorted by name; none on any error.
std::vector<fs::path> _alt_klasorler(const fs::path& klasor) {
  std::vector<fs::path> o;
  std::error_code ec;
  fs::directory_iterator it(klasor, ec);
  if (ec) return o;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    // The separate error code skips an entry that can't be examined without ending the listing.
    if (it->is_directory(e2)) o.push_back(it->path());
  }
  std::sort(o.begin(), o.end());
  return o;
}

}  // namespace

LinuxYedekPlatform::LinuxYedekPlatform(std::vector<std::string> baglama_kokleri)
    : kokler_(std::move(baglama_kokleri)) {}

std::optional<std::string> LinuxYedekPlatform::ortam(const std::string& ad) const {
  const char* d = std::getenv(ad.c_str());
  if (!d) return std::nullopt;
  return std::string(d);
}

std::string LinuxYedekPlatform::ev() const {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  struct passwd pw {};
  struct passwd* sonuc = nullptr;
  char tampon[4096];
  if (getpwuid_r(getuid(), &pw, tampon, sizeof tampon, &sonuc) == 0 && sonuc && pw.pw_dir) return pw.pw_dir;
  return "";
}

std::string LinuxYedekPlatform::bilgisayar_adi() const {
  char ad[256] = {};
  // The last byte is held back, so a name cut to 255 characters still ends in zero.
  if (gethostname(ad, sizeof ad - 1) != 0) return "";
  return ad;
}

std::vector<std::string> LinuxYedekPlatform::surucu_kokleri() const {
  const std::string kullanici = _kullanici_adi();
  std::vector<std::string> o;
  auto ekle = [&o](const fs::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != '/') s += '/';
    o.push_back(std::move(s));
  };
  for (const auto& kok : kokler_) {
    for (const auto& alt : _alt_klasorler(kok)) {
      // /media/ali/USB gives "/media/ali/USB/" for the user ali, and /media/ali itself is no root.
      // With no user name known, each direct folder counts as a volume.
      if (!kullanici.empty() && alt.filename() == kullanici) {
        for (const auto& birim : _alt_klasorler(alt)) ekle(birim);
      } else {
        ekle(alt);
      }
    }
  }
  return o;
}

YedekPlatform& sistem_yedek_platformu() {
  static LinuxYedekPlatform p;
  return p;
}
