/*
 * Admits a cashier's request by method and path, and filters the answer by path alone. The open
 * routes are compiled once, before main runs, and only read afterwards; a request that fits none
 * is refused, so a new route stays closed to cashiers until a row admits it. In the subsystems'
 * tables the order decides which entry applies.
 */
#include "server/kasiyer.h"

#include <algorithm>
#include <regex>

#include "istek/roller.h"
#include "server/rota.h"
#include "storage/hata.h"

namespace {

struct Serbest {
  std::string metod;
  std::regex desen;
};

std::vector<Serbest> _serbest_yap() {
  const std::vector<std::pair<std::string, std::string>> satirlar = {
      {"GET", "/api/(durum|firmalar|giris-firmalar|sohbet/durum|sohbet/mesajlar|hatirlatmalar|"
              "hatirlatma-liste|notlar)"},
      {"POST", "/api/(giris|cikis|kurulum|firma-sec|sifre-degistir|sohbet/gonder|sohbet/okundu|"
               "hatirlatma|hatirlatma-ertele|not|pos)"},
      {"POST", "/api/hatirlatma/\\d+/tamam"},
      {"DELETE", "/api/(hatirlatma|not)/\\d+"},
      {"GET", "/api/k/(cari|stok|grup|kasa|banka)(/\\d+)?"},
      {"POST", "/api/k/cari"},
      {"PUT", "/api/k/cari/\\d+"},
      {"GET", "/api/belge(/\\d+)?"},
      {"GET", "/api/belge-no"},
      {"POST", "/api/belge"},
      {"PUT", "/api/belge/\\d+"},
      {"POST", "/api/belge/\\d+/donustur"},
      {"GET", "/api/finans(/\\d+)?"},
      {"POST", "/api/finans"},
      {"GET", "/api/rapor/(cari_ekstre|stok_ekstre|kasiyer)"},
  };
  std::vector<Serbest> t;
  // The whole path must fit: PUT "/api/belge/12" is admitted, "/api/belge/12/x" is not.
  for (const auto& [m, d] : satirlar) t.push_back({m, std::regex("^" + d + "$")});
  return t;
}

// The (method, path) pairs open to a cashier, in order; the first match admits.
const std::vector<Serbest> KASIYER_SERBEST = _serbest_yap();

}  // namespace

void kasiyer_kapisi(Baglam& c, const std::string& metod, const std::string& yol) {
  bool serbest = false;
  for (const auto& r : KASIYER_SERBEST) {
    if (r.metod == metod && std::regex_match(yol, r.desen)) {
      serbest = true;
      break;
    }
  }
  if (!serbest) throw Hata(KASIYER_YETKI_YOK, 403);
  // Then the first check that the request's subsystem gave for it.
  std::smatch gruplar;
  // An admitted request that no check matches passes as it is. gruplar points into yol, so its
  // captures hold only while yol lives.
  for (const KasiyerDenetimi& d : KASIYER_DENETIMLERI)
    if ((d.metod == "*" || d.metod == metod) && std::regex_match(yol, gruplar, d.desen)) {
      d.denetle(c, metod, gruplar);
      return;
    }
}

Json kasiyer_suz(const std::string& yol, Json sonuc) {
  // sonuc is moved only on leaving the loop, so at most one filter gets it.
  for (const KasiyerSuzgeci& k : KASIYER_SUZGECLERI)
    if (std::regex_match(yol, k.desen)) return k.suz(std::move(sonuc));
  return sonuc;
}
