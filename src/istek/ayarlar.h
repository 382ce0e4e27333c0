#pragma once
// Program-wide settings and the state holders written once at start-up
// (server/kurulum.h sets them, main fills the command line).
#include <optional>
#include <string>

inline constexpr const char* VERSION = PV_SURUM;
inline constexpr bool KURULU = PV_KURULU;
inline constexpr int OTURUM_SURE = 43200;  // session lifetime, seconds
inline constexpr const char* CEREZ = "hv_oturum";
// The write-guard request header every non-GET "/api/" request carries.
inline constexpr const char* YAZMA_BASLIGI = "X-PV-Istek";
inline constexpr const char* YAZMA_DEGERI = "1";
// The largest request body accepted (200 MiB).
inline constexpr unsigned long long EN_BUYUK_GOVDE = 209715200ULL;

class Veritabani;
// The one database of the process. Set by main (and by the test server)
// before the HTTP server starts; read by the handlers that need the
// database object itself (the status answer, the backups).
extern Veritabani* DB;

// ---- Set once by kurulum() (server/kurulum.h), before anything else;
// ---- read-only afterwards

// The program's folder: the executable's in the installed program, the
// folder of the main source file in a development run; then "veri" (the
// default database folder) and the front-end files when not built in:
// "web" beside the installed program, in a development run the build
// folder's "web", where the build lays out the files joined from src/web.
extern std::string APP_DIR;
extern std::string VERI_DIR;
extern std::string WEB_DIR;

// The parsed command line.
struct Secenekler {
  int port = 8765;
  std::string veri;  // the database file; relative to the working folder
  bool lan = false;
  bool tarayici_acma = false;
  bool ayrintili = false;
  bool tepsi = false;
};
// None until main has read the command line; every reader checks.
extern std::optional<Secenekler> ARGS;
// Tray mode: set by main right after ARGS.
extern bool TEPSI;

