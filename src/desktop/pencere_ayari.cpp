// The app-window setting: the member `pencere` of "arayuz.json" beside the
// database file, read afresh at every question, and its two routes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/masaustu.h"
#ifdef _WIN32
#include "storage/win_metin.h"
#endif
#include "desktop/yerine_yaz.h"
#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "storage/hata.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

// Picks the database path in a fixed order, first the one in ARGS, then that of the open DB, then
// the default in VERI_DIR, and names the file in the same folder. With /srv as the working folder,
// "data/../x.db" becomes /srv/x.db and so gives /srv/arayuz.json.
std::string arayuz_ayar_dosyasi() {
  std::string veri;
  if (ARGS && !ARGS->veri.empty())
    veri = ARGS->veri;
  else if (DB)
    veri = DB->yol;
  else
    veri = yol_metni(dosya_yolu(VERI_DIR) / "halvoren.db");
  const fs::path yol = dosya_yolu(veri);
  std::error_code e;
  fs::path tam = fs::absolute(yol, e);
  if (e) tam = yol;
  return yol_metni(tam.lexically_normal().parent_path() / "arayuz.json");
}

// Never throws: a file that is missing, unreadable or not a JSON object reads as an empty object,
// so callers need no error path.
Json arayuz_ayar_oku() {
  try {
    const std::string yol = arayuz_ayar_dosyasi();
    std::ifstream dosya(dosya_yolu(yol), std::ios::binary);
    if (!dosya) return Json::object();
    std::ostringstream icerik;
    icerik << dosya.rdbuf();
    if (dosya.bad()) return Json::object();
    std::string metin = icerik.str();
    // A byte-order mark makes the text invalid here (the parser would
    // skip it silently).
    if (metin.rfind("\xEF\xBB\xBF", 0) == 0) return Json::object();
    // Empty or malformed text throws here and ends in the catch below.
    Json j = Json::parse(metin);
    return j.is_object() ? j : Json::object();
  } catch (...) {
    return Json::object();
  }
}

// Only a stored boolean false turns the mode off; a missing member, null, 0 or a text leaves it
// on.
bool pencere_modu_acik() {
  Json ayar = arayuz_ayar_oku();
  auto p = ayar.find("pencere");
  return !(p != ayar.end() && p->is_boolean() && !p->get<bool>());
}

Yanit r_pencere(Baglam&) {
  Json j = Json::object();
  j["etkin"] = uygulama_tarayicisi().has_value();
  j["acik"] = pencere_modu_acik();
  return j;
}

Yanit r_pencere_yaz(Baglam& c) {
  // The whole object is read first so that its other members survive the rewrite.
  Json ayar = arayuz_ayar_oku();
  auto a = c.govde.find("acik");
  // A request without `acik` stores false.
  ayar["pencere"] = a != c.govde.end() && !bos_mu(*a);
  try {
    yerine_yaz(arayuz_ayar_dosyasi(), json_metni(ayar));
  } catch (const std::system_error& e) {
#ifdef _WIN32
    const std::string neden = win_hata_metni(static_cast<unsigned long>(e.code().value()));
#else
    const std::string neden = std::strerror(e.code().value());
#endif
    throw Hata("Ayar kaydedilemedi: " + neden + ": " + "'" + arayuz_ayar_dosyasi() + "'");
  }
  // Read back from the file, so the answer shows what later questions will see.
  return Json{{"acik", pencere_modu_acik()}};
}
