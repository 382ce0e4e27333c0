// Start with the desktop session: the command that starts this program
// without opening the panel, and the two routes that show and change the
// stored entry (an autostart file on Linux, a value of the Run key on
// Windows: desktop/baslangic_deposu.h).
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "desktop/baslangic_deposu.h"
#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

std::string baslangic_komutu() {
  std::string k = komut_tirnagi(program_yolu()) + " --tarayici-acma";
  if (ARGS && ARGS->lan) k += " --lan";
  if (ARGS && ARGS->port != 8765) k += " --port " + std::to_string(ARGS->port);
  // The books this program opened, so the session's start opens the same.
  if (ARGS && !ARGS->veri.empty()) {
    std::error_code e;
    fs::path veri = fs::absolute(dosya_yolu(ARGS->veri), e).lexically_normal();
    fs::path varsayilan = fs::absolute(dosya_yolu(VERI_DIR) / "halvoren.db", e).lexically_normal();
    if (veri != varsayilan) k += " --veri " + komut_tirnagi(yol_metni(veri));
  }
  return k;
}

std::optional<std::string> baslangic_oku() {
  auto anahtar = baslangic_anahtari();
  if (!anahtar) return std::nullopt;
  return baslangic_degeri_oku(*anahtar);
}

Yanit r_baslangic(Baglam&) {
  Json j = Json::object();
  j["etkin"] = baslangic_anahtari().has_value();
  auto deger = baslangic_oku();
  j["acik"] = deger.has_value() && !deger->empty();
  return j;
}

Yanit r_baslangic_yaz(Baglam& c) {
  auto anahtar = baslangic_anahtari();
  if (!anahtar) throw Hata("Bu ayar yalnızca kurulu programda kullanılabilir");
  auto a = c.govde.find("acik");
  try {
    if (a != c.govde.end() && !bos_mu(*a))
      baslangic_degeri_yaz(*anahtar, baslangic_komutu());
    else
      baslangic_degeri_sil(*anahtar);
  } catch (const std::runtime_error& e) {
    throw Hata(std::string("Başlangıç ayarı kaydedilemedi: ") + e.what());
  }
  auto deger = baslangic_oku();
  return Json{{"acik", deger.has_value() && !deger->empty()}};
}
