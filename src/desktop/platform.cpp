// The platform of the process, the tests' substitute for it, and what the
// layer offers alike on every system, built on its calls.
#include "desktop/platform.h"

#include <atomic>

#include "desktop/uyandirma.h"

namespace {

std::atomic<Platform*> _degisik{nullptr};

// The notification area of a session that offers none: nothing is shown,
// the loop only waits for its descriptors.
class BosAlan final : public BildirimAlani {
 public:
  void ekle(const std::string&, const std::vector<MenuOgesi>&, int) override {}
  void balon(const std::string&, const std::string&) override {}
  void sil() override {}
  AlanOlayi bekle(const std::vector<int>& dinlenen) override {
    for (;;)
      if (const int t = tanitici_bekle(dinlenen, -1); t != -1) return {AlanOlayi::hazir, t};
  }
};

}  // namespace

std::unique_ptr<BildirimAlani> Platform::bildirim_alani() { return std::make_unique<BosAlan>(); }

Platform& platform() {
  Platform* p = _degisik.load();
  return p ? *p : sistem_platformu();
}

Platform* platform_degistir(Platform* yeni) { return _degisik.exchange(yeni); }

std::vector<std::string> liste_parcalari(const std::string& liste, char ayirac) {
  std::vector<std::string> o;
  size_t bas = 0;
  for (size_t son; (son = liste.find(ayirac, bas)) != std::string::npos; bas = son + 1)
    o.push_back(liste.substr(bas, son - bas));
  o.push_back(liste.substr(bas));
  return o;
}

std::optional<std::string> dolu_ortam(const Platform& p, const std::string& ad) {
  auto d = p.ortam(ad);
  if (!d || d->empty()) return std::nullopt;
  return d;
}
