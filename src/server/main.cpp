// Polvarine: commercial management and pre-accounting for small businesses.
//
// The program's entry: the set-up, then `program` runs start-up in its
// order and serves until the end, and the start block turns the way it
// ended into the exit status.
#include <pthread.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "backup/yedek.h"
#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "server/baslangic.h"
#include "server/kurulum.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

#ifdef _WIN32
// After desktop/masaustu.h, which names some of its macros as constants.
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// An end that is no failure: help, a bad command line, an interrupt.
struct ProgramSonu {
  int kod;
};

#ifndef _WIN32
// The signals that end the program: Ctrl+C, the end of the desktop
// session and a plain request to stop. They are blocked in every thread
// and taken where the program waits for them.
sigset_t _son_sinyalleri() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGINT);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGHUP);
  return s;
}

// Sleeps, but an ending signal that comes meanwhile ends the program.
void _uyu(std::chrono::milliseconds sure) {
  sigset_t s = _son_sinyalleri();
  timespec t{static_cast<time_t>(sure.count() / 1000), static_cast<long>(sure.count() % 1000) * 1000000L};
  if (sigtimedwait(&s, nullptr, &t) > 0) throw ProgramSonu{0};
}

#else
// Ctrl+C meanwhile ends the process through the console's default handler.
void _uyu(std::chrono::milliseconds sure) { std::this_thread::sleep_for(sure); }

#endif

void _is_parcacigi_adi(const char* ad) { pthread_setname_np(pthread_self(), ad); }

// Lives until the process ends: the serving thread may still call it
// while main returns.
std::unique_ptr<Tepsi> _tepsi;
std::unique_ptr<Veritabani> _db;
std::unique_ptr<Sunucu> _sunucu;
std::unique_ptr<GuncellemeZamanlayici> _guncelleme;

// The one orderly end that every road out of a started program takes (an
// ending signal, the console's control events, the tray's close and the end
// of the desktop session, a failure after the database was opened): the
// server takes no new connection and answers the requests under way for a
// few seconds at most, a backup under way is finished, and every database
// connection is closed, so that the write-ahead log is folded into the data
// file and removed. Runs once; a second caller waits until the first is done.
void _duzenli_kapanis() {
  static std::mutex mu;
  static bool bitti = false;
  std::lock_guard<std::mutex> k(mu);
  if (bitti) return;
  bitti = true;
  if (_sunucu) {
    _sunucu->durdur();
    _sunucu->kapat();
  }
  yedek_zamanlayici_durdur();
  if (_db) _db->kapat();
}

#ifdef _WIN32
// Ctrl+C, Ctrl+Break, closing the console, log-off and shutdown stop the
// serving of console mode like the ending signals on Linux. For the last
// three the system ends the process as soon as the handler returns, so the
// handler runs the orderly end itself (the main thread, back from serving,
// waits for it) and returns only when it is done.
BOOL WINAPI _konsol_olayi(DWORD) {
  _duzenli_kapanis();
  return TRUE;
}
#endif

// Console mode: the main thread serves; an ending signal (on Windows a
// control event of the console) stops it.
void _konsolda_sun() {
#ifndef _WIN32
  std::thread([] {
    sigset_t s = _son_sinyalleri();
    int sinyal = 0;
    sigwait(&s, &sinyal);
    _sunucu->durdur();
  }).detach();
#else
  SetConsoleCtrlHandler(_konsol_olayi, TRUE);
#endif
  try {
    _sunucu->calistir();
  } catch (...) {
    _duzenli_kapanis();
    throw;
  }
  _duzenli_kapanis();
}

// Tray mode: the thread "sunucu" serves, the main thread runs the tray
// with the panel's address `url` and the addresses on the network `ag`.
void _tepside_sun(const std::string& url, const std::vector<std::string>& ag) {
  // Runs once however often it is called (the end of the session calls
  // it from the tray, the end of the loop again).
  auto kapandi = std::make_shared<std::atomic<bool>>(false);
  auto kapanis = [kapandi] {
    if (kapandi->exchange(true)) return;
    std::cout << "Program kapatılıyor..." << std::endl;
    _duzenli_kapanis();
  };
  bool bilgi = ilk_tepsi_calismasi(DB->yol);
  _tepsi = std::make_unique<Tepsi>(
      url, ag, yol_metni(fs::absolute(dosya_yolu(ARGS->veri)).lexically_normal().parent_path()), bilgi);
  _tepsi->kapanis = kapanis;
  std::thread([] {
    _is_parcacigi_adi("sunucu");
    try {
      _sunucu->calistir();
    } catch (const std::exception& e) {
      std::cerr << "Sunucu hatası: " << hata_turu(e) << ": " << e.what() << std::endl;
    }
    _tepsi->kapat();
  }).detach();
  try {
    _tepsi->calistir();
  } catch (...) {
    kapanis();
    throw;
  }
  kapanis();
}

void program(int argc, char** argv) {
  // 1. The command line.
  KomutSatiri k = komut_satirini_oku(argc, argv, yol_metni(dosya_yolu(VERI_DIR) / "halvoren.db"));
  if (!k.secenekler) {
    std::cout << k.cikti << std::flush;
    std::cerr << k.hata << std::flush;
    throw ProgramSonu{k.cikis};
  }
  ARGS = *k.secenekler;
  // 2. Tray mode.
  TEPSI = KURULU || ARGS->tepsi;
  // 3. The installed program writes into its log file from here on.
  if (KURULU) gunluge_yonlendir(yol_metni(fs::absolute(dosya_yolu(ARGS->veri)).lexically_normal().parent_path()));
  // 4. The streams write UTF-8 as they are; standard output hands on each
  //    line as soon as it is complete. (The Windows C run-time has no line
  //    buffering, its _IOLBF buffers fully: there each write goes out at
  //    once, and the console shows UTF-8 as it is.)
#ifdef _WIN32
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SetConsoleOutputCP(CP_UTF8);
#else
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
#endif

  // 5.-8. One instance per port.
  std::string url = "http://127.0.0.1:" + std::to_string(ARGS->port);
  bool ilk_kopya = tek_kopya_kilidi(ARGS->port);
  const int port = ARGS->port;
  std::optional<std::string> zaten =
      calisani_bekle(ilk_kopya, [port] { return calisan_sunucu(port); }, _uyu);
  // 9. Another copy serves the port: hand over to it.
  if (zaten) {
    std::cout << "Polvarine zaten çalışıyor (" << url << "). Panel açılıyor..." << std::endl;
    if (!ARGS->tarayici_acma) panel_ac(url);
    return;
  }

  // 10. The database.
  try {
    _db = std::make_unique<Veritabani>(ARGS->veri);
  } catch (const VeritabaniHatasi& e) {
    // The library's text goes to the log; the user reads a sentence.
    std::cerr << "Veritabanı açılamadı (" << ARGS->veri << "): " << e.what() << std::endl;
    throw veritabani_acilis_hatasi(ARGS->veri, e);
  }
  DB = _db.get();
  // 11. What a backup cut short left behind goes; then the start-up backup
  //     check, waited for; it prints its own failure.
  {
    std::lock_guard<std::mutex> k(YEDEK_KILIT);
    yedek_artiklarini_sil();
  }
  otomatik_yedek(true);
  // 12. The thread "yedek": a check every half hour until shutdown.
  yedek_zamanlayici_baslat();
  // 13. The update checks, only where there is an address to ask.
  if (guncelleme_adresi())
    _guncelleme = std::make_unique<GuncellemeZamanlayici>(
        [] { guncelleme_denetle(); }, std::chrono::seconds(20), std::chrono::seconds(GUNCELLEME_ARALIK));

  // 14.-15. The first free port of ten.
  std::string adres = ARGS->lan ? "0.0.0.0" : "127.0.0.1";
  SunucuAyar ayar;
  ayar.lan = ARGS->lan;
  ayar.ayrintili = ARGS->ayrintili;
  ayar.web_klasoru = WEB_DIR;
  port_sec(ARGS->port, [&](uint16_t p) { _sunucu = std::make_unique<Sunucu>(*_db, adres, p, ayar); });
  // 16.-17. The addresses of the panel.
  url = "http://127.0.0.1:" + std::to_string(_sunucu->port());
  std::vector<std::string> ag;
  if (ARGS->lan)
    for (const auto& ip : yerel_ipler()) ag.push_back("http://" + ip + ":" + std::to_string(_sunucu->port()));
  // 18. The banner.
  std::cout << afis(url, ARGS->lan, ag, _sunucu->port(), ARGS->veri, TEPSI) << std::flush;
  // 19. The panel, a moment after the server listens.
  if (!ARGS->tarayici_acma) {
    std::thread([url] {
      _is_parcacigi_adi("panel");
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      try {
        panel_ac(url);
      } catch (const std::exception& e) {
        std::cerr << "Panel açılamadı: " << e.what() << std::endl;
      }
    }).detach();
  }

  // 20. Serving.
  if (TEPSI)
    _tepside_sun(url, ag);
  else
    _konsolda_sun();
}

}  // namespace

// The start block: the exit status tells how `program` ended.
int main(int argc, char** argv) {
#ifdef __GLIBC__
  // glibc gives every thread that allocates an arena of its own (up to
  // eight per core) and hands an arena's freed memory back to the system
  // only from its top. With a thread per connection and helper threads for
  // the long reads, the memory of large answers stayed behind in dozens of
  // arenas after the load had gone. A few shared arenas instead, and blocks
  // from 256 kB up (answer texts, long lists) mapped each on its own, so
  // that freeing one gives it back at once (a fixed threshold: glibc would
  // otherwise raise it to the largest block freed so far).
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  kurulum();
  // Before any thread exists, so that every thread inherits it: the ending
  // signals are taken only where the program waits for them, and a peer
  // that goes away never kills the process through SIGPIPE.
#ifndef _WIN32
  sigset_t s = _son_sinyalleri();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  signal(SIGPIPE, SIG_IGN);
#endif

  int kod = 0;
  try {
    program(argc, argv);
  } catch (const ProgramSonu& son) {
    kod = son.kod;
  } catch (const std::exception& e) {
    std::cerr << "Program başlatılamadı: " << hata_turu(e) << ": " << e.what() << std::endl;
    if (KURULU) mesaj_kutusu(baslatma_hatasi_metni(e), "Polvarine - Hata", MB_ICONERROR);
    kod = 1;
  } catch (...) {
    std::cerr << "Program başlatılamadı: bilinmeyen hata" << std::endl;
    if (KURULU) {
      std::runtime_error e("bilinmeyen hata");
      mesaj_kutusu(baslatma_hatasi_metni(e), "Polvarine - Hata", MB_ICONERROR);
    }
    kod = 1;
  }
  // The server, a backup under way and the database connections are closed
  // in order (already done when serving ended); the other background
  // threads end with the process, nothing is torn down under them.
  _duzenli_kapanis();
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(kod);
}
