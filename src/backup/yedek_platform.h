#pragma once
// What the backups need to know of the computer to find cloud folders: the
// environment, the home folder, the host name, the roots of the mounted
// drives and (Windows) the OneDrive accounts of the registry. One
// implementation per system serves the program; tests put a fake in its
// place.
#include <cstdint>
#include <functional>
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
  // in a stable order, each ending in "/" (Linux) or "\\" (Windows).
  virtual std::vector<std::string> surucu_kokleri() const = 0;
  // The folders the OneDrive accounts "Personal" and "Business1" keep in the
  // registry (their "UserFolder"), in that order, as stored; the accounts
  // without one are left out. None where there is no registry.
  virtual std::vector<std::string> onedrive_hesaplari() const { return {}; }
};

// The drive roots of a mask of present drives (bit 0 is A): the letters C
// to Z whose bit is set and whose drive type (as `tur` answers for the root
// "X:\\") is 3, a fixed drive, or 4, a network drive; each as "X:\\".
std::vector<std::string> surucu_kokleri_sec(uint32_t maske, const std::function<unsigned(const std::string&)>& tur);

#ifdef _WIN32
// The Windows layer: the process's environment, the user's profile folder,
// the computer's DNS host name, the drive letters of GetLogicalDrives and
// GetDriveTypeW, and the OneDrive account keys under HKEY_CURRENT_USER.
class WinYedekPlatform : public YedekPlatform {
 public:
  std::optional<std::string> ortam(const std::string& ad) const override;
  std::string ev() const override;
  std::string bilgisayar_adi() const override;
  std::vector<std::string> surucu_kokleri() const override;
  std::vector<std::string> onedrive_hesaplari() const override;
};
#else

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
#endif

// The platform of the process: the system's own unless a test replaced it.
YedekPlatform& yedek_platformu();
// The system's own (Linux or Windows), whatever a test put in its place.
YedekPlatform& sistem_yedek_platformu();
// Puts `yeni` in its place (null: the system's own again); answers the old one.
YedekPlatform* yedek_platformu_degistir(YedekPlatform* yeni);
