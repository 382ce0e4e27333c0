#pragma once
// What the measuring programs share: the median of timed runs, a bare
// statement through SQLite's C interface, a fresh database file, and the
// program's server on a loopback port for the time of one measurement.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "server/sunucu.h"
#include "storage/json.h"

struct sqlite3;
class Veritabani;

// The options every size-driven program takes: --boyut kucuk|buyuk|ikisi
// (which generated companies to measure), --tekrar N (timed runs, positive)
// and --klasor DIR (where the database files go; a folder under the
// system's temporary folder by default).
struct OlcumSecenekleri {
  std::string boyut = "ikisi";
  int tekrar = 15;
  std::string klasor = (std::filesystem::temp_directory_path() / "polvarine_olcum").string();
};
void secenekleri_ekle(CLI::App& app, OlcumSecenekleri& s);

// The whole main of a measuring program driven by those options: reads
// them, registers the routes and runs `olc`. Answers the exit code: 1 with
// the error printed when a measurement failed.
int olcum_ana(int argc, char** argv, const std::string& baslik,
              const std::function<void(const OlcumSecenekleri&)>& olc);

// Runs `is` once to warm up, then `tekrar` times; answers the median run in
// milliseconds (the upper middle one for an even count).
double olcum_suresi(const std::function<void()>& is, int tekrar);

// One bare statement on `db`: prepared, bound by position (integers,
// other numbers, text; anything else NULL), stepped through every row with
// every text column read. Answers the number of rows; a failure of SQLite
// throws std::runtime_error with its message.
int64_t yalin_calistir(sqlite3* db, const std::string& sql, const std::vector<Json>& p = {});

// The file `ad` in `klasor`, the folder made when missing and an earlier
// file of that name removed with its -wal and -shm companions.
std::filesystem::path taze_dosya(const std::filesystem::path& klasor, const std::string& ad);

// The program's server over `db` on 127.0.0.1 at a free port, serving on
// a thread of its own from construction; destruction stops it and waits
// for the thread. Clients should be gone first (declare them after it).
class OlcumSunucusu {
 public:
  explicit OlcumSunucusu(Veritabani& db);
  ~OlcumSunucusu();
  OlcumSunucusu(const OlcumSunucusu&) = delete;
  OlcumSunucusu& operator=(const OlcumSunucusu&) = delete;
  uint16_t port() const { return sunucu_.port(); }

 private:
  Sunucu sunucu_;
  std::thread is_;
};
