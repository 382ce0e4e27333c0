#pragma once
// What the backups need to know of the computer to find cloud folders: the
// environment, the home folder, the host name and the roots of the mounted
// drives. One Linux implementation serves the program; tests put a fake in
// its place.
#include <optional>
#include <string>
#include <vector>

class YedekPlatform {
 public:
  virtual ~YedekPlatform() = default;
  // An environment variable, none when it is not set.
  virtual std::optional<std::string> ortam(const std::string& ad) const = 0;
  // The current user's home folder (empty when unknown).
  virtual std::string ev() const = 0;
  // The computer's host name (empty when unknown).
  virtual std::string bilgisayar_adi() const = 0;
  // The roots of the mounted drives that may hold a synced cloud folder,
  // in a stable order, each ending in "/".
  virtual std::vector<std::string> surucu_kokleri() const = 0;
};

// The Linux layer: environment and home folder of the process, the host
// name of the kernel, and as drive roots the mounted volumes under each of
// `baglama_kokleri` (by default /media and /run/media): a folder directly
// under it, or, for a folder named after the user, every folder inside
// that one (/media/<user>/<label>). Sorted by name within each root.
class LinuxYedekPlatform : public YedekPlatform {
 public:
  explicit LinuxYedekPlatform(std::vector<std::string> baglama_kokleri = {"/media", "/run/media"});
  std::optional<std::string> ortam(const std::string& ad) const override;
  std::string ev() const override;
  std::string bilgisayar_adi() const override;
  std::vector<std::string> surucu_kokleri() const override;

 private:
  std::vector<std::string> kokler_;
};

// The platform of the process: the Linux one unless a test replaced it.
YedekPlatform& yedek_platformu();
// Puts `yeni` in its place (null: the Linux one again); answers the old one.
YedekPlatform* yedek_platformu_degistir(YedekPlatform* yeni);
