// Tray mode: the icon's texts and menu, its commands, the click debounce
// and the loop with its four roads to the end. The icon itself is the
// platform's notification area; the loop also listens to the system's
// requests to end and to the wake-up of `kapat`.
#include <exception>
#include <iostream>
#include <system_error>

#include "desktop/masaustu.h"
#include "desktop/panel_ic.h"
#include "desktop/platform.h"
#include "desktop/uyandirma.h"
#include "istek/ayarlar.h"
#include "storage/yardimci.h"

namespace {

constexpr double TIK_ARALIGI = 1.5;  // seconds between two accepted clicks

const char* const BALON_BASLIK = "Polvarine çalışıyor";
const char* const BALON_METIN =
    "Program saatin yanındaki bu simgede çalışır. Paneli açmak için tıklayın; kapatmak için sağ "
    "tıklayıp \"Programı kapat\"ı seçin.";

double _monoton_saniye() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Tepsi::Tepsi(std::string url_, std::vector<std::string> ag_adresleri, std::string veri_klasoru,
             bool bilgi_goster)
    : url(std::move(url_)), ag(std::move(ag_adresleri)), klasor(std::move(veri_klasoru)),
      bilgi(bilgi_goster), saat(_monoton_saniye) {
  // The wake-up channel exists from the start, so a `kapat` that comes
  // before the loop runs is not lost: the loop then ends at once.
  uyandirma_ = uyandirma_ac();
}

Tepsi::~Tepsi() { uyandirma_kapat(uyandirma_.exchange(-1)); }

void Tepsi::kapat() { uyandir(uyandirma_.load()); }

std::string Tepsi::ipucu() const {
  std::string s = std::string("Polvarine ") + VERSION + " çalışıyor";
  if (!ag.empty()) s += " (ağ modu)";
  return kes(s, 127);
}

std::vector<MenuOgesi> Tepsi::menu() const {
  std::vector<MenuOgesi> m = {{PANEL, "Paneli aç"}, {SOHBET, "Sohbet (bilgisayarlar arası ileti)"}};
  if (!ag.empty()) m.push_back({AG, "Ağ adresi (diğer cihazlar için)"});
  m.push_back({KLASOR, "Veri ve yedek klasörü"});
  m.push_back({0, ""});
  m.push_back({KAPAT, "Programı kapat"});
  return m;
}

std::string Tepsi::ag_metni() const {
  std::string s = "Diğer bilgisayar, tablet ve telefonların tarayıcısına şu adresi yazın:\n\n";
  for (size_t i = 0; i < ag.size(); ++i) s += (i ? "\n" : "") + ag[i];
  return s + "\n\n(Bu pencere açıkken Ctrl+C ile metni kopyalayabilirsiniz.)";
}

std::string Tepsi::kapatma_sorusu() const {
  std::string s = "Polvarine kapatılsın mı?\n\nKapatınca panel çalışmaz";
  if (!ag.empty()) s += " ve ağdaki diğer cihazların bağlantısı kesilir";
  return s + ". Yeniden açmak için masaüstündeki Polvarine simgesine tıklayın.";
}

void Tepsi::_tik(Platform& p) {
  if (saat() - son_tik_ > TIK_ARALIGI) {
    son_tik_ = saat();
    panel_ac(p, url);
  }
}

bool Tepsi::_komut(Platform& p, int secim) {
  switch (secim) {
    case PANEL:
      panel_ac(p, url);
      return false;
    case SOHBET:
      panel_ac(p, url + "?sohbet=1");
      return false;
    case AG:
      mesaj_kutusu(p, ag_metni(), "Polvarine - Ağ adresi", MB_ICONINFORMATION);
      return false;
    case KLASOR:
      // A folder that cannot be shown is not worth a message.
      try {
        klasor_ac(p, klasor);
      } catch (const std::system_error&) {
      }
      return false;
    case KAPAT:
      return mesaj_kutusu(p, kapatma_sorusu(), "Polvarine", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    default:
      return false;
  }
}

bool Tepsi::_olay(Platform& p, BildirimAlani& alan, const AlanOlayi& o, KapanisIstekleri* istekler) {
  switch (o.tur) {
    case AlanOlayi::tik:
    case AlanOlayi::balon_tik:
      _tik(p);
      return false;
    case AlanOlayi::komut:
      return _komut(p, o.deger);
    case AlanOlayi::yeniden_ekle:
      alan.ekle(ipucu(), menu(), PANEL);
      return false;
    case AlanOlayi::kapat_istegi:
      return true;
    case AlanOlayi::hazir:
      break;
  }
  // The wake-up of `kapat`.
  if (!istekler || o.deger != istekler->tanitici()) return true;
  switch (istekler->oku()) {
    case KapanisIstekleri::yok:
      return false;
    case KapanisIstekleri::kesme:
      // Ctrl+C or a plain close from outside ends the loop like `kapat`.
      return true;
    case KapanisIstekleri::oturum_sonu:
      break;
  }
  struct Bitti {
    KapanisIstekleri* i;
    ~Bitti() { i->bitti(); }
  } bitti{istekler};
  _oturum_sonu(alan);
  return true;
}

void Tepsi::_oturum_sonu(BildirimAlani& alan) {
  // The session ends: the icon goes, the shutdown runs here, the loop ends.
  alan.sil();
  kapatildi = true;
  if (kapanis) kapanis();
  kapat();
}

void Tepsi::calistir() { calistir(platform()); }

void Tepsi::calistir(Platform& p) {
  KapanisIstekleri istekler;

  std::unique_ptr<BildirimAlani> alan;
  try {
    alan = p.bildirim_alani();
    BildirimAlani* a = alan.get();
    alan->oturum_bitiyor = [this, a] { _oturum_sonu(*a); };
    alan->ekle(ipucu(), menu(), PANEL);
    if (bilgi) alan->balon(kes(BALON_BASLIK, 63), kes(BALON_METIN, 255));
  } catch (...) {
    kapatildi = true;
    throw;
  }
  const int efd = uyandirma_.load();
  std::vector<int> dinlenen = {istekler.tanitici()};
  if (efd >= 0) dinlenen.push_back(efd);
  try {
    for (;;) {
      AlanOlayi o = alan->bekle(dinlenen);
      bool bitir = false;
      try {
        bitir = _olay(p, *alan, o, &istekler);
      } catch (const std::exception& e) {
        // A failed command or shutdown is reported; the icon stays.
        std::cerr << "Tepsi hatası: " << e.what() << std::endl;
      }
      if (bitir || kapatildi) break;
    }
  } catch (...) {
    kapatildi = true;
    alan->sil();
    throw;
  }
  try {
    alan->sil();
  } catch (const std::exception& e) {
    std::cerr << "Tepsi hatası: " << e.what() << std::endl;
  }
  kapatildi = true;
}
