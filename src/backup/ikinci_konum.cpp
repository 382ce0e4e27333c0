// The second backup location: finding the cloud folders of this computer
// and the folder that a kind of second location puts its copies into.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "backup/yedek.h"
#include "backup/yedek_platform.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// An existing folder (links followed); a failing test counts as no.
bool _klasor_mu(const std::string& yol) {
  std::error_code ec;
  return !yol.empty() && fs::is_directory(dosya_yolu(yol), ec);
}

}  // namespace

std::string yol_birlestir(const std::string& a, const std::string& b) {
#ifdef _WIN32
  // A root of its own ("C:\\", "C:") or a folder that ends in a separator
  // takes the part as it is.
  if (a.empty() || a.back() == '\\' || a.back() == '/' || (a.size() == 2 && a[1] == ':')) return a + b;
  return a + "\\" + b;
#else
  if (a.empty() || a.back() == '/') return a + b;
  return a + "/" + b;
#endif
}

std::vector<std::string> surucu_kokleri_sec(uint32_t maske, const std::function<unsigned(const std::string&)>& tur) {
  std::vector<std::string> o;
  for (int i = 2; i < 26; ++i) {
    if (!(maske & (1u << i))) continue;
    std::string kok = std::string(1, static_cast<char>('A' + i)) + ":\\";
    unsigned t = tur(kok);
    if (t == 3 || t == 4) o.push_back(kok);
  }
  return o;
}

Json bulut_klasorleri() {
  const YedekPlatform& p = yedek_platformu();
  Json o = Json::object();

  // OneDrive: the variables its client sets, then the folders of its
  // accounts in the registry (Windows).
  o["onedrive"] = nullptr;
  std::vector<std::string> od;
  for (const char* ad : {"OneDriveConsumer", "OneDrive", "OneDriveCommercial"}) od.push_back(p.ortam(ad).value_or(""));
  try {
    for (auto& h : p.onedrive_hesaplari()) od.push_back(std::move(h));
  } catch (const std::exception&) {
    // An unreadable registry adds nothing.
  }
  for (const auto& aday : od) {
    if (_klasor_mu(aday)) {
      o["onedrive"] = aday;
      break;
    }
  }

  // Google Drive: in the home folder first, then at the root of a drive.
  std::vector<std::string> adaylar;
  const std::string ev = p.ev();
  if (!ev.empty())
    for (const char* ad : {"My Drive", "Drive'ım", "Google Drive"}) adaylar.push_back(yol_birlestir(ev, ad));
  try {
    for (const auto& kok : p.surucu_kokleri())
      for (const char* ad : {"My Drive", "Drive'ım", "Drive\u2019ım"}) adaylar.push_back(kok + ad);
  } catch (const std::exception&) {
    // A failing drive list keeps what was found so far.
  }
  o["gdrive"] = nullptr;
  for (const auto& aday : adaylar) {
    if (_klasor_mu(aday)) {
      o["gdrive"] = aday;
      break;
    }
  }
  return o;
}

std::optional<std::string> ikinci_konum_coz(const std::string& tur, const std::string& yol) {
  if (tur == "onedrive" || tur == "gdrive") {
    const Json b = bulut_klasorleri();
    const Json& k = b[tur];
    if (!k.is_string() || k.get_ref<const std::string&>().empty()) return std::nullopt;
    std::string bilgisayar = yedek_platformu().bilgisayar_adi();
    if (bilgisayar.empty()) bilgisayar = "bilgisayar";
    return yol_birlestir(yol_birlestir(k.get<std::string>(), YEDEK_ALT_KLASOR), bilgisayar);
  }
  if (tur == "klasor" && !yol.empty()) return yol_birlestir(yol, YEDEK_ALT_KLASOR);
  return std::nullopt;
}
