// The second backup location: finding the cloud folders of this computer
// and the folder that a kind of second location puts its copies into.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup/yedek.h"
#include "backup/yedek_platform.h"

namespace fs = std::filesystem;

namespace {

// An existing folder (links followed); a failing test counts as no.
bool _klasor_mu(const std::string& yol) {
  std::error_code ec;
  return !yol.empty() && fs::is_directory(yol, ec);
}

}  // namespace

std::string yol_birlestir(const std::string& a, const std::string& b) {
  if (a.empty() || a.back() == '/') return a + b;
  return a + "/" + b;
}

Json bulut_klasorleri() {
  const YedekPlatform& p = yedek_platformu();
  Json o = Json::object();

  // OneDrive: the variables its client sets. The account keys that Windows
  // keeps in its registry have no counterpart here.
  o["onedrive"] = nullptr;
  for (const char* ad : {"OneDriveConsumer", "OneDrive", "OneDriveCommercial"}) {
    const std::string aday = p.ortam(ad).value_or("");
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
