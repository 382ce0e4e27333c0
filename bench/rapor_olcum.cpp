// Measures every report over HTTP on the large generated company, for a
// year's period and for the whole ten years, beside the same statements run
// bare through SQLite on a connection of its own.
//
//   rapor_olcum [--tekrar N] [--klasor DIR] [--yeniden] [--ekranlar [--dort-kat]
//               [--yuk SANIYE [--istemci N] [--program YOL] [--yalniz-yuk]]]
//
// With --ekranlar the company is a busy shop (invoices only, no quotes,
// orders or waybills) whose invoices fall due a
// month after their date and are paid in full on that day by a linked
// collection or payment, all but the newest 1,500 sales and 500 purchase
// invoices, and every tenth item has a critical level; all its money passes
// through one till (with --dort-kat: four times the invoices and money rows
// on the same cards, over two tills). Then every daily screen and every
// report is measured, each beside its bare statements and beside the floor
// of the same run: one pass over the lines' covering index ("taban",
// SELECT COUNT(*), SUM(miktar) FROM belge_satir); "×taban" is the HTTP time
// over the floor. Each screen is timed with nothing written between its
// requests and with a committing write right before each ("yazma+").
// --yuk then runs the program itself in a process of its own on a copy of
// the file under a mixed load of several clients (see _yuk).
//
// The bare statements are exactly those the report runs: the report is run
// once in process with SQLite's statement trace on, and the traced texts
// (their values written in) are timed directly, every column of every row
// read. "süreç içi" is the report function alone on a fresh connection, as
// a request has one, without HTTP and without writing the answer. Figures
// are medians of N runs after one warm-up, in milliseconds; "oran" is the
// HTTP answer's time over the bare statements' time.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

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
// every tenth item has a critical level. Every money row of a cash box or a
// bank account is moved onto the tills, as a shop whose whole takings pass
// through its counter: with one till (`kasalar` 1) all of them on the first
// cash box, with two alternately on the first two.
void _vadeli_yap(Baglanti& con, const UretilenSirket& u, int kasalar) {
  const Json p = {{"fid", u.firma_id}, {"kasa", u.kasa.front()},
                  {"kasa2", kasalar > 1 && u.kasa.size() > 1 ? u.kasa[1] : u.kasa.front()}};
  con.calistir(
      "UPDATE finans SET hesap_tur='kasa', hesap_id=CASE id%2 WHEN 0 THEN :kasa2 ELSE :kasa END "
      "WHERE firma_id=:fid AND hesap_tur IN ('kasa', 'banka')",
      p);
  con.calistir(
      "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, belge_id, tutar, odeme_sekli, belge_no, "
      "olusturan) SELECT b.firma_id, b.vade, CASE b.yon WHEN 'satis' THEN 'tahsilat' ELSE 'odeme' END, b.cari_id, "
      "'kasa', CASE b.id%2 WHEN 0 THEN :kasa2 ELSE :kasa END, b.id, b.odenecek, 'Nakit', b.no, "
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


// A screen of the measured day: its name, path (after "/api") and query.
struct Ekran {
  std::string ad, yol;
  std::map<std::string, std::string> q;
};

// The anonymous resident memory of process `pid` (RssAnon of
// /proc/PID/status) in MiB; pages of files mapped into memory do not count.
double _rss_anon(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string satir;
  while (std::getline(f, satir))
    if (satir.rfind("RssAnon:", 0) == 0) return std::stod(satir.substr(8)) / 1024.0;
  return 0;
}

uint16_t _bos_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

// What the clients of the load share: each route's times, the failed
// requests (the first one's message kept) and the count of requests, which
// chooses the cards of the writes.
struct YukDurumu {
  std::mutex mu;
  std::map<std::string, std::vector<double>> sureler;
  std::atomic<int> hatalar{0};
  std::atomic<int> sayac{0};
  std::string ilk_hata;
};

// Starts `program` in a process of its own on `kopya`, working in `klasor`
// (its output into program.log there), on `port`; answers its id.
pid_t _programi_baslat(const std::string& program, const std::filesystem::path& klasor,
                       const std::filesystem::path& kopya, uint16_t port) {
  std::fflush(stdout);  // the child must not write this process's buffer again
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork başarısız");
  if (pid == 0) {
    // The lock file of the single-copy rule goes into the working folder.
    if (chdir(klasor.c_str()) != 0) _exit(126);
    const std::string log = (klasor / "program.log").string();
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
    const std::string p = std::to_string(port);
    execl(program.c_str(), program.c_str(), "--veri", kopya.c_str(), "--port", p.c_str(), "--tarayici-acma",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits until the program of `pid` answers the status on `port` (the
// start-up backup comes first); throws if it ends or is silent for 300 s.
void _hazir_bekle(pid_t pid, uint16_t port, const UretilenSirket& u, const std::filesystem::path& klasor) {
  const auto hazir_son = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  for (;;) {
    try {
      Istemci d(port, u.oturum);
      d.istek(http::verb::get, "/api/durum");
      break;
    } catch (const std::exception&) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) throw std::runtime_error("program açılmadı: " + (klasor / "program.log").string());
      if (std::chrono::steady_clock::now() > hazir_son) throw std::runtime_error("program 300 saniyede cevap vermedi");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

// One client of the load, number `no`, until `son`: 70% screen reads, 15%
// sales invoices of five lines, 15% cash collections; its times are added
// to `d` at the end, failures as they come.
void _yuk_istemcisi(YukDurumu& d, uint16_t port, const UretilenSirket& u, const std::vector<Ekran>& ekran,
                    const std::string& gun, std::chrono::steady_clock::time_point son, int no) {
  std::mt19937_64 r(static_cast<uint64_t>(no) * 7919 + 1);
  std::map<std::string, std::vector<double>> benim;
  Istemci ist(port, u.oturum);
  while (std::chrono::steady_clock::now() < son) {
    const double t = std::uniform_real_distribution<double>(0, 1)(r);
    std::string ad, hedef, govde;
    http::verb metod = http::verb::get;
    const int n = ++d.sayac;
    if (t < 0.70) {
      const Ekran& e = ekran[size_t(r() % ekran.size())];
      ad = e.ad;
      hedef = "/api" + e.yol + _sorgu(e.q);
    } else if (t < 0.85) {
      Json satirlar = Json::array();
      for (int i = 0; i < 5; ++i)
        satirlar.push_back({{"stok_id", u.stok[size_t((n * 5 + i) % int(u.stok.size()))]},
                            {"miktar", 1 + i}, {"fiyat", "12,50"}, {"kdv_oran", 20}});
      ad = "fatura kaydı";
      metod = http::verb::post;
      hedef = "/api/belge";
      govde = Json({{"tur", "fatura"}, {"yon", "satis"}, {"tarih", gun},
                    {"cari_id", u.cari[size_t(n) % u.cari.size()]}, {"satirlar", satirlar}}).dump();
    } else {
      ad = "tahsilat kaydı";
      metod = http::verb::post;
      hedef = "/api/finans";
      govde = Json({{"tur", "tahsilat"}, {"tutar", "125,50"}, {"cari_id", u.cari[size_t(n) % u.cari.size()]},
                    {"hesap_tur", "kasa"}, {"hesap_id", u.kasa.front()}, {"aciklama", "Ölçüm"}}).dump();
    }
    const auto t0 = std::chrono::steady_clock::now();
    try {
      ist.istek(metod, hedef, govde);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> k(d.mu);
      if (d.hatalar++ == 0) d.ilk_hata = e.what();
      continue;
    }
    benim[ad].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::lock_guard<std::mutex> k(d.mu);
  for (auto& [a, v] : benim) d.sureler[a].insert(d.sureler[a].end(), v.begin(), v.end());
}

// The program itself on a copy of the company's file, in a process of its
// own on a free loopback port, `istemci` clients for `saniye` seconds: 70%
// of the requests read one of the screens, 30% write a sales invoice of
// five lines or a cash collection. Prints each route's count, median and
// 99th percentile, and the server's anonymous memory before, under and
// after the load.
void _yuk(const std::string& program, const std::filesystem::path& dosya, const UretilenSirket& u,
          const std::vector<Ekran>& ekran, int saniye, int istemci, const std::string& gun) {
  namespace fs = std::filesystem;
  const fs::path klasor = dosya.parent_path() / "yuk";
  fs::remove_all(klasor);
  fs::create_directories(klasor);
  const fs::path kopya = klasor / "halvoren.db";
  fs::copy_file(dosya, kopya);
  const uint16_t port = _bos_port();
  const pid_t pid = _programi_baslat(program, klasor, kopya, port);
  struct Durdur {
    pid_t pid;
    ~Durdur() {
      kill(pid, SIGTERM);
      int st = 0;
      waitpid(pid, &st, 0);
    }
  } durdur{pid};
  _hazir_bekle(pid, port, u, klasor);
  const double bas_bellek = _rss_anon(pid);
  YukDurumu d;
  std::atomic<bool> bitti{false};
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(saniye);
  double en_cok = bas_bellek, toplam_bellek = 0;
  int ornek = 0;
  std::thread olcer([&] {
    while (!bitti) {
      const double m = _rss_anon(pid);
      en_cok = std::max(en_cok, m);
      toplam_bellek += m;
      ++ornek;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::vector<std::thread> isciler;
  for (int i = 0; i < istemci; ++i)
    isciler.emplace_back(_yuk_istemcisi, std::ref(d), port, std::cref(u), std::cref(ekran), std::cref(gun), son, i);
  for (auto& t : isciler) t.join();
  const double yuk_sonu = _rss_anon(pid);
  bitti = true;
  olcer.join();
  // At rest: a few seconds with no request.
  std::vector<std::pair<int, double>> dinlenme;
  for (int s = 1; s <= 10; ++s) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (s == 1 || s == 5 || s == 10) dinlenme.emplace_back(s, _rss_anon(pid));
  }
  std::printf("\n  %d istemci, %d saniye yük (yüzde 70 ekran okuması, yüzde 30 fatura ve tahsilat kaydı), "
              "program ayrı süreçte (%s)\n",
              istemci, saniye, program.c_str());
  std::printf("\n  | %-24s | %6s | %9s | %9s | %9s |\n", "rota", "istek", "p50 ms", "p99 ms", "en çok ms");
  std::printf("  |---|---|---|---|---|\n");
  for (auto& [a, v] : d.sureler) {
    std::sort(v.begin(), v.end());
    auto yuzde = [&](double p) { return v[std::min(v.size() - 1, size_t(p * double(v.size())))]; };
    std::printf("  | %-24s | %6zu | %9.1f | %9.1f | %9.1f |\n", a.c_str(), v.size(), yuzde(0.5), yuzde(0.99), v.back());
  }
  if (d.hatalar) std::printf("  başarısız istek: %d (ilki: %.200s)\n", d.hatalar.load(), d.ilk_hata.c_str());
  std::printf("\n  programın anonim belleği (RssAnon): açılışta %.0f MiB; yük altında en çok %.0f MiB, ortalama %.0f MiB, "
              "yük sonunda %.0f MiB\n",
              bas_bellek, en_cok, ornek ? toplam_bellek / ornek : 0.0, yuk_sonu);
  std::printf("  dinlenmede:");
  for (auto [s, m] : dinlenme) std::printf(" %d s sonra %.0f MiB;", s, m);
  std::printf("\n");
  std::fflush(stdout);
}

// The options of the program.
struct RaporSecenekleri {
  int tekrar = 7;
  bool yeniden = false;
  std::string ayrinti;
  bool ekranlar = false;
  bool dort_kat = false;
  int yuk = 0, istemci = 8;
  bool yalniz_yuk = false;
  std::string program;  // the built program beside this one's folder by default
  std::string plan, yanit_yolu;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
};

void _secenekleri_ekle(CLI::App& app, RaporSecenekleri& s) {
  app.add_option("--tekrar", s.tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", s.klasor);
  app.add_flag("--yeniden", s.yeniden, "the company is generated again even when its file exists");
  app.add_option("--ayrinti", s.ayrinti, "only the reports of this name, with each bare statement's time");
  app.add_flag("--ekranlar", s.ekranlar, "the company with due dates and paid invoices; daily screens and reports");
  app.add_flag("--dort-kat", s.dort_kat,
               "with --ekranlar: four times the history (800,000 invoices of five lines, two tills)");
  app.add_option("--yuk", s.yuk, "with --ekranlar: seconds of mixed load on the program in a process of its own (30-60)")
      ->check(CLI::Range(30, 60));
  app.add_option("--istemci", s.istemci, "clients of the load")->check(CLI::Range(1, 64));
  app.add_flag("--yalniz-yuk", s.yalniz_yuk, "with --yuk: the load alone, without the table of screens");
  app.add_option("--program", s.program, "the program run under the load");
  app.add_option("--plan", s.plan, "prints the query plan and the time of this statement on the company's file (:fid bound)");
  app.add_option("--yanit", s.yanit_yolu, "prints the answer of this GET path (after /api) on the company's file");
}

// The one company of a file made earlier and its administrator's session.
UretilenSirket _sirketi_oku(Baglanti& con) {
  UretilenSirket u;
  u.firma_id = tek(con, "SELECT min(id) FROM firma").get<int64_t>();
  u.oturum = meta_al(con, "olcum_oturum");
  for (const char* t : {"cari", "stok", "kasa", "banka"}) {
    auto cur = con.calistir(std::string("SELECT id FROM ") + t + " WHERE firma_id=? ORDER BY id",
                            Json::array({u.firma_id}));
    auto& hedef = std::string(t) == "cari" ? u.cari : std::string(t) == "stok" ? u.stok
                  : std::string(t) == "kasa" ? u.kasa : u.banka;
    while (auto r = cur.satir()) hedef.push_back((*r)["id"].get<int64_t>());
  }
  return u;
}

// Generates the large company ending on day `g` as the options ask, with
// its cheques and notes (and for --ekranlar the due dates and payments),
// its session kept for 30 days; commits and prints the time taken.
UretilenSirket _sirketi_uret(Baglanti& con, const RaporSecenekleri& s, const std::string& g) {
  auto t0 = std::chrono::steady_clock::now();
  UretecAyar a = buyuk_sirket();
  a.son_tarih = g;
  if (s.ekranlar) a.finans = 110000;  // the linked rows make up the 300,000
  if (s.ekranlar && s.dort_kat) {
    // Four times the history on the same cards: 800,000 invoices of
    // five lines over the ten years, the money on two tills.
    a.fatura = 800000;
    a.satir = 4000000;
    a.finans = 440000;
    a.stok_hareket = 80000;
  }
  UretilenSirket u = sirket_uret(con, a);
  if (!s.ekranlar) {
    BelgeUretecAyar b = buyuk_belgeler();
    b.son_tarih = g;
    belgeler_uret(con, u, b);
  }
  const int64_t cek = cekler_uret(con, u, g);
  if (s.ekranlar) _vadeli_yap(con, u, s.dort_kat ? 2 : 1);
  con.calistir("UPDATE oturum SET bitis=? WHERE firma_id=?", Json::array({unix_simdi() + 30 * 86400.0, u.firma_id}));
  meta_yaz(con, "olcum_oturum", u.oturum);
  con.commit();
  std::printf("büyük şirket üretildi: %.1f s, %lld çek/senet\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              static_cast<long long>(cek));
  return u;
}

// The company of the file `yol`: read again when `var`, else generated;
// prints the sizes of its tables.
UretilenSirket _sirketi_hazirla(Veritabani& db, const std::filesystem::path& yol, bool var, const RaporSecenekleri& s,
                                const std::string& g) {
  Baglanti con = db.baglan();
  UretilenSirket u;
  if (var) {
    u = _sirketi_oku(con);
    std::printf("şirket dosyası yeniden kullanılıyor: %s\n", yol.string().c_str());
  } else {
    u = _sirketi_uret(con, s, g);
  }
  std::printf("belge %lld, satır %lld, finans %lld, stok hareketi %lld, çek %lld; dosya %.0f MB\n",
              static_cast<long long>(tek(con, "SELECT count(*) FROM belge").get<int64_t>()),
              static_cast<long long>(tek(con, "SELECT count(*) FROM belge_satir").get<int64_t>()),
              static_cast<long long>(tek(con, "SELECT count(*) FROM finans").get<int64_t>()),
              static_cast<long long>(tek(con, "SELECT count(*) FROM stok_hareket").get<int64_t>()),
              static_cast<long long>(tek(con, "SELECT count(*) FROM cek").get<int64_t>()),
              double(std::filesystem::file_size(yol)) / 1e6);
  return u;
}

// --plan deneme: the stock totals function read four times on one
// connection, after a write to the firm and after a stock movement of
// another connection; the movement is deleted afterwards.
void _toplam_denemesi(Veritabani& db, const UretilenSirket& u) {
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
}

// --plan: the query plan of `plan` and one run's time, :fid bound.
void _plan_yaz(Veritabani& db, const UretilenSirket& u, const std::string& plan) {
  Baglanti con = db.baglan();
  auto q = con.calistir("EXPLAIN QUERY PLAN " + plan, Json{{"fid", u.firma_id}});
  while (auto r = q.satir()) std::printf("  %s\n", (*r)["detail"].get<std::string>().c_str());
  auto t0 = std::chrono::steady_clock::now();
  auto h = con.calistir(plan, Json{{"fid", u.firma_id}}).hepsi();
  std::printf("  %zu satır, %.1f ms\n", h.size(),
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

// --yanit: the answer of the GET route for "path?k=v&k=v" (the query's
// values as given), printed.
void _yanit_yaz(Veritabani& db, const UretilenSirket& u, const std::string& yanit_yolu) {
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
}

// The daily screens of a company whose books end on day `g`.
std::vector<Ekran> _ekranlar(const UretilenSirket& u, const std::string& g) {
  const std::string yil_bas = g.substr(0, 4) + "-01-01";
  const std::string on_yil = std::to_string(std::stoi(g.substr(0, 4)) - 10) + "-01-01";
  const std::string bir_yil = gun_ekle(g, -365).value_or(yil_bas);
  const std::map<std::string, std::string> on = {{"bas", on_yil}, {"bit", g}};
  const std::map<std::string, std::string> bir = {{"bas", bir_yil}, {"bit", g}};
  auto ile = [](std::map<std::string, std::string> a, const std::map<std::string, std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  return {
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
}

// The screen table: each screen over HTTP, with a committing write of
// `yazma_yap` (timed at `yazma`) right before each request, and its bare
// statements on `ham`; with --ayrinti each bare statement of the matching
// screens.
void _ekran_tablosu(Veritabani& db, Istemci& ist, Baglanti& ham, const Json& kul_ek, const std::vector<Ekran>& ekran,
                    const std::function<void()>& yazma_yap, double yazma, double taban, const RaporSecenekleri& s) {
  const int tekrar = s.tekrar;
  std::printf("\n  | %-24s | %9s | %7s | %11s | %7s | %9s | %8s |\n", "ekran", "HTTP ms", "×taban",
              "yazma+ ms", "×taban", "SQL ms", "yanıt kB");
  std::printf("  |---|---|---|---|---|---|---|\n");
  for (const Ekran& e : ekran) {
    const auto ifadeler = _rota_ifadeleri(db, kul_ek, e.yol, e.q);
    size_t bayt = 0;
    const std::string hedef = "/api" + e.yol + _sorgu(e.q);
    const double biz = olcum_suresi([&] { bayt = ist.istek(http::verb::get, hedef).size(); }, tekrar);
    const double sonra = olcum_suresi([&] {
      yazma_yap();
      ist.istek(http::verb::get, hedef);
    }, tekrar) - yazma;
    const double yalin = olcum_suresi([&] {
      for (const auto& sql : ifadeler) yalin_calistir(ham.ham(), sql);
    }, tekrar);
    std::printf("  | %-24s | %9.1f | %7.2f | %11.1f | %7.2f | %9.1f | %8.0f |\n", e.ad.c_str(), biz, biz / taban,
                sonra, sonra / taban, yalin, double(bayt) / 1e3);
    if (!s.ayrinti.empty() && e.yol.find(s.ayrinti) != std::string::npos)
      for (const auto& sql : ifadeler)
        std::printf("      %8.1f ms  %.150s\n", olcum_suresi([&] { yalin_calistir(ham.ham(), sql); }, tekrar),
                    sql.c_str());
    std::fflush(stdout);
  }
  std::printf("  (yazma+: her istekten hemen önce bir yazma, süresi çıkarılmış; bir yazma: %.1f ms)\n\n", yazma);
}

// The six screens after a write through the program itself (a manual stock
// movement of one item, on the pooled connections that keep the totals),
// the write timed alone and taken off; the movements are deleted afterwards.
void _program_yazmasindan_sonra(Istemci& ist, Baglanti& ham, const UretilenSirket& u, double taban, int tekrar) {
  const std::string hareket =
      Json{{"stok_id", u.stok.front()}, {"tur", "giris"}, {"miktar", 1}, {"aciklama", "ölçüm"}}.dump();
  const std::function<void()> yaz = [&] { ist.istek(http::verb::post, "/api/stokhareket", hareket); };
  std::printf("%s", "  programın kendi yazmasıyla (yazmanın süresi çıkarılmış):\n");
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
  ham.calistir("DELETE FROM stok_hareket WHERE aciklama='ölçüm' AND firma_id=?", Json::array({u.firma_id}));
  ham.commit();
}

// Each totals function on a fresh connection after a write of `yazma_yap`
// (timed at `yazma` and taken off), alone and in a reading transaction as
// a request runs it (there its parts are read side by side).
void _toplam_islevleri(Veritabani& db, const UretilenSirket& u, const std::function<void()>& yazma_yap, double yazma,
                       double taban, int tekrar) {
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
}

// --ekranlar: the floor, the screen table, the screens after the program's
// own write, the totals functions and the answer writer; then, or with
// --yalniz-yuk instead, the load of --yuk.
void _ekranlari_olc(Veritabani& db, const std::filesystem::path& yol, const UretilenSirket& u,
                    const RaporSecenekleri& s, const std::string& g) {
  const int tekrar = s.tekrar;
  const std::vector<Ekran> ekran = _ekranlar(u, g);
  OlcumSunucusu sunucu(db);
  Istemci ist(sunucu.port(), u.oturum);
  Baglanti ham = _gun_baslat(db);
  const Json kul_ek = {{"id", u.kullanici_id ? u.kullanici_id : 1}, {"ad", "Ölçüm Yöneticisi"},
                       {"rol", "yonetici"}, {"firma_id", u.firma_id}};
  const double taban =
      olcum_suresi([&] { yalin_calistir(ham.ham(), "SELECT COUNT(*), SUM(miktar) FROM belge_satir"); }, tekrar);
  std::printf("\n  taban (SELECT COUNT(*), SUM(miktar) FROM belge_satir): %.1f ms\n", taban);
  // Each screen twice: with nothing written between its requests (what
  // a connection keeps may serve again), and each request right after a
  // write that commits (so that nothing kept serves), the write timed
  // alone and taken off.
  int sayac = 0;
  const std::function<void()> yazma_yap = [&] {
    meta_yaz(ham, "olcum_sayac", std::to_string(++sayac));
    ham.commit();
  };
  const double yazma = olcum_suresi(yazma_yap, tekrar);
  if (s.yuk && s.yalniz_yuk) {
    ham.kapat();
    _yuk(s.program, yol, u, ekran, s.yuk, s.istemci, g);
    return;
  }
  _ekran_tablosu(db, ist, ham, kul_ek, ekran, yazma_yap, yazma, taban, s);
  _program_yazmasindan_sonra(ist, ham, u, taban, tekrar);
  _toplam_islevleri(db, u, yazma_yap, yazma, taban, tekrar);
  // The answer writer alone on the largest answer.
  Json ekstre;
  _rota_ifadeleri(db, kul_ek, ekran.back().yol, ekran.back().q, &ekstre);
  size_t n = 0;
  const double yaz = olcum_suresi([&] { n = json_metni(ekstre).size(); }, tekrar);
  std::printf("\n  yanıt yazımı (kasa ekstresi, %.1f MB): %.1f ms\n", double(n) / 1e6, yaz);
  if (s.yuk) {
    ham.kapat();
    _yuk(s.program, yol, u, ekran, s.yuk, s.istemci, g);
  }
}

// A report measured: its name and query.
struct Olcum {
  std::string ad;
  std::map<std::string, std::string> q;
};

// The reports measured, those of a period for this year and for the ten
// years before day `g`.
std::vector<Olcum> _rapor_olcumleri(const UretilenSirket& u, const std::string& g) {
  const std::string yil_bas = g.substr(0, 4) + "-01-01";
  const std::string on_yil = std::to_string(std::stoi(g.substr(0, 4)) - 10) + "-01-01";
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
  return olcumler;
}

// The report table: each report over HTTP, in process and as its bare
// statements; with --ayrinti only that report, with each statement's time.
void _raporlari_olc(Veritabani& db, const UretilenSirket& u, const RaporSecenekleri& s, const std::string& g) {
  const int tekrar = s.tekrar;
  const std::string& ayrinti = s.ayrinti;
  const Json kul = {{"id", 1}, {"ad", "Ölçüm Yöneticisi"}, {"rol", "yonetici"}, {"firma_id", u.firma_id}};
  const std::vector<Olcum> olcumler = _rapor_olcumleri(u, g);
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
      for (const auto& sql : ifadeler) yalin_calistir(ham.ham(), sql);
    }, tekrar);
    std::printf("  %-58s %8.1f ms %8.1f ms %8.1f ms %6.2f %7.0f kB\n", hedef.substr(11, 58).c_str(), biz, ic, yalin,
                yalin > 0 ? biz / yalin : 0.0, double(bayt) / 1e3);
    if (!ayrinti.empty())
      for (const auto& sql : ifadeler)
        std::printf("      %8.1f ms  %.150s\n", olcum_suresi([&] { yalin_calistir(ham.ham(), sql); }, tekrar), sql.c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Raporların ölçümü");
  RaporSecenekleri s;
  s.program = (std::filesystem::absolute(argv[0]).parent_path().parent_path() / "polvarine").string();
  _secenekleri_ekle(app, s);
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    std::filesystem::create_directories(s.klasor);
    const std::string g = bugun();
    const auto yol = std::filesystem::path(s.klasor) / ((s.ekranlar ? (s.dort_kat ? "raporlar_dort_kat_" : "raporlar_tek_kasa_") : "raporlar_buyuk_") + g + ".db");
    const bool var = std::filesystem::exists(yol) && !s.yeniden;
    if (!var)
      for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
    Veritabani db(yol.string());
    const UretilenSirket u = _sirketi_hazirla(db, yol, var, s, g);

    if (s.plan == "deneme") {
      _toplam_denemesi(db, u);
    } else if (!s.plan.empty()) {
      _plan_yaz(db, u, s.plan);
    } else if (!s.yanit_yolu.empty()) {
      _yanit_yaz(db, u, s.yanit_yolu);
    } else if (s.ekranlar) {
      _ekranlari_olc(db, yol, u, s, g);
    } else {
      _raporlari_olc(db, u, s, g);
    }
  } catch (const std::exception& e) {
    std::cerr << "hata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
