#pragma once
// Shared pieces of the backup tests: a fake computer for the cloud-folder
// search, swaps of the process-wide platform, DB and TMPDIR that undo
// themselves, and small file helpers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backup/yedek.h"
#include "backup/yedek_platform.h"
#include "istek/ayarlar.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

class SahtePlatform : public YedekPlatform {
 public:
  std::map<std::string, std::string> degiskenler;
  std::string ev_klasoru;
  std::string ad = "test-pc";
  std::vector<std::string> kokler;

  std::optional<std::string> ortam(const std::string& a) const override {
    auto it = degiskenler.find(a);
    if (it == degiskenler.end()) return std::nullopt;
    return it->second;
  }
  std::string ev() const override { return ev_klasoru; }
  std::string bilgisayar_adi() const override { return ad; }
  std::vector<std::string> surucu_kokleri() const override { return kokler; }
};

// Puts a platform in place for the life of the object.
class PlatformYerine {
 public:
  explicit PlatformYerine(YedekPlatform* p) : eski_(yedek_platformu_degistir(p)) {}
  ~PlatformYerine() { yedek_platformu_degistir(nullptr); }
  PlatformYerine(const PlatformYerine&) = delete;
  PlatformYerine& operator=(const PlatformYerine&) = delete;

 private:
  YedekPlatform* eski_;
};

// Points DB at `db` for the life of the object.
class DbYerine {
 public:
  explicit DbYerine(Veritabani& db) : eski_(DB) { DB = &db; }
  ~DbYerine() { DB = eski_; }
  DbYerine(const DbYerine&) = delete;
  DbYerine& operator=(const DbYerine&) = delete;

 private:
  Veritabani* eski_;
};

// Sends the system's temporary files into `klasor` for the life of the
// object, so that a test sees every temporary file a request leaves.
class TmpdirYerine {
 public:
  explicit TmpdirYerine(const fs::path& klasor) {
    for (const char* ad : ADLAR) {
      const char* e = ::getenv(ad);
      eski_.emplace_back(ad, e ? std::optional<std::string>(e) : std::nullopt);
    }
    fs::create_directories(klasor);
    for (const char* ad : ADLAR) koy(ad, klasor.string());
  }
  ~TmpdirYerine() {
    for (const auto& [ad, deger] : eski_) koy(ad, deger);
  }
  TmpdirYerine(const TmpdirYerine&) = delete;
  TmpdirYerine& operator=(const TmpdirYerine&) = delete;

 private:
  // Windows takes its temporary folder from TMP (then TEMP) and has no
  // setenv; an empty value there removes the variable.
#ifdef _WIN32
  static constexpr const char* ADLAR[] = {"TMPDIR", "TMP", "TEMP"};
  static void koy(const std::string& ad, const std::optional<std::string>& deger) {
    ::_putenv_s(ad.c_str(), deger ? deger->c_str() : "");
  }
#else
  static constexpr const char* ADLAR[] = {"TMPDIR"};
  static void koy(const std::string& ad, const std::optional<std::string>& deger) {
    if (deger)
      ::setenv(ad.c_str(), deger->c_str(), 1);
    else
      ::unsetenv(ad.c_str());
  }
#endif
  std::vector<std::pair<std::string, std::optional<std::string>>> eski_;
};

// The names in a folder, sorted; empty when it does not exist.
inline std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> o;
  std::error_code ec;
  for (fs::directory_iterator it(klasor, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    o.push_back(yol_metni(it->path().filename()));
  std::sort(o.begin(), o.end());
  return o;
}

inline std::vector<std::string> otomatikler(const fs::path& klasor) {
  std::vector<std::string> o;
  for (auto& a : adlar(klasor))
    if (_yedek_tarihi(a)) o.push_back(a);
  return o;
}

inline std::string dosya_oku(const fs::path& p) {
  std::ifstream i(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
}

inline void dosya_yaz(const fs::path& p, const std::string& veri) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << veri;
}

// Waits (at most 3 s) until the local clock has moved into a new second, so
// that the next backup gets a name of its own.
inline void sonraki_saniye() {
  const std::string simdiki = simdi().bicim("%Y%m%d_%H%M%S");
  for (int i = 0; i < 300 && simdi().bicim("%Y%m%d_%H%M%S") == simdiki; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// One value of a query on a connection of its own.
inline Json deger(Veritabani& db, const std::string& sql, const Json& p = nullptr) {
  Baglanti con = db.baglan();
  return tek(con, sql, p);
}

inline void sql(Veritabani& db, const std::string& metin, const Json& p = nullptr) {
  Baglanti con = db.baglan();
  con.calistir(metin, p);
  con.commit();
}
