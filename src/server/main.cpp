// Polvarine: commercial management and pre-accounting for small businesses.
// A plain console start: options, the database, the server in the
// foreground until Ctrl+C.
#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/ayarlar.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"

namespace {
Sunucu* _sunucu = nullptr;
}

int main(int argc, char** argv) {
  CLI::App app("Polvarine");
  int port = 8765;
  std::string veri = (std::filesystem::path(PV_KAYNAK_DIZINI) / "veri" / "halvoren.db").string();
  bool lan = false, tarayici_acma = false, ayrintili = false;
  app.add_option("--port", port);
  app.add_option("--veri", veri);
  app.add_flag("--lan", lan);
  app.add_flag("--tarayici-acma", tarayici_acma);
  app.add_flag("--ayrintili", ayrintili);
  CLI11_PARSE(app, argc, argv);
  try {
    rotalari_kaydet();
    static Veritabani db(veri);
    DB = &db;
    SunucuAyar ayar;
    ayar.lan = lan;
    ayar.ayrintili = ayrintili;
    ayar.web_klasoru = (std::filesystem::path(PV_KAYNAK_DIZINI) / ".." / "web").string();
    Sunucu sunucu(db, lan ? "0.0.0.0" : "127.0.0.1", static_cast<uint16_t>(port), ayar);
    _sunucu = &sunucu;
    std::cout << "Polvarine " << VERSION << "\n  Panel : http://127.0.0.1:" << sunucu.port()
              << std::endl;
    // Ctrl+C: stop serving from a helper thread (the handler itself may
    // only set a flag).
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread bekci([&] {
      int sig = 0;
      sigwait(&set, &sig);
      if (_sunucu) _sunucu->durdur();
    });
    bekci.detach();
    sunucu.calistir();
    sunucu.kapat();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}
