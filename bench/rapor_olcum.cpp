// Measures every report over HTTP on the large generated company, for a
// year's period and for the whole ten years, beside the same statements run
// bare through SQLite on a connection of its own.
//
//   rapor_olcum [--tekrar N] [--klasor DIR] [--yeniden]
//
// The bare statements are exactly those the report runs: the report is run
// once in process with SQLite's statement trace on, and the traced texts
// (their values written in) are timed directly, every column of every row
// read. "süreç içi" is the report function alone on a fresh connection, as
// a request has one, without HTTP and without writing the answer. Figures
// are medians of N runs after one warm-up, in milliseconds; "oran" is the
// HTTP answer's time over the bare statements' time.
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/belge_uretec.h"
#include "bench/cek_uretec.h"
#include "bench/istemci.h"
#include "bench/olcum.h"
#include "bench/uretec.h"
#include "reports/raporlar.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;

namespace {

int _iz(unsigned, void* ctx, void* p, void*) {
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql) static_cast<std::vector<std::string>*>(ctx)->push_back(sql);
  sqlite3_free(sql);
  return 0;
}

// The statements a report runs, with their values written in.
std::vector<std::string> _ifadeler(Veritabani& db, const Json& kul, const std::string& ad,
                                   const std::map<std::string, std::string>& q) {
  Baglanti con = db.baglan();
  std::vector<std::string> v;
  sqlite3_trace_v2(con.ham(), SQLITE_TRACE_STMT, _iz, &v);
  Baglam c(con, kul, q, Json::object(), {ad}, std::nullopt);
  r_rapor(c);
  sqlite3_trace_v2(con.ham(), 0, nullptr, nullptr);
  return v;
}

std::string _sorgu(const std::map<std::string, std::string>& q) {
  std::string s;
  for (const auto& [k, v] : q) s += (s.empty() ? "?" : "&") + k + "=" + v;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Raporların ölçümü");
  int tekrar = 7;
  bool yeniden = false;
  std::string ayrinti;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
  app.add_option("--tekrar", tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", klasor);
  app.add_flag("--yeniden", yeniden, "the company is generated again even when its file exists");
  app.add_option("--ayrinti", ayrinti, "only the reports of this name, with each bare statement's time");
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    std::filesystem::create_directories(klasor);
    const std::string g = bugun();
    const auto yol = std::filesystem::path(klasor) / ("raporlar_buyuk_" + g + ".db");
    const bool var = std::filesystem::exists(yol) && !yeniden;
    if (!var)
      for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
    Veritabani db(yol.string());
    UretilenSirket u;
    {
      Baglanti con = db.baglan();
      if (var) {
        // The one company of the file and its administrator's session.
        u.firma_id = tek(con, "SELECT min(id) FROM firma").get<int64_t>();
        u.oturum = meta_al(con, "olcum_oturum");
        for (const char* t : {"cari", "stok", "kasa", "banka"}) {
          auto cur = con.calistir(std::string("SELECT id FROM ") + t + " WHERE firma_id=? ORDER BY id",
                                  Json::array({u.firma_id}));
          auto& hedef = std::string(t) == "cari" ? u.cari : std::string(t) == "stok" ? u.stok
                        : std::string(t) == "kasa" ? u.kasa : u.banka;
          while (auto r = cur.satir()) hedef.push_back((*r)["id"].get<int64_t>());
        }
        std::printf("şirket dosyası yeniden kullanılıyor: %s\n", yol.string().c_str());
      } else {
        auto t0 = std::chrono::steady_clock::now();
        UretecAyar a = buyuk_sirket();
        a.son_tarih = g;
        u = sirket_uret(con, a);
        BelgeUretecAyar b = buyuk_belgeler();
        b.son_tarih = g;
        belgeler_uret(con, u, b);
        const int64_t cek = cekler_uret(con, u, g);
        con.calistir("UPDATE oturum SET bitis=? WHERE firma_id=?", Json::array({unix_simdi() + 30 * 86400.0, u.firma_id}));
        meta_yaz(con, "olcum_oturum", u.oturum);
        con.commit();
        std::printf("büyük şirket üretildi: %.1f s, %lld çek/senet\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                    static_cast<long long>(cek));
      }
      std::printf("belge %lld, satır %lld, finans %lld, stok hareketi %lld, çek %lld; dosya %.0f MB\n",
                  static_cast<long long>(tek(con, "SELECT count(*) FROM belge").get<int64_t>()),
                  static_cast<long long>(tek(con, "SELECT count(*) FROM belge_satir").get<int64_t>()),
                  static_cast<long long>(tek(con, "SELECT count(*) FROM finans").get<int64_t>()),
                  static_cast<long long>(tek(con, "SELECT count(*) FROM stok_hareket").get<int64_t>()),
                  static_cast<long long>(tek(con, "SELECT count(*) FROM cek").get<int64_t>()),
                  double(std::filesystem::file_size(yol)) / 1e6);
    }

    const Json kul = {{"id", 1}, {"ad", "Ölçüm Yöneticisi"}, {"rol", "yonetici"}, {"firma_id", u.firma_id}};
    const std::string yil_bas = g.substr(0, 4) + "-01-01";
    const std::string on_yil = std::to_string(std::stoi(g.substr(0, 4)) - 10) + "-01-01";
    struct Olcum {
      std::string ad;
      std::map<std::string, std::string> q;
    };
    std::vector<Olcum> olcumler = {{"ozet", {}}, {"kasiyer", {}}, {"cari_bakiye", {}}, {"stok_durum", {}},
                                   {"stok_durum", {{"kritik", "1"}}}};
    for (const auto& bas : {yil_bas, on_yil}) {
      const std::map<std::string, std::string> d = {{"bas", bas}, {"bit", g}};
      auto ek = [&](const std::string& ad, std::map<std::string, std::string> q) {
        q.insert(d.begin(), d.end());
        olcumler.push_back({ad, q});
      };
      ek("cari_ekstre", {{"cari_id", std::to_string(u.cari.front())}});
      ek("hesap_ekstre", {{"hesap_tur", "kasa"}, {"hesap_id", std::to_string(u.kasa.front())}});
      ek("stok_ekstre", {{"stok_id", std::to_string(u.stok.front())}});
      ek("kdv", {});
      ek("karzarar", {});
      ek("satis_analiz", {});
    }

    {
      OlcumSunucusu sunucu(db);
      Istemci ist(sunucu.port(), u.oturum);
      Baglanti ham = db.baglan();
      tek(ham, "SELECT count(*) FROM belge");  // keeps the write-ahead log open while requests come and go
      std::printf("\n  %-58s %11s %11s %11s %6s %9s\n", "rapor", "HTTP", "süreç içi", "yalın SQL", "oran", "yanıt");
      for (const Olcum& o : olcumler) {
        if (!ayrinti.empty() && o.ad != ayrinti) continue;
        const std::string hedef = "/api/rapor/" + o.ad + _sorgu(o.q);
        const auto ifadeler = _ifadeler(db, kul, o.ad, o.q);
        size_t bayt = 0;
        const double biz = olcum_suresi([&] { bayt = ist.istek(http::verb::get, hedef).size(); }, tekrar);
        // The report function alone, on a fresh connection as a request has.
        const double ic = olcum_suresi([&] {
          Baglanti con = db.baglan();
          Baglam c(con, kul, o.q, Json::object(), {o.ad}, std::nullopt);
          r_rapor(c);
        }, tekrar);
        const double yalin = olcum_suresi([&] {
          for (const auto& s : ifadeler) yalin_calistir(ham.ham(), s);
        }, tekrar);
        std::printf("  %-58s %8.1f ms %8.1f ms %8.1f ms %6.2f %7.0f kB\n", hedef.substr(11, 58).c_str(), biz, ic, yalin,
                    yalin > 0 ? biz / yalin : 0.0, double(bayt) / 1e3);
        if (!ayrinti.empty())
          for (const auto& sql : ifadeler)
            std::printf("      %8.1f ms  %.150s\n", olcum_suresi([&] { yalin_calistir(ham.ham(), sql); }, tekrar), sql.c_str());
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "hata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
