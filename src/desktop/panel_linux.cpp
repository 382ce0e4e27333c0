// Opening the panel on Linux: the browsers on PATH or at their fixed
// places, the windows through wmctrl or xdotool, the default browser
// through xdg-open.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "desktop/masaustu.h"
#include "desktop/panel_ic.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"

namespace fs = std::filesystem;

namespace {

// Browser candidates, Edge first, then Chrome, then Chromium: a name looked
// up on PATH, or a fixed installation path.
struct Aday {
  bool yolda;
  const char* ad;
};
const Aday ADAYLAR[] = {
    {true, "microsoft-edge"},
    {true, "microsoft-edge-stable"},
    {false, "/opt/microsoft/msedge/msedge"},
    {true, "google-chrome"},
    {true, "google-chrome-stable"},
    {false, "/opt/google/chrome/chrome"},
    {true, "chromium"},
    {true, "chromium-browser"},
};

bool _dosya_mi(const std::string& yol) {
  std::error_code e;
  return fs::is_regular_file(yol, e);
}

std::string _kucuk(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

bool _biter(const std::string& s, const std::string& son) {
  return s.size() >= son.size() && s.compare(s.size() - son.size(), son.size(), son) == 0;
}

// Whether a window class (WM_CLASS, "instance.Class") is one of the browsers.
bool _tarayici_sinifi(const std::string& sinif) {
  std::string k = _kucuk(sinif);
  for (const char* s : {"chromium", "chrome", "msedge", "microsoft-edge"})
    if (k.find(s) != std::string::npos) return true;
  return false;
}

// One window of `wmctrl -l -x`: id, desktop, class, host, title.
struct WmSatiri {
  std::string id, sinif, baslik;
};

std::optional<WmSatiri> _wm_satiri(const std::string& satir) {
  std::istringstream g(satir);
  WmSatiri w;
  std::string masa, makine;
  if (!(g >> w.id >> masa >> w.sinif >> makine)) return std::nullopt;
  std::getline(g, w.baslik);
  size_t bas = w.baslik.find_first_not_of(' ');
  w.baslik = bas == std::string::npos ? "" : w.baslik.substr(bas);
  // A desktop of -1 is a sticky window such as a panel, never ours.
  if (masa == "-1") return std::nullopt;
  return w;
}

}  // namespace

std::optional<std::string> uygulama_tarayicisi(const Platform& p) {
  for (const auto& a : ADAYLAR) {
    if (a.yolda) {
      if (auto y = yolda_bul(p, a.ad)) return y;
    } else if (_dosya_mi(a.ad)) {
      return std::string(a.ad);
    }
  }
  return std::nullopt;
}

std::string pencere_profili(const Platform& p) {
  if (!KURULU)
    if (auto d = dolu_ortam(p, "PV_PENCERE_PROFIL")) return *d;
  fs::path taban;
  if (auto d = dolu_ortam(p, "XDG_DATA_HOME")) {
    taban = *d;
  } else {
    taban = fs::path(dolu_ortam(p, "HOME").value_or("/")) / ".local" / "share";
  }
  return (taban / "Halvoren" / "Polvarine" / "Pencere").string();
}

std::optional<std::string> acik_pencere_bul(Platform& p) {
  if (!ekran_var(p)) return std::nullopt;
  if (auto wmctrl = yolda_bul(p, "wmctrl")) {
    CalismaSonucu s = p.calistir({*wmctrl, "-l", "-x"}, 5000);
    if (s.cikis != 0) return std::nullopt;
    std::istringstream g(s.cikti);
    std::string satir;
    while (std::getline(g, satir)) {
      auto w = _wm_satiri(satir);
      if (w && _tarayici_sinifi(w->sinif) && _biter(w->baslik, PENCERE_BASLIK_SONU)) return w->id;
    }
    return std::nullopt;
  }
  if (auto xdotool = yolda_bul(p, "xdotool")) {
    CalismaSonucu s = p.calistir(
        {*xdotool, "search", "--onlyvisible", "--class", "chromium|chrome|msedge|microsoft-edge"},
        5000);
    if (s.cikis != 0) return std::nullopt;
    std::istringstream g(s.cikti);
    std::string id;
    while (g >> id) {
      CalismaSonucu ad = p.calistir({*xdotool, "getwindowname", id}, 5000);
      if (ad.cikis != 0) continue;
      std::string baslik = ad.cikti;
      while (!baslik.empty() && (baslik.back() == '\n' || baslik.back() == '\r')) baslik.pop_back();
      if (_biter(baslik, PENCERE_BASLIK_SONU)) return id;
    }
  }
  return std::nullopt;
}

void pencereyi_one_getir(Platform& p, const std::string& pencere) {
  // Both tools restore a minimised window as they activate it.
  if (auto wmctrl = yolda_bul(p, "wmctrl")) {
    p.calistir({*wmctrl, "-i", "-a", pencere}, 5000);
  } else if (auto xdotool = yolda_bul(p, "xdotool")) {
    p.calistir({*xdotool, "windowactivate", pencere}, 5000);
  }
}

void varsayilan_tarayicida_ac(Platform& p, const std::string& url) {
  auto xdg = yolda_bul(p, "xdg-open");
  if (!xdg) throw std::runtime_error("Varsayılan tarayıcı bulunamadı (xdg-open yok)");
  p.ayrik_baslat({*xdg, url});
}

void klasor_ac(Platform& p, const std::string& klasor) {
  if (auto xdg = yolda_bul(p, "xdg-open")) p.ayrik_baslat({*xdg, klasor});
}
