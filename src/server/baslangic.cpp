// The pieces of start-up that the program's entry puts together: the
// command line, the banner, the port choice, the wait for a running copy,
// the first-run marker of tray mode and the failure report.
#include <cxxabi.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include <boost/system/system_error.hpp>

#include "server/baslangic.h"
#include "storage/baglanti.h"
#include "storage/hata.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// A whole number in decimal digits, blanks around it and a leading "+"
// allowed; none for anything else or beyond six digits of value.
std::optional<long> _ondalik(std::string v) {
  auto bas = v.find_first_not_of(" \t");
  auto son = v.find_last_not_of(" \t");
  // Empty text and text of blanks alone end here, before the positions are used.
  if (bas == std::string::npos) return std::nullopt;
  v = v.substr(bas, son - bas + 1);
  // Takes one plus sign only: "+80" goes on as "80", while "++80" fails the digit test below.
  if (!v.empty() && v[0] == '+') v.erase(0, 1);
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // Drops leading zeros but keeps the last digit: "0080" becomes "80" and "000" becomes "0".
  v.erase(0, std::min(v.find_first_not_of('0'), v.size() - 1));
  // Longer values answer 1000000 instead of none. That is above every port, so the port check
  // reports the range and not the number format, and stol can't overflow.
  if (v.size() > 6) return 1000000;
  return std::stol(v);
}

}  // namespace

// On success `secenekler` is filled; when parsing stops early, for help or an error, only `cikis`
// and the two texts are set, and the caller has to look at `cikis` first.
KomutSatiri komut_satirini_oku(int argc, const char* const* argv, const std::string& varsayilan_veri) {
  CLI::App app("Polvarine sunucusu", "polvarine");
  app.failure_message(CLI::FailureMessage::help);
  Secenekler s;
  s.veri = varsayilan_veri;
  // Read as decimal text: the parser's own number reading would take
  // "010" as octal and "0x10" as hexadecimal.
  std::string port_metni = std::to_string(s.port);
  // An empty string from a check means the value is accepted; other text is the error message.
  app.add_option("--port", port_metni)->check(CLI::Validator(
      [](std::string& v) {
        auto p = _ondalik(v);
        if (!p) return std::string("tam sayı olmalı");
        if (*p < 1 || *p > 65535) return std::string("1 ile 65535 arasında olmalı");
        return std::string();
      },
      "PORT"));
  app.add_option("--veri", s.veri)->check(CLI::Validator(
      [](std::string& v) { return v.empty() ? std::string("boş olamaz") : std::string(); },
      "YOL"));
  app.add_flag("--lan", s.lan, "Ağdaki diğer bilgisayarların erişimine aç");
  app.add_flag("--tarayici-acma", s.tarayici_acma);
  app.add_flag("--ayrintili", s.ayrintili);
  // The empty group keeps this flag out of the help text, though it is still parsed.
  app.add_flag("--tepsi", s.tepsi)->group("");
  KomutSatiri k;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream cikti, hata;
    // The parser writes into these two strings and not to the console, so the caller decides where
    // the text appears.
    int kod = app.exit(e, cikti, hata);
    // A help request ends with 0; every parse error, whatever the library's own code for it, ends
    // with 2.
    k.cikis = kod == 0 ? 0 : 2;
    k.cikti = cikti.str();
    k.hata = hata.str();
    return k;
  }
  // The text has a value here: a given port has passed the check, and otherwise it still holds the
  // default written by to_string.
  s.port = static_cast<int>(*_ondalik(port_metni));
  k.secenekler = s;
  return k;
}

std::string afis(const std::string& url, bool lan, const std::vector<std::string>& ag, int port,
                 const std::string& veri_yolu, bool tepsi) {
  std::string a;
  a += std::string(60, '=') + "\n";
  a += std::string("  Polvarine ") + VERSION + " çalışıyor\n";
  a += std::string(60, '-') + "\n";
  a += "  Adres : " + url + "\n";
  if (lan) {
    if (ag.empty())
      a += "  Ağ    : http://<bu-bilgisayarın-IP-adresi>:" + std::to_string(port) + "\n";
    for (const auto& adres : ag) a += "  Ağ    : " + adres + "\n";
  }
  // Shown as a full path with "." and ".." resolved in the text alone, so a relative `--veri`
  // still tells where the data lies.
  a += "  Veri  : " + yol_metni(fs::absolute(dosya_yolu(veri_yolu)).lexically_normal()) + "\n";
  a += tepsi ? "  Kapatmak için: saatin yanındaki simgeye sağ tıklayın > Programı kapat.\n"
             : "  Kapatmak için bu pencereyi kapatın (veya Ctrl+C).\n";
  a += std::string(60, '=') + "\n";
  return a;
}

std::string port_hatasi(int ilk, int son) {
  return "Uygun port bulunamadı (" + std::to_string(ilk) + "-" + std::to_string(son) +
         " arası portlar kullanımda).";
}

// Tries up to ten ports in rising order and returns the first that `kur` accepts. Starting from
// 65530 only six remain, up to 65535.
int port_sec(int ilk, const std::function<void(uint16_t)>& kur) {
  int son = std::min(ilk + 9, 65535);
  // The counter is an int because a uint16_t would wrap to 0 after 65535 and never end the loop
  // there.
  for (int p = ilk; p <= son; ++p) {
    // `kur` refuses a port by throwing one of the two system errors. Boost's is not derived from
    // the standard one, so both are caught; any other exception leaves the loop at once.
    try {
      kur(static_cast<uint16_t>(p));
      return p;
    } catch (const std::system_error&) {
    } catch (const boost::system::system_error&) {
    }
  }
  throw std::runtime_error(port_hatasi(ilk, son));
}

// The first copy asks once and goes on. A later copy asks again up to 30 times, half a second
// apart, about 15 seconds in all plus the time of the probes, and stops at the first answer.
std::optional<std::string> calisani_bekle(
    bool ilk_kopya, const std::function<std::optional<std::string>()>& yokla,
    const std::function<void(std::chrono::milliseconds)>& uyu) {
  std::optional<std::string> zaten = yokla();
  if (zaten || ilk_kopya) return zaten;
  for (int i = 0; i < 30 && !zaten; ++i) {
    uyu(std::chrono::milliseconds(500));
    zaten = yokla();
  }
  return zaten;
}

// True once per database: the mark must be absent or empty, and the new one committed.
bool ilk_tepsi_calismasi(const std::string& veri_yolu) {
  try {
    Baglanti con = Baglanti::ac(veri_yolu, 5000);
    if (!meta_al(con, "tepsi_bilgi").empty()) return false;
    meta_yaz(con, "tepsi_bilgi", "1");
    con.commit();
    return true;
  } catch (...) {
    // Any failure counts as "not the first run", so it doesn't stop the start-up.
    return false;
  }
}

std::string hata_turu(const std::exception& e) {
  // Compares the exact type, since std::system_error also derives from runtime_error and a
  // dynamic_cast would name it wrongly here.
  if (typeid(e) == typeid(std::runtime_error)) return "RuntimeError";
  if (dynamic_cast<const std::system_error*>(&e) || dynamic_cast<const boost::system::system_error*>(&e))
    return "OSError";
  if (dynamic_cast<const VeritabaniHatasi*>(&e)) return "VeritabaniHatasi";
  if (dynamic_cast<const Hata*>(&e)) return "Hata";
  int durum = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> ad(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &durum), std::free);
  return durum == 0 && ad ? std::string(ad.get()) : std::string(typeid(e).name());
}

std::string baslatma_hatasi_metni(const std::exception& e) {
  return "Program bir hata nedeniyle başlatılamadı:\n\n" + hata_turu(e) + ": " + e.what() +
         "\n\nAyrıntı veri klasöründeki program.log dosyasındadır.";
}
