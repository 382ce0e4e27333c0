// The app-window setting: the member `pencere` of "arayuz.json" beside the
// database file, read afresh at every question, and its two routes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/masaustu.h"
#include "server/ayarlar.h"
#include "server/json_yaz.h"
#include "storage/hata.h"
#include "storage/veritabani.h"

namespace fs = std::filesystem;

namespace {

bool _dogru_mu(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<int64_t>() != 0;
  if (v.is_number_unsigned()) return v.get<uint64_t>() != 0;
  if (v.is_number_float()) return v.get<double>() != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return !v.empty();
  return false;  // null
}

// Writes `metin` over `yol` through a temporary file beside it, so that a
// reader never meets half a file. Throws Hata on failure.
void _yerine_yaz(const std::string& yol, const std::string& metin) {
  auto hata = [&](int e, const std::string& ad) {
    return Hata("Ayar kaydedilemedi: " + std::string(std::strerror(e)) + ": '" + ad + "'");
  };
  std::string sablon = yol + ".XXXXXX";
  int fd = mkostemp(sablon.data(), O_CLOEXEC);
  if (fd < 0) throw hata(errno, yol);
  fchmod(fd, 0644);
  size_t yazilan = 0;
  while (yazilan < metin.size()) {
    ssize_t n = write(fd, metin.data() + yazilan, metin.size() - yazilan);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      unlink(sablon.c_str());
      throw hata(e, yol);
    }
    yazilan += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    int e = errno;
    unlink(sablon.c_str());
    throw hata(e, yol);
  }
  if (rename(sablon.c_str(), yol.c_str()) != 0) {
    int e = errno;
    unlink(sablon.c_str());
    throw hata(e, yol);
  }
}

}  // namespace

std::string arayuz_ayar_dosyasi() {
  std::string veri;
  if (ARGS && !ARGS->veri.empty())
    veri = ARGS->veri;
  else if (DB)
    veri = DB->yol;
  else
    veri = (fs::path(VERI_DIR) / "halvoren.db").string();
  std::error_code e;
  fs::path tam = fs::absolute(veri, e);
  if (e) tam = veri;
  return (tam.lexically_normal().parent_path() / "arayuz.json").string();
}

Json arayuz_ayar_oku() {
  try {
    std::ifstream dosya(arayuz_ayar_dosyasi(), std::ios::binary);
    if (!dosya) return Json::object();
    std::ostringstream icerik;
    icerik << dosya.rdbuf();
    if (dosya.bad()) return Json::object();
    std::string metin = icerik.str();
    // A byte-order mark makes the text invalid here (the parser would
    // skip it silently).
    if (metin.rfind("\xEF\xBB\xBF", 0) == 0) return Json::object();
    Json j = Json::parse(metin);
    return j.is_object() ? j : Json::object();
  } catch (...) {
    return Json::object();
  }
}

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
  Json ayar = arayuz_ayar_oku();
  auto a = c.govde.find("acik");
  ayar["pencere"] = a != c.govde.end() && _dogru_mu(*a);
  _yerine_yaz(arayuz_ayar_dosyasi(), json_metni(ayar));
  return Json{{"acik", pencere_modu_acik()}};
}
