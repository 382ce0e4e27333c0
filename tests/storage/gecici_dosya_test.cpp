// Temporary files: each call makes a new empty file of its own, named by
// the prefix and suffix, also in a folder with Turkish letters and from
// several threads at once; a folder that is not there is an error.
#include "storage/gecici_dosya.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "ortak/gecici.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

TEST(GeciciDosya, YeniBosVeAdiKalibinda) {
  GeciciKlasor k;
  for (const std::string alt : {"", "geçici ğüşıöç İ"}) {
    const fs::path klasor = alt.empty() ? k.yol() : k.yol() / dosya_yolu(alt);
    fs::create_directories(klasor);
    const std::string yol = gecici_dosya(klasor, "polvarine_govde_", ".tmp");
    const fs::path p = dosya_yolu(yol);
    EXPECT_TRUE(fs::is_regular_file(p)) << yol;
    EXPECT_EQ(fs::file_size(p), 0u) << yol;
    EXPECT_EQ(p.parent_path(), klasor) << yol;
    EXPECT_TRUE(std::regex_match(yol_metni(p.filename()), std::regex("polvarine_govde_[A-Za-z0-9]{6}\\.tmp"))) << yol;
#ifndef _WIN32
    // Nobody else on the machine reads what a request body left there.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
}

TEST(GeciciDosya, HerCagriAyriDosya) {
  GeciciKlasor k;
  std::mutex mu;
  std::set<std::string> adlar;
  std::vector<std::thread> isler;
  for (int t = 0; t < 4; ++t)
    isler.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        const std::string yol = gecici_dosya(k.yol(), "a_", ".db");
        std::lock_guard<std::mutex> kilit(mu);
        adlar.insert(yol);
      }
    });
  for (auto& t : isler) t.join();
  EXPECT_EQ(adlar.size(), 200u);
  EXPECT_EQ(std::distance(fs::directory_iterator(k.yol()), fs::directory_iterator()), 200);
}

TEST(GeciciDosya, KlasorYoksaHata) {
  GeciciKlasor k;
  EXPECT_THROW(gecici_dosya(k.yol() / "yok", "a_", ".tmp"), std::system_error);
  EXPECT_TRUE(fs::is_empty(k.yol()));
}

}  // namespace
