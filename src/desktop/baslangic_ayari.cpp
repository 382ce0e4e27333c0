// Start with the desktop session: an XDG autostart entry "Polvarine.desktop"
// in the user's autostart folder whose command starts this program without
// opening the panel, and the two routes that show and change it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "desktop/yerine_yaz.h"
#include "server/ayarlar.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace fs = std::filesystem;

namespace {

std::string _girdi_yolu(const std::string& klasor) {
  return (fs::path(klasor) / (std::string(BASLANGIC_DEGER) + ".desktop")).string();
}

// The path of the running program file.
std::string _program_yolu() {
  std::error_code e;
  fs::path p = fs::read_symlink("/proc/self/exe", e);
  if (e) p = fs::absolute(APP_DIR + "/polvarine", e);
  return p.string();
}

// One argument of the command in double quotes, with the characters that
// are special inside them escaped.
std::string _tirnakli(const std::string& s) {
  std::string t = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') t += '\\';
    t += ch;
  }
  return t + "\"";
}

// The command as the value of the entry's Exec key: a literal "%" doubled,
// then the escapes of a desktop-entry string.
std::string _exec_degeri(const std::string& komut) {
  std::string s;
  for (char ch : komut) {
    switch (ch) {
      case '%': s += "%%"; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default: s += ch;
    }
  }
  return s;
}

// The reverse of the desktop-entry string escapes.
std::string _ters_kacis(const std::string& d) {
  std::string s;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i] == '\\' && i + 1 < d.size()) {
      char n = d[++i];
      s += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n == 's' ? ' ' : n;
    } else {
      s += d[i];
    }
  }
  return s;
}

std::string _hata_metni(const std::system_error& e) { return std::strerror(e.code().value()); }

}  // namespace

std::optional<std::string> baslangic_anahtari() {
  if (!KURULU) return dolu_ortam(platform(), "PV_BASLANGIC_ANAHTAR");
  const Platform& p = platform();
  if (auto d = dolu_ortam(p, "XDG_CONFIG_HOME"); d && fs::path(*d).is_absolute())
    return (fs::path(*d) / "autostart").string();
  return (fs::path(dolu_ortam(p, "HOME").value_or("/")) / ".config" / "autostart").string();
}

std::string baslangic_komutu() {
  std::string k = _tirnakli(_program_yolu()) + " --tarayici-acma";
  if (ARGS && ARGS->lan) k += " --lan";
  if (ARGS && ARGS->port != 8765) k += " --port " + std::to_string(ARGS->port);
  // The books this program opened, so the session's start opens the same.
  if (ARGS && !ARGS->veri.empty()) {
    std::error_code e;
    fs::path veri = fs::absolute(ARGS->veri, e).lexically_normal();
    fs::path varsayilan = fs::absolute(fs::path(VERI_DIR) / "halvoren.db", e).lexically_normal();
    if (veri != varsayilan) k += " --veri " + _tirnakli(veri.string());
  }
  return k;
}

std::string baslangic_girdisi(const std::string& komut) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Polvarine\n"
         "Exec=" + _exec_degeri(komut) + "\n"
         "Terminal=false\n";
}

std::optional<std::string> baslangic_oku() {
  auto klasor = baslangic_anahtari();
  if (!klasor) return std::nullopt;
  std::ifstream g(_girdi_yolu(*klasor), std::ios::binary);
  if (!g) return std::nullopt;
  std::ostringstream s;
  s << g.rdbuf();
  if (g.bad()) return std::nullopt;
  // The command of the entry; an entry without one still counts as there
  // when it holds anything at all.
  std::istringstream satirlar(s.str());
  std::string satir;
  bool bolum = false;
  while (std::getline(satirlar, satir)) {
    if (!satir.empty() && satir.back() == '\r') satir.pop_back();
    if (!satir.empty() && satir[0] == '[') {
      bolum = satir == "[Desktop Entry]";
      continue;
    }
    if (bolum && satir.rfind("Exec", 0) == 0) {
      size_t esit = satir.find('=');
      if (esit != std::string::npos && satir.find_first_not_of(' ', 4) == esit)
      {
        std::string d = _ters_kacis(satir.substr(esit + 1)), komut;
        for (size_t i = 0; i < d.size(); ++i) {
          komut += d[i];
          if (d[i] == '%' && i + 1 < d.size() && d[i + 1] == '%') ++i;
        }
        return kirp(komut);
      }
    }
  }
  return s.str();
}

Yanit r_baslangic(Baglam&) {
  Json j = Json::object();
  j["etkin"] = baslangic_anahtari().has_value();
  auto deger = baslangic_oku();
  j["acik"] = deger.has_value() && !deger->empty();
  return j;
}

Yanit r_baslangic_yaz(Baglam& c) {
  auto klasor = baslangic_anahtari();
  if (!klasor) throw Hata("Bu ayar yalnızca kurulu programda kullanılabilir");
  auto a = c.govde.find("acik");
  const std::string yol = _girdi_yolu(*klasor);
  try {
    if (a != c.govde.end() && !bos_mu(*a)) {
      std::error_code e;
      fs::create_directories(*klasor, e);
      if (e) throw std::system_error(e, "'" + *klasor + "'");
      yerine_yaz(yol, baslangic_girdisi(baslangic_komutu()));
    } else if (unlink(yol.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      throw std::system_error(errno, std::generic_category(), "'" + yol + "'");
    }
  } catch (const std::system_error& e) {
    throw Hata("Başlangıç ayarı kaydedilemedi: " + _hata_metni(e) + ": '" + yol + "'");
  }
  auto deger = baslangic_oku();
  return Json{{"acik", deger.has_value() && !deger->empty()}};
}
