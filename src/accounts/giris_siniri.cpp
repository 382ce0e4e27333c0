// The sign-in attempt limiter: failure counts per (address, name) pair and
// per address, each with its own lock time, over a sliding window.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "accounts/hesaplar.h"
#include "storage/kripto.h"

GirisSiniri GIRIS_SINIRI;

namespace {

double duvar_saati() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void uyu(double sn) {
  if (sn > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sn));
}

// Longer names than any stored user's are kept by their digest, so that a
// flood of huge names cannot hold memory; a digest never equals a name
// that is kept as it is, which begins with another byte than 0x01 or is
// shorter.
constexpr size_t EN_UZUN_AD = 256;

std::string _ad_anahtari(const std::string& ad) {
  if (ad.size() <= EN_UZUN_AD) return ad;
  return "\x01#" + onaltilik(sha256(ad));
}

// Dead records are swept at least this often (of the limiter's clock).
constexpr double TEMIZLIK_ARALIGI = 60;

}  // namespace

GirisSiniri::GirisSiniri() : saat_(duvar_saati), bekleme_(uyu) {}

void GirisSiniri::saat_ayarla(Saat saat) {
  std::lock_guard<std::mutex> k(ayar_kilidi);
  saat_ = saat ? std::move(saat) : Saat(duvar_saati);
}

void GirisSiniri::bekleme_ayarla(Bekleme bekleme) {
  std::lock_guard<std::mutex> k(ayar_kilidi);
  bekleme_ = bekleme ? std::move(bekleme) : Bekleme(uyu);
}

double GirisSiniri::_simdi() {
  Saat s;
  {
    std::lock_guard<std::mutex> k(ayar_kilidi);
    s = saat_;
  }
  return s();
}

void GirisSiniri::bekle(double sn) {
  Bekleme b;
  {
    std::lock_guard<std::mutex> k(ayar_kilidi);
    b = bekleme_;
  }
  b(sn);
}

size_t GirisSiniri::kayit_sayisi() {
  std::lock_guard<std::mutex> k(kilit);
  return kayit.size();
}

size_t GirisSiniri::anahtar_baytlari() {
  std::lock_guard<std::mutex> k(kilit);
  size_t n = 0;
  for (const auto& [a, r] : kayit) n += std::get<0>(a).size() + std::get<1>(a).size() + std::get<2>(a).size();
  return n;
}

// The longer of the address's and the pair's remaining lock, rounded up to
// whole seconds the way the sign-in message shows it; 0 when none is locked.
int GirisSiniri::kalan(const std::string& ip, const std::string& kadi_) {
  const std::string kadi = _ad_anahtari(kadi_);
  const double simdi = _simdi();
  std::lock_guard<std::mutex> k(kilit);
  int en_uzun = 0;
  for (const Anahtar& a : {Anahtar{"ip", ip, ""}, Anahtar{"kul", ip, kadi}}) {
    auto it = kayit.find(a);
    if (it == kayit.end() || !(it->second.bitis > simdi)) continue;
    const int sure = static_cast<int>(it->second.bitis - simdi) + 1;
    en_uzun = std::max(en_uzun, sure);
  }
  return en_uzun;
}

int GirisSiniri::hata(const std::string& ip, const std::string& kadi_) {
  const std::string kadi = _ad_anahtari(kadi_);
  const double simdi = _simdi();
  std::lock_guard<std::mutex> k(kilit);
  _temizle(simdi);
  struct Eksen {
    Anahtar anahtar;
    int hak;
    int ceza;
  };
  const Eksen eksenler[] = {{{"kul", ip, kadi}, KUL_HAK, KUL_CEZA}, {{"ip", ip, ""}, IP_HAK, IP_CEZA}};
  for (const Eksen& e : eksenler) {
    Kayit& r = kayit[e.anahtar];
    while (!r.denemeler.empty() && !(r.denemeler.front() > simdi - PENCERE)) r.denemeler.pop_front();
    r.denemeler.push_back(simdi);
    if (static_cast<int>(r.denemeler.size()) >= e.hak) {
      r.bitis = simdi + e.ceza;
      r.denemeler.clear();
    }
  }
  const Kayit& cift = kayit[eksenler[0].anahtar];
  if (cift.bitis > simdi) return 0;
  return KUL_HAK - static_cast<int>(cift.denemeler.size());
}

void GirisSiniri::basarili(const std::string& ip, const std::string& kadi) {
  std::lock_guard<std::mutex> k(kilit);
  kayit.erase(Anahtar{"kul", ip, _ad_anahtari(kadi)});
}

// A record is dead when its lock is over (or never was) and no failure of
// it is still inside the window. The sweep runs when the map holds more
// than 5000 records or a minute has passed since the last one, so that a
// flood of names costs a linear pass at most once per failure and dead
// records do not stay for good.
void GirisSiniri::_temizle(double simdi) {
  if (kayit.size() <= 5000 && simdi - son_temizlik_ < TEMIZLIK_ARALIGI && simdi >= son_temizlik_) return;
  son_temizlik_ = simdi;
  for (auto it = kayit.begin(); it != kayit.end();) {
    const Kayit& r = it->second;
    const bool kilit_bitti = r.bitis < simdi;
    const bool sayim_bitti = r.denemeler.empty() || r.denemeler.back() < simdi - PENCERE;
    if (kilit_bitti && sayim_bitti)
      it = kayit.erase(it);
    else
      ++it;
  }
}

std::string GirisSiniri::_sure_metni(double sn) {
  double kesik = std::trunc(sn);
  if (!(kesik >= 1)) kesik = 1;  // also NaN
  const long long s = kesik > 1e15 ? 1000000000000000LL : static_cast<long long>(kesik);
  if (s >= 60) return std::to_string((s + 59) / 60) + " dakika";
  return std::to_string(s) + " saniye";
}

// ---------------------------------------------------------------------------
// One turn at a time per address.

GirisSiniri::Sira::Sira(GirisSiniri& s, std::string ip) : s_(s), ip_(std::move(ip)) {
  {
    std::lock_guard<std::mutex> k(s_.sira_kilidi);
    g_ = &s_.siralar[ip_];  // std::map nodes stay where they are
    ++g_->bekleyen;
  }
  g_->m.lock();
}

GirisSiniri::Sira::~Sira() {
  g_->m.unlock();
  std::lock_guard<std::mutex> k(s_.sira_kilidi);
  if (--g_->bekleyen == 0) s_.siralar.erase(ip_);
}
