// The program search on PATH of the Linux platform, against real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/platform.h"
#include "ortak/gecici.h"

namespace fs = std::filesystem;

namespace {

void _calistirilabilir(const fs::path& p) {
  std::ofstream(p) << "#!/bin/sh\n";
  fs::permissions(p, fs::perms::owner_all);
}

}  // namespace

TEST(LinuxPlatform, YoldaBulIkiNoktaVeBosGirdi) {
  GeciciKlasor a, b, calisma;
  _calistirilabilir(a.yol() / "arac");
  _calistirilabilir(b.yol() / "arac");
  _calistirilabilir(b.yol() / "yalniz");
  std::ofstream(b.yol() / "duz") << "x";  // not executable
  _calistirilabilir(calisma.yol() / "burada");
  const fs::path eski = fs::current_path();
  fs::current_path(calisma.yol());
  const std::string path = a.yol().string() + "::" + b.yol().string();
  struct Durum {
    std::string ad;
    std::optional<std::string> beklenen;
  };
  const Durum durumlar[] = {
      {"arac", (a.yol() / "arac").string()},  // the first folder wins
      {"yalniz", (b.yol() / "yalniz").string()},
      {"burada", "./burada"},  // the empty entry is the working folder
      {"duz", std::nullopt},
      {"yok", std::nullopt},
      {"", std::nullopt},
      // A name with "/" is a path of its own, not looked up in the folders.
      {(b.yol() / "yalniz").string(), (b.yol() / "yalniz").string()},
      {"alt/arac", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(yolda_bul(d.ad, path), d.beklenen) << d.ad;
  // An empty PATH is the working folder alone.
  EXPECT_EQ(yolda_bul("burada", ""), "./burada");
  EXPECT_EQ(yolda_bul("arac", b.yol().string() + ":"), (b.yol() / "arac").string());
  fs::current_path(eski);
}
