// Start with the desktop session on Linux: an XDG autostart entry
// "Polvarine.desktop" in the user's autostart folder.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "desktop/baslangic_deposu.h"
#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "desktop/yerine_yaz.h"
#include "istek/ayarlar.h"
#include "storage/yardimci.h"

namespace fs = std::filesystem;

namespace {

std::string _girdi_yolu(const std::string& klasor) {
  return (fs::path(klasor) / (std::string(BASLANGIC_DEGER) + ".desktop")).string();
}

// The command as the value of the entry's Exec key: a literal "%" doubled,
// then the escapes of a desktop-entry string.
std::string _exec_degeri(const std::string& komut) {
  // One pass over the input, so the added backslashes are not escaped again. A path quoted by
  // komut_tirnagi as "/a\$b" is stored as "/a\\$b". A raw line break would end the Exec line
  // early, hence its escape.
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
    // A lone backslash at the very end has no partner and is kept as it is. An unknown escape
    // yields its second character, which also turns a doubled backslash into one.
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

// The link names the running executable itself, whatever the working directory; the path under
// APP_DIR serves only when the link can't be read.
std::string program_yolu() {
  std::error_code e;
  fs::path p = fs::read_symlink("/proc/self/exe", e);
  if (e) p = fs::absolute(APP_DIR + "/polvarine", e);
  return p.string();
}

// Inside double quotes these four characters need a backslash, so a$b becomes "a\$b". _exec_degeri
// then doubles that backslash, so quoting has to come first.
std::string komut_tirnagi(const std::string& s) {
  std::string t = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') t += '\\';
    t += ch;
  }
  return t + "\"";
}

// Returns the autostart folder, not the entry's file. When KURULU is false only the environment
// variable counts; without it the result is none and r_baslangic_yaz refuses the change.
std::optional<std::string> baslangic_anahtari() {
  if (!KURULU) return dolu_ortam(platform(), "PV_BASLANGIC_ANAHTAR");
  const Platform& p = platform();
  // A relative XDG_CONFIG_HOME is ignored and the folder under HOME is used.
  if (auto d = dolu_ortam(p, "XDG_CONFIG_HOME"); d && fs::path(*d).is_absolute())
    return (fs::path(*d) / "autostart").string();
  return (fs::path(dolu_ortam(p, "HOME").value_or("/")) / ".config" / "autostart").string();
}

std::string baslangic_girdisi(const std::string& komut) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Polvarine\n"
         "Exec=" + _exec_degeri(komut) + "\n"
         "Terminal=false\n";
}

std::optional<std::string> baslangic_degeri_oku(const std::string& klasor) {
  std::ifstream g(_girdi_yolu(klasor), std::ios::binary);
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
      // Other groups may carry an Exec of their own, so only lines under this header count.
      bolum = satir == "[Desktop Entry]";
      continue;
    }
    if (bolum && satir.rfind("Exec", 0) == 0) {
      size_t esit = satir.find('=');
      // Only blanks may stand between the key and "=", so "Exec =x" matches while "TryExec=x" and
      // "Exec[tr]=x" don't.
      if (esit != std::string::npos && satir.find_first_not_of(' ', 4) == esit)
      {
        std::string d = _ters_kacis(satir.substr(esit + 1)), komut;
        // Undoes the steps of _exec_degeri in reverse: escapes first, then "%%" to "%". A single
        // "%" stays.
        for (size_t i = 0; i < d.size(); ++i) {
          komut += d[i];
          if (d[i] == '%' && i + 1 < d.size() && d[i + 1] == '%') ++i;
        }
        return kirp(komut);
      }
    }
  }
  // An empty file gives the empty text, which r_baslangic reports as off.
  return s.str();
}

void baslangic_degeri_yaz(const std::string& klasor, const std::string& komut) {
  const std::string yol = _girdi_yolu(klasor);
  try {
    std::error_code e;
    fs::create_directories(klasor, e);
    if (e) throw std::system_error(e, "'" + klasor + "'");
    yerine_yaz(yol, baslangic_girdisi(komut));
  } catch (const std::system_error& e) {
    throw std::runtime_error(_hata_metni(e) + ": '" + yol + "'");
  }
}

void baslangic_degeri_sil(const std::string& klasor) {
  const std::string yol = _girdi_yolu(klasor);
  // An entry that is already gone counts as deleted, so switching off twice succeeds.
  if (unlink(yol.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
    throw std::runtime_error(std::string(std::strerror(errno)) + ": '" + yol + "'");
}
