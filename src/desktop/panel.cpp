// Opening the panel: an open app window brought to the front, a new app
// window (a Chromium-family browser in app mode with the program's own
// profile folder), or the default browser. Finding the browser and the
// windows is the system's (panel_linux.cpp, panel_win.cpp).
#include <exception>
#include <filesystem>
#include <iostream>

#include "desktop/masaustu.h"
#include "desktop/panel_ic.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

std::optional<std::string> uygulama_tarayicisi() { return uygulama_tarayicisi(platform()); }

std::vector<std::string> tarayici_argumanlari(const Platform& p, const std::string& tarayici,
                                              const std::string& url, const std::string& profil,
                                              bool profil_yeni) {
  std::vector<std::string> a = {tarayici,
                                "--app=" + url,
                                "--user-data-dir=" + profil,
                                "--no-first-run",
                                "--no-default-browser-check",
                                "--disable-sync"};
#ifndef _WIN32
  // Chromium refuses to run as the super-user inside its sandbox.
  if (p.kok()) a.push_back("--no-sandbox");
#else
  (void)p;
#endif
  if (profil_yeni) a.push_back("--start-maximized");
  return a;
}

std::string panel_ac(Platform& p, const std::string& url, bool yeni) {
  try {
    if (pencere_modu_acik()) {
      if (!yeni) {
        if (auto w = acik_pencere_bul(p)) {
          pencereyi_one_getir(p, *w);
          return "one";
        }
      }
      if (auto tarayici = uygulama_tarayicisi(p)) {
        std::string profil = pencere_profili(p);
        const fs::path klasor = dosya_yolu(profil);
        std::error_code e;
        bool yeni_profil = !fs::is_directory(klasor, e);
        fs::create_directories(klasor);
        p.ayrik_baslat(tarayici_argumanlari(p, *tarayici, url, profil, yeni_profil));
        return "pencere";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "Uygulama penceresi açılamadı: " << e.what() << std::endl;
  }
  varsayilan_tarayicida_ac(p, url);
  return "sekme";
}

std::string panel_ac(const std::string& url, bool yeni) { return panel_ac(platform(), url, yeni); }
