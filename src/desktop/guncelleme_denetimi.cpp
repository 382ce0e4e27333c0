// The update check: the manifest address, the trusted-address test, one
// check with its validation, the background timer and the update route.
// The result lives in the process-wide record of desktop/guncelleme.h,
// replaced as a whole after each step so a reader always sees one whole
// state.
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

#include "desktop/guncelleme.h"
#include "desktop/https_istemci.h"
#include "desktop/masaustu.h"
#include "desktop/platform.h"
#include "istek/ayarlar.h"
#include "storage/yardimci.h"

namespace {

// Serialises checks: the timer's and the route's wait for each other.
std::mutex _guncelleme_kilit;

// A failure of the manifest itself, as opposed to the road to it.
struct SurumHatasi : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text form of a manifest member; empty for a missing or empty one.
std::string _uye_metni(const Json& j, const char* ad) {
  auto i = j.find(ad);
  if (i == j.end() || bos_mu(*i)) return "";
  return metni(*i);
}

// Fetches the manifest, following redirects by hand and only to trusted
// addresses, all within GUNCELLEME_TOPLAM_SURE. Answers the body (at most
// 65536 bytes).
std::string _manifest_al(const std::string& adres) {
  auto a = web_adresi(adres);
  if (!a) throw SurumHatasi("güvenilmeyen adres");
  HttpAyari ayar;
  ayar.basliklar = {{"User-Agent", std::string("Polvarine/") + VERSION}, {"Cache-Control", "no-cache"}};
  ayar.sure = std::chrono::milliseconds(8000);
  ayar.son = std::chrono::steady_clock::now() + GUNCELLEME_TOPLAM_SURE;
  ayar.govde_siniri = 65536;
  for (int yonlendirme = 0;; ++yonlendirme) {
    HttpCevabi c = http_al(*a, ayar);
    bool yonlendir = c.durum == 301 || c.durum == 302 || c.durum == 303 || c.durum == 307 || c.durum == 308;
    if (yonlendir && !c.konum.empty()) {
      if (yonlendirme >= 5) throw AgHatasi("çok fazla yönlendirme");
      auto yeni = yonlendirme_adresi(*a, c.konum);
      if (!yeni) throw SurumHatasi("güvenilmeyen adres");
      std::string metin = yeni->sema + "://" +
                          (yeni->makine.find(':') != std::string::npos ? "[" + yeni->makine + "]" : yeni->makine) +
                          ":" + std::to_string(yeni->port) + yeni->hedef;
      if (!guvenli_baglanti(metin)) throw SurumHatasi("güvenilmeyen adres");
      a = yeni;
      continue;
    }
    if (c.durum < 200 || c.durum > 299) throw AgHatasi("HTTP " + std::to_string(c.durum));
    return c.govde;
  }
}

// Reads and checks a manifest body; answers the new `veri`.
Json _manifest_oku(std::string govde) {
  if (govde.rfind("\xEF\xBB\xBF", 0) == 0) govde.erase(0, 3);
  Json j;
  try {
    j = Json::parse(govde);
  } catch (const std::exception&) {
    throw SurumHatasi("sürüm bilgisi okunamadı");
  }
  if (!j.is_object()) throw SurumHatasi("sürüm bilgisi okunamadı");
  static const std::regex DESEN("[0-9]+(\\.[0-9]+){1,3}");
  std::string surum = kirp(_uye_metni(j, "surum"));
  if (!std::regex_match(surum, DESEN)) throw SurumHatasi("sürüm bilgisi okunamadı");
  std::string indir = kirp(_uye_metni(j, "indir"));
  if (!indir.empty() && !guvenli_baglanti(indir)) indir.clear();
  Json veri = Json::object();
  veri["surum"] = surum;
  veri["tarih"] = kes(_uye_metni(j, "tarih"), 10);
  veri["notlar"] = kes(_uye_metni(j, "notlar"), 3000);
  veri["indir"] = indir.empty() ? Json(nullptr) : Json(indir);
  veri["yeni"] = surum_tuple(surum) > surum_tuple(VERSION);
  return veri;
}

}  // namespace

std::optional<std::string> guncelleme_adresi() {
  if (KURULU) return std::string(GUNCELLEME_ADRESI);
  return dolu_ortam(platform(), "PV_GUNCELLEME_ADRESI");
}

bool guvenli_baglanti(const std::string& adres) {
  auto a = web_adresi(adres);
  if (!a) return false;
  const std::string kok = a->sema + "://" + a->makine;
  for (const auto& k : guncelleme_kokleri())
    if (k == kok) return true;
  return false;
}

Json guncelleme_denetle() {
  auto adres = guncelleme_adresi();
  if (!adres) return nullptr;
  std::lock_guard<std::mutex> kilit(_guncelleme_kilit);
  GuncellemeSonucu durum = *guncelleme_oku();
  durum.zaman = simdi().iso_saniye();
  guncelleme_yaz(durum);
  try {
    if (!guvenli_baglanti(*adres)) throw SurumHatasi("güvenilmeyen adres");
    durum.veri = _manifest_oku(_manifest_al(*adres));
    durum.hata = nullptr;
  } catch (const std::exception& e) {
    if (ARGS && ARGS->ayrintili) {
      const char* tur = dynamic_cast<const AgHatasi*>(&e) ? "AgHatasi" : "SurumHatasi";
      std::cout << "  güncelleme denetimi: " << tur << " " << e.what() << std::endl;
    }
    durum.hata = dynamic_cast<const AgHatasi*>(&e) ? "Güncelleme sunucusuna ulaşılamadı"
                                                   : "Sürüm bilgisi okunamadı";
  }
  guncelleme_yaz(durum);
  return durum.veri;
}

// ---- The background timer -------------------------------------------------

struct GuncellemeZamanlayici::Ic {
  std::mutex m;
  std::condition_variable cv;
  bool dur = false;
  std::thread is;
};

GuncellemeZamanlayici::GuncellemeZamanlayici(std::function<void()> denetim, std::chrono::milliseconds ilk,
                                             std::chrono::milliseconds aralik)
    : ic_(std::make_unique<Ic>()) {
  Ic* ic = ic_.get();
  ic->is = std::thread([ic, denetim = std::move(denetim), ilk, aralik] {
    std::unique_lock<std::mutex> k(ic->m);
    auto bekle = ilk;
    for (;;) {
      if (ic->cv.wait_for(k, bekle, [ic] { return ic->dur; })) return;
      k.unlock();
      try {
        denetim();
      } catch (const std::exception& e) {
        std::cerr << "Güncelleme denetimi: " << e.what() << std::endl;
      }
      k.lock();
      bekle = aralik;
    }
  });
  // Named by its maker, so the name is there as soon as the constructor returns.
  pthread_setname_np(ic->is.native_handle(), "guncelleme");
}

GuncellemeZamanlayici::~GuncellemeZamanlayici() { durdur(); }

void GuncellemeZamanlayici::durdur() {
  if (!ic_ || !ic_->is.joinable()) return;
  {
    std::lock_guard<std::mutex> k(ic_->m);
    ic_->dur = true;
  }
  ic_->cv.notify_all();
  ic_->is.join();
}

// ---- The route ---------------------------------------------------------

Yanit r_guncelleme(Baglam& c) {
  auto d = c.q.find("denetle");
  if (d != c.q.end() && d->second == "1") guncelleme_denetle();
  auto g = guncelleme_oku();
  Json j = Json::object();
  j["surum"] = VERSION;
  j["etkin"] = guncelleme_adresi().has_value();
  j["son"] = g->veri;
  j["yeni"] = g->veri.is_object() && g->veri.value("yeni", false) == true;
  j["hata"] = g->hata;
  j["zaman"] = g->zaman;
  return j;
}
