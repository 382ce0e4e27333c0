/*
 * Gives the measuring programs their shared frame: option parsing, timing, bare SQLite runs, clean
 * database files and a server on its own thread. olcum_ana registers the routes before it calls
 * the measurement, and turns a std::exception from either into exit code 1.
 */
#include "bench/olcum.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include "server/rota.h"
#include "storage/veritabani.h"

void secenekleri_ekle(CLI::App& app, OlcumSecenekleri& s) {
  app.add_option("--boyut", s.boyut)->check(CLI::IsMember({"kucuk", "buyuk", "ikisi"}));
  app.add_option("--tekrar", s.tekrar)->check(CLI::PositiveNumber);
  app.add_option("--klasor", s.klasor);
}

int olcum_ana(int argc, char** argv, const std::string& baslik,
              const std::function<void(const OlcumSecenekleri&)>& olc) {
  CLI::App app(baslik);
  OlcumSecenekleri s;
  secenekleri_ekle(app, s);
  // The macro returns from this function itself on a bad option or --help, so nothing is measured
  // then.
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    olc(s);
  } catch (const std::exception& e) {
    std::cerr << "hata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

double olcum_suresi(const std::function<void()>& is, int tekrar) {
  is();  // warm-up
  std::vector<double> s;
  for (int i = 0; i < tekrar; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    is();
    s.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(s.begin(), s.end());
  // Needs tekrar of at least 1; 15 runs give index 7, the eighth fastest.
  return s[s.size() / 2];
}

int64_t yalin_calistir(sqlite3* db, const std::string& sql, const std::vector<Json>& p) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  int i = 0;
  for (const Json& v : p) {
    ++i;
    // Integers are tested first because is_number() also holds for them and would bind them as
    // doubles.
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
  // Finalized before rc is checked, so a failed step releases the statement too.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql.substr(0, 300));
  return n;
}

std::filesystem::path taze_dosya(const std::filesystem::path& klasor, const std::string& ad) {
  std::filesystem::create_directories(klasor);
  const auto yol = klasor / ad;
  // A leftover -wal must not meet a new database; removing a missing file is no error.
  for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(yol.string() + ek);
  return yol;
}

OlcumSunucusu::OlcumSunucusu(Veritabani& db)
    : sunucu_(db, "127.0.0.1", 0, SunucuAyar{}), is_([this] { sunucu_.calistir(); }) {}

OlcumSunucusu::~OlcumSunucusu() {
  // Stopping comes first, since join waits for calistir to return.
  sunucu_.durdur();
  is_.join();
}
