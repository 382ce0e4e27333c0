#pragma once
// What the program's entry uses to come up: the command line, the single
// instance of a port, the probe of a running copy, the local addresses,
// the log file, the banner and the choice of the listening port.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "istek/ayarlar.h"

// ---- Command line ---------------------------------------------------------

// The outcome of reading the command line.
struct KomutSatiri {
  std::optional<Secenekler> secenekler;  // none: the program ends here
  int cikis = 0;                         // its exit status then (0 help, 2 a bad line)
  std::string cikti;                     // for standard output then (the help)
  std::string hata;                      // for standard error then (the fault and the usage)
};

// Reads the options; `varsayilan_veri` is the default of "--veri".
// "--help" answers the help text with status 0; an unknown option, a missing
// value, an empty "--veri" or a "--port" that is not a whole number from 1
// to 65535 answers the usage and the fault with status 2.
KomutSatiri komut_satirini_oku(int argc, const char* const* argv, const std::string& varsayilan_veri);

// ---- Single instance and local addresses -----------------------------------

#ifndef _WIN32
// The folder of the single-instance lock files: XDG_RUNTIME_DIR when it is
// an existing folder, else a private folder of the user under /tmp.
std::string calisma_klasoru();
#else
// The name of the single-instance mutex of the port: "Local\Polvarine_<port>".
std::wstring tek_kopya_adi(int port);
#endif
// Takes the single-instance lock of the port for the life of the process
// (a lock file on Linux, a named mutex of the session on Windows): false
// when another process holds it, true otherwise (also when the test cannot
// be made).
bool tek_kopya_kilidi(int port);
// Asks "/api/durum" on 127.0.0.1 at the port: the version of the copy of
// this program that answers ("?" when it gives none), or none. Each wait
// lasts at most `bekleme_ms`. Never throws.
std::optional<std::string> calisan_sunucu(int port, int bekleme_ms = 1500);
// This computer's IPv4 addresses on the local network, sorted as texts,
// each once; possibly empty. Never throws.
std::vector<std::string> yerel_ipler();
// The merge behind yerel_ipler: the outgoing interface's address (kept even
// when it is a loopback one) and the host name's addresses (loopback ones
// left out), each once, sorted as texts.
std::vector<std::string> ip_listesi(const std::optional<std::string>& cikis_adresi,
                                    const std::vector<std::string>& ad_adresleri);

// ---- Log file ------------------------------------------------------------

inline constexpr uintmax_t GUNLUK_SINIRI = 1048576;

// Prepares "program.log" in `klasor`: makes the folder, moves a log larger
// than GUNLUK_SINIRI to "program.log.1", opens it for appending and writes
// the start mark for the time `an`. Answers the open descriptor; throws
// std::system_error / std::filesystem::filesystem_error on failure.
int gunluk_ac(const std::string& klasor, std::time_t an);
// Sends standard output and standard error to "program.log" in `klasor`;
// on failure leaves them as they are (or, when there is no standard output
// at all, points both at the null device). Never throws.
void gunluge_yonlendir(const std::string& klasor);

// ---- Banner and port ----------------------------------------------------

// The start-up banner, line ends included.
std::string afis(const std::string& url, bool lan, const std::vector<std::string>& ag,
                 int port, const std::string& veri_yolu, bool tepsi);

// Calls `kur` for each of the ten ports from `ilk` upward until one call
// returns; answers that port. A std::system_error of `kur` (the port is in
// use, access is denied) moves on to the next port, any other error
// reaches the caller. Ports beyond 65535 are not tried. When none
// succeeds: std::runtime_error with port_hatasi(ilk, last port tried).
int port_sec(int ilk, const std::function<void(uint16_t)>& kur);
std::string port_hatasi(int ilk, int son);

// ---- Waiting for another instance, first-run marker, failure report --------

// The probes of a running instance: the first one always; then, only when
// another process holds the lock (`ilk_kopya` false) and the first got no
// answer, up to 30 more, each after `uyu(500 ms)`, until one answers.
std::optional<std::string> calisani_bekle(
    bool ilk_kopya, const std::function<std::optional<std::string>()>& yokla,
    const std::function<void(std::chrono::milliseconds)>& uyu);

// Tray mode's first-run marker: on a plain connection to the database file
// (busy time-out 5 s), sets "tepsi_bilgi" to "1" when it is empty and
// answers whether it did (committed). Any error answers false.
bool ilk_tepsi_calismasi(const std::string& veri_yolu);

// The kind name of an error for the failure report.
std::string hata_turu(const std::exception& e);
// The text of the failure box of the installed program.
std::string baslatma_hatasi_metni(const std::exception& e);
