// Measures every report over HTTP on the large generated company, for a
// year's period and for the whole ten years, beside the same statements run
// bare through SQLite on a connection of its own.
//
//   rapor_olcum [--tekrar N] [--klasor DIR] [--yeniden] [--ekranlar]
//
// With --ekranlar the company is a busy shop (invoices only, no quotes,
// orders or waybills) whose invoices fall due a
// month after their date and are paid in full on that day by a linked
// collection or payment, all but the newest 1,500 sales and 500 purchase
// invoices, and every tenth item has a critical level. Then every daily
// screen and every report is measured, each beside its bare statements and
// beside the floor of the same run: one pass over the lines' covering index
// ("taban", SELECT COUNT(*), SUM(miktar) FROM belge_satir); "×taban" is the
// HTTP time over the floor.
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
#include <string_view>
#include <thread>
#include <vector>

#include "bench/belge_uretec.h"
#include "bench/cek_uretec.h"
#include "bench/istemci.h"
#include "bench/olcum.h"
#include "bench/uretec.h"
#include "istek/json_yaz.h"
#include "reports/raporlar.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;

namespace {

int _iz(unsigned, void* ctx, void* p, void*) {
  // Statements run inside another (by a table-valued function) are traced
  // as comments: their time is part of the outer statement's.
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql && std::string_view(sql).substr(0, 2) != "--") static_cast<std::vector<std::string>*>(ctx)->push_back(sql);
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

// The statements a GET route runs for `yol` (the path after "/api"), with
// their values written in; the route's answer is left in `yanit`.
std::vector<std::string> _rota_ifadeleri(Veritabani& db, const Json& kul, const std::string& yol,
                                         const std::map<std::string, std::string>& q, Json* yanit = nullptr) {
  for (const Rota& r : ROTALAR) {
    std::smatch m;
    const std::string tam = "/api" + yol;
    if (r.metod != "GET" || !std::regex_match(tam, m, r.desen)) continue;
    std::vector<std::string> gruplar;
    for (size_t i = 1; i < m.size(); ++i) gruplar.push_back(m[i].str());
    Baglanti con = db.baglan();
    std::vector<std::string> v;
    sqlite3_trace_v2(con.ham(), SQLITE_TRACE_STMT, _iz, &v);
    Baglam c(con, kul, q, Json::object(), gruplar, std::nullopt);
    Yanit y = r.isleyici(c);
    sqlite3_trace_v2(con.ham(), 0, nullptr, nullptr);
    if (yanit) *yanit = y.metin ? Json::parse(*y.metin) : std::move(y.deger);
    return v;
  }
  throw std::runtime_error("rota yok: " + yol);
}

// Invoices fall due a month after their date and are paid on that day by a
// linked row, but for the newest 1,500 sales and 500 purchase invoices;
// every tenth item has a critical level.
void _vadeli_yap(Baglanti& con, const UretilenSirket& u) {
  const Json p = {{"fid", u.firma_id}, {"kasa", u.kasa.front()},
                  {"banka", u.banka.empty() ? Json(nullptr) : Json(u.banka.front())}};
  con.calistir(
      "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, belge_id, tutar, odeme_sekli, belge_no, "
      "olusturan) SELECT b.firma_id, b.vade, CASE b.yon WHEN 'satis' THEN 'tahsilat' ELSE 'odeme' END, b.cari_id, "
      "CASE WHEN b.id%3=0 AND :banka IS NOT NULL THEN 'banka' ELSE 'kasa' END, "
      "CASE WHEN b.id%3=0 AND :banka IS NOT NULL THEN :banka ELSE :kasa END, b.id, b.odenecek, 'Nakit', b.no, "
      "'Ölçüm Yöneticisi' FROM belge b WHERE b.firma_id=:fid AND b.tur='fatura' AND b.proforma=0 AND b.durum!='iptal' "
      "AND b.cari_id IS NOT NULL AND ((b.yon='satis' AND b.id NOT IN (SELECT id FROM belge WHERE firma_id=:fid "
      "AND tur='fatura' AND yon='satis' ORDER BY id DESC LIMIT 1500)) OR (b.yon='alis' AND b.id NOT IN (SELECT id "
      "FROM belge WHERE firma_id=:fid AND tur='fatura' AND yon='alis' ORDER BY id DESC LIMIT 500))) ORDER BY b.vade, b.id",
      p);
  con.calistir("UPDATE stok SET min_stok=CASE WHEN id%10=0 THEN 10 ELSE 0 END WHERE firma_id=:fid", p);
}

std::string _sorgu(const std::map<std::string, std::string>& q) {
  std::string s;
  for (const auto& [k, v] : q) s += (s.empty() ? "?" : "&") + k + "=" + v;
  return s;
}

// The measuring run's own connection. It keeps the write-ahead log open
// while requests come and go, and begins the working day with a write, as
// a sign-in records a session: until the log's first frame no snapshot can
// be shared, and the long sums run their parts in turn.
Baglanti _gun_baslat(Veritabani& db) {
  Baglanti ham = db.baglan();
  tek(ham, "SELECT count(*) FROM belge");
  meta_yaz(ham, "olcum_sayac", "0");
  ham.commit();
  return ham;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Raporların ölçümü");
  int tekrar = 7;
  bool yeniden = false;
  std::string ayrinti;
  bool ekranlar = false;
  std::string plan, yanit_yolu;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
  app.add_option("--tekrar", tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", klasor);
  app.add_flag("--yeniden", yeniden, "the company is generated again even when its file exists");
  app.add_option("--ayrinti", ayrinti, "only the reports of this name, with each bare statement's time");
  app.add_flag("--ekranlar", ekranlar, "the company with due dates and paid invoices; daily screens and reports");
  app.add_option("--plan", plan, "prints the query plan and the time of this statement on the company's file (:fid bound)");
  app.add_option("--yanit", yanit_yolu, "prints the answer of this GET path (after /api) on the company's file");
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    std::filesystem::create_directories(klasor);
    const std::string g = bugun();
    const auto yol = std::filesystem::path(klasor) / ((ekranlar ? "raporlar_vadeli_" : "raporlar_buyuk_") + g + ".db");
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
        if (ekranlar) a.finans = 110000;  // the linked rows make up the 300,000
        u = sirket_uret(con, a);
        if (!ekranlar) {
          BelgeUretecAyar b = buyuk_belgeler();
          b.son_tarih = g;
          belgeler_uret(con, u, b);
        }
        const int64_t cek = cekler_uret(con, u, g);
        if (ekranlar) _vadeli_yap(con, u);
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

    if (plan == "deneme") {
      Baglanti k = db.baglan();
      Baglanti y = db.baglan();
      tek(y, "SELECT count(*) FROM belge");
      const std::string sql = "SELECT sum(giris) FROM stok_toplamlari(" + std::to_string(u.firma_id) + ")";
      for (int i = 0; i < 4; ++i) {
        if (i == 2) {
          y.calistir("UPDATE firma SET unvan=unvan WHERE id=?", Json::array({u.firma_id}));
          y.commit();
        }
        if (i == 3) {
          y.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2020-01-01', ?, 'giris', 1000)",
                     Json::array({u.firma_id, u.stok.front()}));
          y.commit();
        }
        auto t0 = std::chrono::steady_clock::now();
        const Json v = tek(k, sql);
        std::printf("  deneme %d: %s %.1f ms\n", i, v.dump().c_str(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      y.calistir("DELETE FROM stok_hareket WHERE tarih='2020-01-01' AND miktar=1000 AND tur='giris'");
      y.commit();
      return 0;
    }
    if (!plan.empty()) {
      Baglanti con = db.baglan();
      auto q = con.calistir("EXPLAIN QUERY PLAN " + plan, Json{{"fid", u.firma_id}});
      while (auto r = q.satir()) std::printf("  %s\n", (*r)["detail"].get<std::string>().c_str());
      auto t0 = std::chrono::steady_clock::now();
      auto h = con.calistir(plan, Json{{"fid", u.firma_id}}).hepsi();
      std::printf("  %zu satır, %.1f ms\n", h.size(),
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      return 0;
    }
    if (!yanit_yolu.empty()) {
      Json y;
      const Json kul_y = {{"id", 1}, {"ad", "Ölçüm Yöneticisi"}, {"rol", "yonetici"}, {"firma_id", u.firma_id}};
      // "path?k=v&k=v": the query's values as given.
      std::map<std::string, std::string> q;
      const size_t soru = yanit_yolu.find('?');
      for (size_t i = soru; i != std::string::npos && i < yanit_yolu.size();) {
        const size_t son = std::min(yanit_yolu.find('&', i + 1), yanit_yolu.size());
        const std::string kv = yanit_yolu.substr(i + 1, son - i - 1);
        const size_t esit = kv.find('=');
        if (esit != std::string::npos) q[kv.substr(0, esit)] = kv.substr(esit + 1);
        i = son;
      }
      _rota_ifadeleri(db, kul_y, yanit_yolu.substr(0, soru), q, &y);
      std::printf("%s\n", y.dump(1).c_str());
      return 0;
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

    if (ekranlar) {
      struct Ekran {
        std::string ad, yol;
        std::map<std::string, std::string> q;
      };
      const std::string bir_yil = gun_ekle(g, -365).value_or(yil_bas);
      const std::map<std::string, std::string> on = {{"bas", on_yil}, {"bit", g}};
      const std::map<std::string, std::string> bir = {{"bas", bir_yil}, {"bit", g}};
      auto ile = [](std::map<std::string, std::string> a, const std::map<std::string, std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
      };
      const std::vector<Ekran> ekran = {
          {"hatırlatma paneli", "/hatirlatmalar", {}},
          {"gösterge paneli", "/rapor/ozet", {}},
          {"stok listesi", "/k/stok", {}},
          {"stok durumu", "/rapor/stok_durum", {}},
          {"kritik stok", "/rapor/stok_durum", {{"kritik", "1"}}},
          {"cari listesi", "/k/cari", {}},
          {"bakiye listesi", "/rapor/cari_bakiye", {}},
          {"para hareketleri", "/finans", {}},
          {"belge listesi", "/belge", {}},
          {"KDV, on yıl", "/rapor/kdv", on},
          {"kâr-zarar, on yıl", "/rapor/karzarar", on},
          {"satış analizi, on yıl", "/rapor/satis_analiz", on},
          {"kâr-zarar, bir yıl", "/rapor/karzarar", bir},
          {"kasa ekstresi, bir yıl", "/rapor/hesap_ekstre",
           ile({{"hesap_tur", "kasa"}, {"hesap_id", std::to_string(u.kasa.front())}}, bir)},
      };
      OlcumSunucusu sunucu(db);
      Istemci ist(sunucu.port(), u.oturum);
      Baglanti ham = _gun_baslat(db);
      const Json kul_ek = {{"id", u.kullanici_id ? u.kullanici_id : 1}, {"ad", "Ölçüm Yöneticisi"},
                           {"rol", "yonetici"}, {"firma_id", u.firma_id}};
      const double taban =
          olcum_suresi([&] { yalin_calistir(ham.ham(), "SELECT COUNT(*), SUM(miktar) FROM belge_satir"); }, tekrar);
      std::printf("\n  taban (SELECT COUNT(*), SUM(miktar) FROM belge_satir): %.1f ms\n", taban);
      std::printf("\n  | %-24s | %9s | %9s | %7s | %8s |\n", "ekran", "HTTP ms", "SQL ms", "×taban", "yanıt kB");
      std::printf("  |---|---|---|---|---|\n");
      for (const Ekran& e : ekran) {
        const auto ifadeler = _rota_ifadeleri(db, kul_ek, e.yol, e.q);
        size_t bayt = 0;
        const std::string hedef = "/api" + e.yol + _sorgu(e.q);
        const double biz = olcum_suresi([&] { bayt = ist.istek(http::verb::get, hedef).size(); }, tekrar);
        const double yalin = olcum_suresi([&] {
          for (const auto& sql : ifadeler) yalin_calistir(ham.ham(), sql);
        }, tekrar);
        std::printf("  | %-24s | %9.1f | %9.1f | %7.2f | %8.0f |\n", e.ad.c_str(), biz, yalin, biz / taban,
                    double(bayt) / 1e3);
        if (!ayrinti.empty() && e.yol.find(ayrinti) != std::string::npos)
          for (const auto& sql : ifadeler)
            std::printf("      %8.1f ms  %.150s\n", olcum_suresi([&] { yalin_calistir(ham.ham(), sql); }, tekrar),
                        sql.c_str());
        std::fflush(stdout);
      }
      // The stock totals of every item on a fresh connection each time, so
      // that no totals kept from an earlier call serve (a request on a
      // pooled connection may find them kept).
      // The screens whose totals a pooled connection keeps, each call after
      // a write that commits (so that none serves again), the write timed
      // alone and taken off.
      // Each screen after a write of `yaz`, the write timed alone and taken off.
      auto yazmadan_sonra = [&](const char* baslik, const std::function<void()>& yaz) {
        std::printf("%s", baslik);
        const double yazma = olcum_suresi(yaz, tekrar);
        for (const char* yol : {"/k/stok", "/rapor/stok_durum", "/k/cari", "/rapor/cari_bakiye", "/hatirlatmalar",
                                "/rapor/ozet"}) {
          const double t = olcum_suresi([&] {
            yaz();
            ist.istek(http::verb::get, std::string("/api") + yol);
          }, tekrar);
          std::printf("  | %-24s | %9.1f | %9s | %7.2f | %8s |\n", yol, t - yazma, "", (t - yazma) / taban, "");
        }
        std::printf("  (bir yazma: %.1f ms)\n\n", yazma);
        return yazma;
      };
      int sayac = 0;
      auto yazma_yap = [&] {
        meta_yaz(ham, "olcum_sayac", std::to_string(++sayac));
        ham.commit();
      };
      const double yazma =
          yazmadan_sonra("\n  her istekten önce bir yazma ile (yazmanın süresi çıkarılmış):\n", yazma_yap);
      // The same after a write through the program itself (a manual stock
      // movement of one item, on the pooled connections that keep the
      // totals); the movements are deleted afterwards.
      const std::string hareket =
          Json{{"stok_id", u.stok.front()}, {"tur", "giris"}, {"miktar", 1}, {"aciklama", "ölçüm"}}.dump();
      yazmadan_sonra("  programın kendi yazmasıyla (yazmanın süresi çıkarılmış):\n",
                     [&] { ist.istek(http::verb::post, "/api/stokhareket", hareket); });
      ham.calistir("DELETE FROM stok_hareket WHERE aciklama='ölçüm' AND firma_id=?", Json::array({u.firma_id}));
      ham.commit();
      // Each function on a fresh connection, after a write, alone and in a
      // reading transaction as a request runs it (there its parts are read
      // side by side).
      for (const char* islev : {"stok_toplamlari", "cari_toplamlari"}) {
        for (const bool islem : {false, true}) {
          const double soguk = olcum_suresi([&] {
            yazma_yap();
            Baglanti con = db.baglan();
            if (islem) sqlite3_exec(con.ham(), "BEGIN", nullptr, nullptr, nullptr);
            tek(con, std::string("SELECT count(*) FROM ") + islev + "(" + std::to_string(u.firma_id) + ")");
            if (islem) sqlite3_exec(con.ham(), "COMMIT", nullptr, nullptr, nullptr);
          }, tekrar) - yazma;
          std::printf("  %s, her seferinde yeni bağlantıda%s: %.1f ms (%.2f × taban)\n", islev,
                      islem ? ", okuma işleminde" : "", soguk, soguk / taban);
        }
      }
      // The answer writer alone on the largest answer.
      Json ekstre;
      _rota_ifadeleri(db, kul_ek, ekran.back().yol, ekran.back().q, &ekstre);
      size_t n = 0;
      const double yaz = olcum_suresi([&] { n = json_metni(ekstre).size(); }, tekrar);
      std::printf("\n  yanıt yazımı (kasa ekstresi, %.1f MB): %.1f ms\n", double(n) / 1e6, yaz);
      return 0;
    }
    {
      OlcumSunucusu sunucu(db);
      Istemci ist(sunucu.port(), u.oturum);
      Baglanti ham = _gun_baslat(db);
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
