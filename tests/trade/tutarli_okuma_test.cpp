// A document read while another client rewrites it: the header and the
// lines of one answer always belong to the same saved state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "belge_ortak.h"
#include "istek/ayarlar.h"

namespace {

using BelgeOkuma = BelgeTest;

// One thread keeps replacing the document while this one reads it for three seconds. The aciklama
// names the state and the line count must fit it, so "bir" with three lines is a torn read.
TEST_F(BelgeOkuma, YazilirkenOkunanBelgeYirtilmaz) {
  const int64_t c = cari(), st = stok();
  // Two states: "bir" with one line, "uc" with three.
  auto hal = [&](const std::string& ad, int satir) {
    Json g = govde("fatura", "satis", c, st);
    g["aciklama"] = ad;
    Json sat = Json::array();
    for (int i = 0; i < satir; ++i) sat.push_back(g["satirlar"][0]);
    g["satirlar"] = sat;
    return g;
  };
  const Json bir = hal("bir", 1), uc = hal("uc", 3);
  const int64_t id = kaydet(bir);
  ASSERT_GT(id, 0);
  const std::string yol = "/api/belge/" + std::to_string(id);

  std::atomic<bool> bitti{false};
  std::atomic<int> yazilan{0};
  std::thread yazar([&] {
    Istemci i(s.port());
    const Basliklar b = {{YAZMA_BASLIGI, "1"}, {"Cookie", std::string(CEREZ) + "=" + o.token}};
    // Starts with "uc", because "bir" is already stored, then alternates so that each write
    // changes the line count.
    for (int k = 0; !bitti && k < 2000; ++k) {
      // Only successful writes count toward the minimum checked at the end.
      if (i.istek("PUT", yol, (k % 2 ? bir : uc).dump(), b).durum == 200) ++yazilan;
    }
  });
  int okunan = 0, yirtik = 0;
  {
    Istemci i(s.port());
    const Basliklar b = {{"Cookie", std::string(CEREZ) + "=" + o.token}};
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < son) {
      Cevap r = i.istek("GET", yol, "", b);
      ASSERT_EQ(r.durum, 200) << r.govde;
      const Json j = r.json();
      const size_t n = j["satirlar"].size();
      const std::string ad = j["aciklama"];
      if (!((ad == "bir" && n == 1) || (ad == "uc" && n == 3))) ++yirtik;
      ++okunan;
    }
  }
  // Must come before join, which would otherwise wait for all 2000 rounds.
  bitti = true;
  yazar.join();
  // Zero torn reads mean something only if enough writes and reads really happened.
  EXPECT_GT(yazilan.load(), 10);
  EXPECT_GT(okunan, 10);
  EXPECT_EQ(yirtik, 0) << "of " << okunan << " reads";
}

}  // namespace
