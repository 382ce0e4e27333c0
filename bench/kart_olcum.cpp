// Measures the card routes over HTTP against a generated company, beside the
// same SQL run directly through SQLite on a connection of its own.
//
//   kart_olcum [--boyut kucuk|buyuk|ikisi] [--tekrar N] [--klasor DIR]
//
// Every figure is the median of N runs after one warm-up run, in
// milliseconds; "oran" is our answer's time over the bare query's.
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/istemci.h"
#include "bench/olcum.h"
#include "bench/uretec.h"
#include "istek/ayarlar.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/hareket_toplam.h"
#include "storage/veritabani.h"
#include "trade/kartlar.h"

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// Runs a statement through the bare C interface, reading every column of
// every row; answers the number of rows.
int64_t _ham(sqlite3* db, const std::string& sql, const std::vector<std::pair<std::string, int64_t>>& p,
             const std::vector<std::pair<std::string, std::string>>& metinler = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  for (auto& [ad, v] : p) sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, (":" + ad).c_str()), v);
  for (auto& [ad, v] : metinler)
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, (":" + ad).c_str()), v.c_str(), -1, SQLITE_TRANSIENT);
  int64_t n = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++n;
    for (int i = 0, k = sqlite3_column_count(st); i < k; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: (void)sqlite3_column_int64(st, i); break;
        case SQLITE_FLOAT: (void)sqlite3_column_double(st, i); break;
        case SQLITE_TEXT: (void)sqlite3_column_text(st, i); break;
        default: break;
      }
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  return n;
}

// How many movement rows a card has in the views.
int64_t _say(sqlite3* db, const std::string& tur, int64_t id) {
  std::string sql = tur == "cari" ? "SELECT COUNT(*) FROM v_cari_hareket WHERE cari_id=?"
                                  : "SELECT COUNT(*) FROM v_stok_hareket WHERE stok_id=?";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, id);
  int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_finalize(st);
  return n;
}

// One line of the table; a figure of 0 for HTTP marks a bare query alone.
void _satir(const std::string& ad, double biz, double ham) {
  if (biz > 0)
    std::printf("  %-58s %10.3f ms %10.3f ms %8.2f\n", ad.c_str(), biz, ham, ham > 0 ? biz / ham : 0.0);
  else
    std::printf("  %-58s %13s %10.3f ms\n", ad.c_str(), "-", ham);
}

// Writes the measured company of `ayar` into `db`, and `bos`.
void _sirketleri_uret(Veritabani& db, const UretecAyar& ayar, UretilenSirket& u, UretilenSirket& bos) {
  {
    Baglanti con = db.baglan();
    u = sirket_uret(con, ayar);
  }
  // A second company with the same cards and no movement at all: the lists
  // of the first are measured against its lists.
  UretecAyar bos_ayar;
  bos_ayar.cari = ayar.cari;
  bos_ayar.stok = ayar.stok;
  bos_ayar.kasa = ayar.kasa;
  bos_ayar.banka = ayar.banka;
  bos_ayar.cari_grup = ayar.cari_grup;
  bos_ayar.stok_grup = ayar.stok_grup;
  bos_ayar.tohum = ayar.tohum + 1;
  {
    Baglanti con = db.baglan();
    bos = sirket_uret(con, bos_ayar);
  }
}

// Every card of each kind, with and without ten years of movements, and
// the same list with its sums taken through the labelled movement views.
void _tum_kartlar(Istemci& ist, Istemci& bos_ist, sqlite3* h, const UretilenSirket& u, const UretilenSirket& bos,
                  int tekrar) {
  const int64_t fid = u.firma_id;
  const std::vector<std::pair<std::string, std::string>> LISTELER = {
      {"cari", "t.unvan"}, {"stok", "t.ad"}};
  for (const auto& [tur, sira] : LISTELER) {
    const size_t adet = tur == "cari" ? u.cari.size() : u.stok.size();
    const std::string hedef = "/api/k/" + tur + "?limit=" + std::to_string(adet);
    const std::string sql = kart_sql(tur) + " WHERE t.firma_id=:fid ORDER BY " + sira + " COLLATE NOCASE LIMIT " +
                            std::to_string(adet);
    const std::string secim = "SELECT t.id FROM " + tur + " t WHERE t.firma_id=:fid ORDER BY " + sira +
                              " COLLATE NOCASE LIMIT 21";
    double dolu_http = olcum_suresi([&] { ist.istek(http::verb::get, hedef); }, tekrar);
    double dolu_ham = olcum_suresi([&] { _ham(h, secim, {{"fid", fid}}); _ham(h, sql, {{"fid", fid}}); }, tekrar);
    double bos_http = olcum_suresi([&] { bos_ist.istek(http::verb::get, hedef); }, tekrar);
    double bos_ham = olcum_suresi([&] { _ham(h, secim, {{"fid", bos.firma_id}}); _ham(h, sql, {{"fid", bos.firma_id}}); }, tekrar);
    _satir(tur + " listesi, tüm kartlar (" + std::to_string(adet) + ")", dolu_http, dolu_ham);
    _satir("  aynı liste, hareketsiz şirket", bos_http, bos_ham);
    // For comparison: the same list with its sums taken through the
    // labelled movement views.
    const std::string yalin = tur == "cari" ? cari_toplam_sql() : stok_toplam_sql();
    const std::string gorunum =
        tur == "cari" ? "SELECT cari_id, SUM(borc) AS borc, SUM(alacak) AS alacak FROM v_cari_hareket "
                        "WHERE firma_id=:fid GROUP BY cari_id"
                      : "SELECT stok_id, SUM(giris) AS giris, SUM(cikis) AS cikis FROM v_stok_hareket "
                        "WHERE firma_id=:fid GROUP BY stok_id";
    std::string eski = sql;
    eski.replace(eski.find(yalin), yalin.size(), gorunum);
    _satir("  aynı liste, toplamlar görünümlerden", 0.0, olcum_suresi([&] { _ham(h, eski, {{"fid", fid}}); }, tekrar));
    std::printf("  %-58s %10.1f x    %10.1f x\n", "  hareketli / hareketsiz", bos_http > 0 ? dolu_http / bos_http : 0.0,
                bos_ham > 0 ? dolu_ham / bos_ham : 0.0);
  }
}

// The barcode search, single cards (the busiest and the middle one of each
// kind) and a card save, each beside its bare statements.
void _barkod_ve_tek_kart(Istemci& ist, sqlite3* h, const UretilenSirket& u, int tekrar) {
  const int64_t fid = u.firma_id;
  const int64_t cari = u.cari.front();  // the busiest account
  const std::string barkod = u.barkodlar[u.barkodlar.size() / 2];
  const int64_t barkod_id = u.stok[u.stok.size() / 2];
  const std::string barkod_kosul = " WHERE t.firma_id=:fid AND (t.barkod=:barkod OR t.kod=:barkod)";
  _satir("barkod araması",
         olcum_suresi([&] { ist.istek(http::verb::get, "/api/k/stok?barkod=" + barkod); }, tekrar),
         olcum_suresi([&] {
           _ham(h, "SELECT t.id FROM stok t" + barkod_kosul + " ORDER BY t.ad COLLATE NOCASE LIMIT 21", {{"fid", fid}}, {{"barkod", barkod}});
           _ham(h, kart_dar_sql("stok", {"k0"}) + barkod_kosul + " AND t.id IN (:k0) ORDER BY t.ad COLLATE NOCASE LIMIT 5000",
                {{"fid", fid}, {"k0", barkod_id}}, {{"barkod", barkod}});
         }, tekrar));
  _satir("  barkod, şirketin tüm hareketlerini toplayarak", 0.0,
         olcum_suresi([&] { _ham(h, kart_sql("stok") + barkod_kosul + " ORDER BY t.ad COLLATE NOCASE LIMIT 5000", {{"fid", fid}}, {{"barkod", barkod}}); }, tekrar));
  for (const char* tur : {"cari", "stok"}) {
    for (int yogun = 1; yogun >= 0; --yogun) {
      const auto& idler = std::string(tur) == "cari" ? u.cari : u.stok;
      int64_t id = yogun ? idler.front() : idler[idler.size() / 2];
      int64_t hareket = _say(h, tur, id);
      _satir(std::string("tek kart (") + tur + ", " + (yogun ? "en yoğun" : "ortadaki") + ": " + std::to_string(hareket) + " hareket)",
             olcum_suresi([&] { ist.istek(http::verb::get, std::string("/api/k/") + tur + "/" + std::to_string(id)); }, tekrar),
             olcum_suresi([&] { _ham(h, kart_bir_sql(tur), {{"fid", fid}, {"id", id}}); }, tekrar));
    }
  }
  _satir("  en yoğun cari, şirketin tüm hareketlerini toplayarak",
         0.0, olcum_suresi([&] { _ham(h, kart_sql("cari") + " WHERE t.firma_id=:fid AND t.id=:id", {{"fid", fid}, {"id", cari}}); }, tekrar));
  int n = 0;
  _satir("kart kaydı (PUT cari)",
         olcum_suresi([&] { ist.istek(http::verb::put, "/api/k/cari/" + std::to_string(cari), "{\"tel\":\"0212" + std::to_string(++n) + "\"}"); }, tekrar),
         olcum_suresi([&] {
           sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
           _ham(h, "UPDATE cari SET tel='0212" + std::to_string(++n) + "' WHERE id=:id AND firma_id=:fid", {{"fid", fid}, {"id", cari}});
           _ham(h, kart_bir_sql("cari"), {{"fid", fid}, {"id", cari}});
           sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
         }, tekrar));
}

void _olc(const std::string& boyut, const std::string& dosya, const UretecAyar& ayar, const std::filesystem::path& klasor, int tekrar) {
  const auto yol = taze_dosya(klasor, "kartlar_" + dosya + ".db");
  Veritabani db(yol.string());
  auto t0 = std::chrono::steady_clock::now();
  UretilenSirket u, bos;
  _sirketleri_uret(db, ayar, u, bos);
  double uretim = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\n%s şirket: %zu cari, %zu stok, %lld hareket satırı (üretim %.1f s, dosya %.0f MB)\n", boyut.c_str(),
              u.cari.size(), u.stok.size(), static_cast<long long>(u.hareket), uretim,
              double(std::filesystem::file_size(yol)) / 1e6);
  std::printf("  %-58s %13s %13s %8s\n", "ölçüm", "HTTP", "yalın SQL", "oran");

  OlcumSunucusu sunucu(db);
  {
    Istemci ist(sunucu.port(), u.oturum);
    Baglanti ham_con = db.baglan();
    sqlite3* h = ham_con.ham();
    const int64_t fid = u.firma_id;

    // The route first picks the cards by their own columns (at most 21
    // ids), then runs the full statement, or, for at most 20 cards, the
    // statement narrowed to them; the bare figures run the same two.
    const std::string secim_cari = "SELECT t.id FROM cari t WHERE t.firma_id=:fid ORDER BY t.unvan COLLATE NOCASE LIMIT 21";
    const std::string secim_stok = "SELECT t.id FROM stok t WHERE t.firma_id=:fid ORDER BY t.ad COLLATE NOCASE LIMIT 21";
    _satir("cari listesi (" + std::to_string(std::min<size_t>(u.cari.size(), 5000)) + " kart, bakiyeli)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/k/cari"); }, tekrar),
           olcum_suresi([&] {
             _ham(h, secim_cari, {{"fid", fid}});
             _ham(h, kart_sql("cari") + " WHERE t.firma_id=:fid ORDER BY t.unvan COLLATE NOCASE LIMIT 5000", {{"fid", fid}});
           }, tekrar));
    _satir("stok listesi (" + std::to_string(std::min<size_t>(u.stok.size(), 5000)) + " kart, miktarlı)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/k/stok"); }, tekrar),
           olcum_suresi([&] {
             _ham(h, secim_stok, {{"fid", fid}});
             _ham(h, kart_sql("stok") + " WHERE t.firma_id=:fid ORDER BY t.ad COLLATE NOCASE LIMIT 5000", {{"fid", fid}});
           }, tekrar));
    // Every card of the kind, with and without ten years of movements.
    Istemci bos_ist(sunucu.port(), bos.oturum);
    _tum_kartlar(ist, bos_ist, h, u, bos, tekrar);
    _barkod_ve_tek_kart(ist, h, u, tekrar);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return olcum_ana(argc, argv, "Kart yollarının ölçümü", [](const OlcumSecenekleri& s) {
    if (s.boyut != "buyuk") _olc("küçük", "kucuk", kucuk_sirket(), s.klasor, s.tekrar);
    if (s.boyut != "kucuk") _olc("büyük", "buyuk", buyuk_sirket(), s.klasor, s.tekrar);
  });
}
