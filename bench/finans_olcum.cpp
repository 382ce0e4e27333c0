// Measures the money routes over HTTP against a generated company, beside
// the same SQL run directly through SQLite on a connection of its own.
//
//   finans_olcum [--boyut kucuk|buyuk|ikisi] [--tekrar N] [--klasor DIR]
//
// Every figure is the median of N runs after one warm-up run, in
// milliseconds; "oran" is our answer's time over the bare statements' time.
// The collection's save is measured at both sizes, so that its growth with
// the books shows beside its bare SQL.
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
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
#include "bench/uretec.h"
#include "money/finans.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;

namespace {

// One bare statement: prepared, bound by position, every column of every row read.
int64_t _ham(sqlite3* db, const std::string& sql, const std::vector<Json>& p) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  int i = 0;
  for (const Json& v : p) {
    ++i;
    if (v.is_number_integer()) sqlite3_bind_int64(st, i, v.get<int64_t>());
    else if (v.is_number()) sqlite3_bind_double(st, i, v.get<double>());
    else if (v.is_string()) sqlite3_bind_text(st, i, v.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(st, i);
  }
  int64_t n = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ++n;
    for (int k = 0, m = sqlite3_column_count(st); k < m; ++k)
      if (sqlite3_column_type(st, k) == SQLITE_TEXT) (void)sqlite3_column_text(st, k);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  return n;
}

double _sure(const std::function<void()>& is, int tekrar) {
  is();
  std::vector<double> s;
  for (int i = 0; i < tekrar; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    is();
    s.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
}

void _satir(const std::string& ad, double biz, double ham) {
  if (ham > 0)
    std::printf("  %-50s %10.3f ms %10.3f ms %8.2f\n", ad.c_str(), biz, ham, biz / ham);
  else
    std::printf("  %-50s %10.3f ms %13s\n", ad.c_str(), biz, "-");
}

const std::string LISTE_SON = " ORDER BY f.tarih DESC, f.id DESC LIMIT 5000";

// Answers the median time of a collection's save over HTTP.
double _olc(const std::string& boyut, const std::string& dosya, const UretecAyar& ayar,
            const std::filesystem::path& klasor, int tekrar) {
  std::filesystem::create_directories(klasor);
  const auto yol = klasor / ("finans_" + dosya + ".db");
  for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
  Veritabani db(yol.string());
  auto t0 = std::chrono::steady_clock::now();
  UretilenSirket u;
  int64_t finans_sayisi = 0;
  {
    Baglanti con = db.baglan();
    u = sirket_uret(con, ayar);
    con.betik("ANALYZE");
    finans_sayisi = tek(con, "SELECT count(*) FROM finans WHERE firma_id=?", Json::array({u.firma_id})).get<int64_t>();
  }
  const double uretim = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\n%s şirket: %lld para hareketi, %lld hareket satırı (üretim %.1f s, dosya %.0f MB)\n", boyut.c_str(),
              static_cast<long long>(finans_sayisi), static_cast<long long>(u.hareket), uretim,
              double(std::filesystem::file_size(yol)) / 1e6);
  std::printf("  %-50s %13s %13s %8s\n", "ölçüm", "HTTP", "yalın SQL", "oran");

  Sunucu sunucu(db, "127.0.0.1", 0, SunucuAyar{});
  std::thread is([&] { sunucu.calistir(); });
  double kayit = 0;
  {
    Istemci ist(sunucu.port(), u.oturum);
    Baglanti ham_con = db.baglan();
    // Keeps the write-ahead log open between requests, as while the program serves.
    tek(ham_con, "SELECT count(*) FROM finans");
    sqlite3* h = ham_con.ham();
    const int64_t fid = u.firma_id;
    const int64_t kasa = u.kasa.front();

    // Saving a cash collection: the route against the bare statements of the
    // same save (account and cash-box checks, the row).
    int n = 0;
    kayit = _sure(
        [&] {
          ++n;
          Json g = {{"tur", "tahsilat"}, {"tutar", "125,50"}, {"cari_id", u.cari[size_t(n) % u.cari.size()]},
                    {"hesap_tur", "kasa"}, {"hesap_id", kasa}, {"aciklama", "Ölçüm"}};
          ist.istek(http::verb::post, "/api/finans", g.dump());
        },
        tekrar);
    const double kayit_ham = _sure(
        [&] {
          ++n;
          const int64_t cari = u.cari[size_t(n) % u.cari.size()];
          sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
          _ham(h, "SELECT * FROM cari WHERE id=? AND firma_id=?", {cari, fid});
          _ham(h, "SELECT 1 FROM kasa WHERE id=? AND firma_id=?", {kasa, fid});
          _ham(h,
               "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, cek_id, "
               "belge_id, tutar, odeme_sekli, belge_no, aciklama, olusturan) "
               "VALUES(?,?,'tahsilat',?,'kasa',?,NULL,NULL,NULL,NULL,125.5,'Nakit',NULL,'Ölçüm','x')",
               {fid, "2026-12-31", cari, kasa});
          sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        },
        tekrar);
    _satir("nakit tahsilat kaydı (POST /api/finans)", kayit, kayit_ham);

    _satir("para hareketleri listesi (en yeni 5000)", _sure([&] { ist.istek(http::verb::get, "/api/finans"); }, tekrar),
           _sure([&] { _ham(h, FINANS_SQL + " WHERE f.firma_id=?" + LISTE_SON, {fid}); }, tekrar));
    const int64_t cari = u.cari.front();  // the busiest account
    _satir("  bir carinin hareketleri (?cari_id=)",
           _sure([&] { ist.istek(http::verb::get, "/api/finans?cari_id=" + std::to_string(cari)); }, tekrar),
           _sure([&] { _ham(h, FINANS_SQL + " WHERE f.firma_id=? AND f.cari_id=?" + LISTE_SON, {fid, cari}); },
                 tekrar));
    _satir("  tahsilatlar ve ödemeler (?tur=tahsilat,odeme)",
           _sure([&] { ist.istek(http::verb::get, "/api/finans?tur=tahsilat,odeme"); }, tekrar),
           _sure([&] {
             _ham(h, FINANS_SQL + " WHERE f.firma_id=? AND f.tur IN (?,?)" + LISTE_SON, {fid, "tahsilat", "odeme"});
           }, tekrar));
    _satir("  bir ayın hareketleri (?bas=&bit=)",
           _sure([&] { ist.istek(http::verb::get, "/api/finans?bas=01.06.2026&bit=30.06.2026"); }, tekrar),
           _sure([&] {
             _ham(h, FINANS_SQL + " WHERE f.firma_id=? AND f.tarih>=? AND f.tarih<=?" + LISTE_SON,
                  {fid, "2026-06-01", "2026-06-30"});
           }, tekrar));

    const std::string id = std::to_string(
        tek(ham_con, "SELECT max(id) FROM finans WHERE firma_id=?", Json::array({fid})).get<int64_t>());
    _satir("tek hareket (GET /api/finans/ID)", _sure([&] { ist.istek(http::verb::get, "/api/finans/" + id); }, tekrar),
           _sure([&] { _ham(h, FINANS_SQL + " WHERE f.id=? AND f.firma_id=?", {std::stoll(id), fid}); }, tekrar));

    // The quick sale: invoice, lines and collection in one request.
    Json sepet = Json::array();
    for (int i = 0; i < 3; ++i)
      sepet.push_back({{"stok_id", u.stok[size_t(i)]}, {"miktar", 1 + i}, {"fiyat", 24.9}, {"kdv_oran", 20}});
    _satir("hızlı satış, üç satır, nakit (POST /api/pos)", _sure([&] {
             ist.istek(http::verb::post, "/api/pos",
                       Json({{"odeme", "nakit"}, {"kasa_id", kasa}, {"satirlar", sepet}}).dump());
           }, tekrar),
           0);
  }
  sunucu.durdur();
  is.join();
  return kayit;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Para hareketi yollarının ölçümü");
  std::string boyut = "ikisi";
  int tekrar = 15;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
  app.add_option("--boyut", boyut)->check(CLI::IsMember({"kucuk", "buyuk", "ikisi"}));
  app.add_option("--tekrar", tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", klasor);
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    double kucuk = 0, buyuk = 0;
    if (boyut != "buyuk") kucuk = _olc("küçük", "kucuk", kucuk_sirket(), klasor, tekrar);
    if (boyut != "kucuk") buyuk = _olc("büyük", "buyuk", buyuk_sirket(), klasor, tekrar);
    if (kucuk > 0 && buyuk > 0)
      std::printf("\ntahsilat kaydı, büyük / küçük şirket: %.2f\n", buyuk / kucuk);
  } catch (const std::exception& e) {
    std::cerr << "hata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
