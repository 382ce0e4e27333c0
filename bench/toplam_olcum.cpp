// Measures the screens right after a write through the program on the busy
// shop rapor_olcum --ekranlar builds (run it first the same day: the file is
// reused from the same folder), and what the write itself costs:
//
//   toplam_olcum [--tekrar N] [--klasor DIR]
//
// An invoice of ten lines is saved over HTTP after a read of the dashboard
// (so that the serving connection keeps totals to bring up to date), timed
// alone; then each screen is read right after such a save, on the
// connection that served it and on another pooled connection. Every figure
// is the median of N runs, in milliseconds.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/istemci.h"
#include "bench/olcum.h"
#include "server/rota.h"
#include "storage/baglanti.h"
#include "storage/havuz.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;

namespace {

double _ortanca(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double _sure(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Ekranlar bir yazmadan hemen sonra");
  int tekrar = 7;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
  app.add_option("--tekrar", tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", klasor);
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    const auto yol = std::filesystem::path(klasor) / ("raporlar_vadeli_" + bugun() + ".db");
    if (!std::filesystem::exists(yol)) {
      std::fprintf(stderr, "şirket dosyası yok: %s (önce: rapor_olcum --ekranlar)\n", yol.string().c_str());
      return 1;
    }
    Veritabani db(yol.string());
    Baglanti ham = db.baglan();
    const int64_t fid = tek(ham, "SELECT min(id) FROM firma").get<int64_t>();
    const std::string oturum = meta_al(ham, "olcum_oturum");
    std::vector<int64_t> cari, stok;
    for (auto [tablo, v] : {std::pair{"cari", &cari}, std::pair{"stok", &stok}}) {
      Sorgu q = ham.calistir(std::string("SELECT id FROM ") + tablo + " WHERE firma_id=? AND aktif=1 ORDER BY id",
                             Json::array({fid}));
      while (auto r = q.satir()) v->push_back((*r)["id"].get<int64_t>());
    }
    OlcumSunucusu sunucu(db);
    Istemci ist(sunucu.port(), oturum);
    int n = 0;
    const std::string g = bugun();
    auto fatura = [&] {
      ++n;
      Json satirlar = Json::array();
      for (int i = 0; i < 10; ++i)
        satirlar.push_back({{"stok_id", stok[size_t((n * 10 + i) % stok.size())]}, {"miktar", 1 + i},
                            {"fiyat", "12,50"}, {"kdv_oran", 20}, {"aciklama", "ölçüm"}});
      const Json b = {{"tur", "fatura"}, {"yon", "satis"}, {"tarih", g}, {"aciklama", "ölçüm"},
                      {"cari_id", cari[size_t(n) % cari.size()]}, {"satirlar", satirlar}};
      ist.istek(http::verb::post, "/api/belge", b.dump());
    };
    const char* const EKRANLAR[] = {"/rapor/ozet", "/k/stok", "/rapor/stok_durum", "/k/cari", "/rapor/cari_bakiye",
                                    "/hatirlatmalar"};
    for (const char* e : EKRANLAR) ist.istek(http::verb::get, std::string("/api") + e);

    std::vector<double> kayit, kayit_okumasiz;
    for (int i = 0; i < tekrar; ++i) {
      ist.istek(http::verb::get, "/api/rapor/ozet");
      kayit.push_back(_sure(fatura));
    }
    // Without a read in between: the serving connection keeps what the
    // last save brought up to date, so each save brings them again.
    for (int i = 0; i < tekrar; ++i) kayit_okumasiz.push_back(_sure(fatura));
    std::printf("\n  on satırlı fatura kaydı (POST /api/belge), gösterge okunduktan sonra: %.1f ms\n",
                _ortanca(kayit));
    std::printf("  on satırlı fatura kaydı, arka arkaya: %.1f ms\n\n", _ortanca(kayit_okumasiz));
    std::printf("  | %-22s | %16s | %16s |\n", "ekran, kayıttan hemen sonra", "yazan bağlantı ms",
                "başka bağlantı ms");
    std::printf("  |---|---|---|\n");
    for (const char* e : EKRANLAR) {
      const std::string hedef = std::string("/api") + e;
      std::vector<double> ayni, baska;
      for (int i = 0; i < tekrar; ++i) {
        ist.istek(http::verb::get, hedef);
        fatura();
        ayni.push_back(_sure([&] { ist.istek(http::verb::get, hedef); }));
        fatura();
        // The connection that served the save held out of the pool.
        OduncBaglanti yazan = db.havuz.al();
        baska.push_back(_sure([&] { ist.istek(http::verb::get, hedef); }));
      }
      std::printf("  | %-22s | %16.1f | %16.1f |\n", e, _ortanca(ayni), _ortanca(baska));
      std::fflush(stdout);
    }
    // The invoices of the measurement deleted again.
    ham.calistir("DELETE FROM belge_satir WHERE belge_id IN (SELECT id FROM belge WHERE aciklama='ölçüm' AND firma_id=?)",
                 Json::array({fid}));
    ham.calistir("DELETE FROM belge WHERE aciklama='ölçüm' AND firma_id=?", Json::array({fid}));
    ham.commit();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hata: %s\n", e.what());
    return 1;
  }
}
