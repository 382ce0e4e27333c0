// Concurrent load: 32 client threads over keep-alive connections mix card
// reads, document saves on one shared and on separate current accounts,
// document list reads and single reads for a bounded time. Afterwards
// every answered save is stored exactly once, with the totals its lines
// give; document numbers are unique per kind, direction and number;
// each current account's balance equals the sum of its saved invoices;
// and no request failed or waited longer than the busy time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ortak/sunucu.h"
#include "server/ayarlar.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

namespace {

constexpr int ISTEMCI = 32;
constexpr auto SURE = std::chrono::seconds(8);
constexpr double MESGUL_SURE = 20.0;  // the connections' busy time-out, in seconds

struct Kaydedilen {
  int64_t id;
  std::string imza;  // unique `aciklama`
  int64_t cari;
  std::string yon;
  double odenecek;  // as the lines give it
};

TEST(Eszamanli, KarisikYukAltindaKayitlarTamVeTek) {
  TestSunucu s;
  const std::string tok = s.oturum_hazirla();
  std::vector<int64_t> cariler;
  for (int i = 0; i < 9; ++i)
    cariler.push_back(s.post("/api/k/cari", {{"unvan", "Cari " + std::to_string(i)}}, tok).json()["id"].get<int64_t>());
  const int64_t stok = s.post("/api/k/stok", {{"ad", "Vida"}}, tok).json()["id"].get<int64_t>();

  std::mutex mu;
  std::map<std::string, std::pair<int, double>> tur_sure;  // kind -> requests, seconds
  std::vector<Kaydedilen> kayitlar;
  std::atomic<int64_t> istek{0}, hata{0};
  std::atomic<int64_t> en_uzun_us{0};
  std::atomic<int64_t> son_belge{0};
  const auto bitis = std::chrono::steady_clock::now() + SURE;
  const auto bas = std::chrono::steady_clock::now();

  auto istemci = [&](int t) {
    std::mt19937_64 r(static_cast<uint64_t>(t) * 7919 + 17);
    const Basliklar oku = {{"Cookie", std::string(CEREZ) + "=" + tok}};
    const Basliklar yaz = {{YAZMA_BASLIGI, YAZMA_DEGERI},
                           {"Cookie", std::string(CEREZ) + "=" + tok},
                           {"Content-Type", "application/json"}};
    Istemci ist(s.port());
    int n = 0;
    while (std::chrono::steady_clock::now() < bitis) {
      const int secim = static_cast<int>(r() % 10);
      std::string metod = "GET", hedef, govde;
      std::optional<Kaydedilen> yeni;
      Json sat;
      if (secim < 3) {
        hedef = r() % 2 ? "/api/k/cari" : "/api/k/cari/" + std::to_string(cariler[r() % cariler.size()]);
      } else if (secim < 7) {
        // Half on the shared account, the rest spread over the others.
        const int64_t cari = r() % 2 ? cariler[0] : cariler[1 + r() % (cariler.size() - 1)];
        const std::string yon = r() % 3 ? "satis" : "alis";
        sat = Json::array();
        for (int i = 0, k = 1 + static_cast<int>(r() % 4); i < k; ++i)
          sat.push_back({{"stok_id", stok},
                         {"miktar", static_cast<double>(1 + r() % 40) / 2},
                         {"fiyat", static_cast<double>(r() % 50000) / 100},
                         {"iskonto_oran", static_cast<double>(r() % 3) * 5},
                         {"kdv_oran", 20}});
        const std::string imza = "e-" + std::to_string(t) + "-" + std::to_string(++n);
        metod = "POST";
        hedef = "/api/belge";
        govde = Json{{"tur", "fatura"}, {"yon", yon}, {"cari_id", cari}, {"aciklama", imza}, {"satirlar", sat}}.dump();
        Json h = sat;
        yeni = Kaydedilen{0, imza, cari, yon, belge_hesapla(h, false, 0, 10)["odenecek"].get<double>()};
      } else if (secim < 9) {
        hedef = "/api/belge?limit=50" + std::string(r() % 2 ? "&cari_id=" + std::to_string(cariler[0]) : "");
      } else {
        const int64_t b = son_belge.load();
        if (b == 0) continue;
        hedef = "/api/belge/" + std::to_string(1 + static_cast<int64_t>(r() % static_cast<uint64_t>(b)));
      }
      const auto t0 = std::chrono::steady_clock::now();
      Cevap c;
      try {
        c = ist.istek(metod, hedef, govde, metod == "GET" ? oku : yaz);
      } catch (const std::exception& e) {
        ++hata;
        ADD_FAILURE() << metod << " " << hedef << ": " << e.what();
        return;
      }
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
      int64_t eski = en_uzun_us.load();
      while (us > eski && !en_uzun_us.compare_exchange_weak(eski, us)) {
      }
      ++istek;
      {
        std::lock_guard<std::mutex> k(mu);
        auto& tt = tur_sure[secim < 3 ? "kart okuma" : secim < 7 ? "belge kaydı" : secim < 9 ? "belge listesi" : "belge okuma"];
        tt.first += 1;
        tt.second += static_cast<double>(us) / 1e6;
      }
      if (c.durum != 200) {
        ++hata;
        ADD_FAILURE() << metod << " " << hedef << ": " << c.durum << " " << c.govde.substr(0, 300);
        continue;
      }
      if (yeni) {
        yeni->id = c.json()["id"].get<int64_t>();
        int64_t e = son_belge.load();
        while (yeni->id > e && !son_belge.compare_exchange_weak(e, yeni->id)) {
        }
        std::lock_guard<std::mutex> k(mu);
        kayitlar.push_back(*yeni);
      }
    }
  };
  std::vector<std::thread> is;
  for (int t = 0; t < ISTEMCI; ++t) is.emplace_back(istemci, t);
  for (auto& t : is) t.join();
  const double sn = std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
  const double en_uzun = static_cast<double>(en_uzun_us.load()) / 1e6;
  std::printf("%d istemci, %.1f s: %lld istek (%.0f istek/s), %zu belge kaydı, en uzun bekleme %.3f s\n", ISTEMCI,
              sn, static_cast<long long>(istek.load()), static_cast<double>(istek.load()) / sn, kayitlar.size(),
              en_uzun);
  for (auto& [k, v] : tur_sure) std::printf("  %s: %d istek, ortalama %.4f s\n", k.c_str(), v.first, v.second / v.first);
  EXPECT_EQ(hata.load(), 0);
  EXPECT_LT(en_uzun, MESGUL_SURE);
  ASSERT_GT(kayitlar.size(), 50u);

  Baglanti con = s.baglan();
  // Every answered save exactly once, under the id it was answered with.
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge").get<int64_t>(), static_cast<int64_t>(kayitlar.size()));
  std::map<int64_t, double> bakiye;
  for (const auto& k : kayitlar) {
    Json satir = con.calistir("SELECT id, count(*) AS n, max(odenecek) AS odenecek FROM belge WHERE aciklama=?",
                              Json::array({k.imza}))
                     .hepsi()[0];
    EXPECT_EQ(satir["n"].get<int64_t>(), 1) << k.imza;
    EXPECT_EQ(satir["id"], k.id) << k.imza;
    EXPECT_EQ(satir["odenecek"].get<double>(), k.odenecek) << k.imza;
    bakiye[k.cari] += k.yon == "satis" ? k.odenecek : -k.odenecek;
  }
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge b WHERE NOT EXISTS (SELECT 1 FROM belge_satir s WHERE s.belge_id=b.id)"), 0);
  // Drawn numbers never repeat within a kind and direction.
  EXPECT_EQ(tek(con, "SELECT count(*) FROM (SELECT 1 FROM belge GROUP BY firma_id, tur, yon, no HAVING count(*) > 1)"), 0);
  // Balances as the card route answers them.
  for (int64_t cari : cariler) {
    Cevap c = s.get("/api/k/cari/" + std::to_string(cari), tok);
    ASSERT_EQ(c.durum, 200);
    EXPECT_NEAR(c.json()["bakiye"].get<double>(), bakiye[cari], 0.0051) << "cari " << cari;
  }
}

}  // namespace
