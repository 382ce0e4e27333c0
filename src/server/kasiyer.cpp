#include "server/kasiyer.h"

#include <algorithm>
#include <regex>

#include "server/rota.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace {

const std::vector<std::string> KASIYER_YON = {"satis", "satis_iade"};
const std::string KASIYER_RET =
    "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";
const std::string KASIYER_DEGISTIR_RET =
    "Yalnızca kendi kestiğiniz bugünkü belgeleri değiştirebilirsiniz. Diğer belgeler için "
    "yöneticinize başvurun.";
const std::string KASIYER_TAHSILAT_RET =
    "Satış / Kasiyer yetkisiyle yalnızca nakit, kredi kartı veya havale tahsilatı alınabilir.";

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
  for (const auto& [m, d] : satirlar) t.push_back({m, std::regex("^" + d + "$")});
  return t;
}

// The (method, path) pairs open to a cashier, in order; the first match admits.
const std::vector<Serbest> KASIYER_SERBEST = _serbest_yap();

// Card kind -> members hidden from a cashier.
const std::vector<std::pair<std::string, std::vector<std::string>>> KASIYER_GIZLI = {
    {"stok", {"alis_fiyat"}},
    {"kasa", {"bakiye"}},
    {"banka", {"bakiye"}},
};

const std::regex BELGE_ID("^/api/belge/(\\d+)");
const std::regex GIZLI_KART("^/api/k/(stok|kasa|banka)");

bool _yon_uygun(const Json& v) {
  return v.is_string() && (v == "satis" || v == "satis_iade");
}

[[noreturn]] void _ret() { throw Hata(KASIYER_RET, 403); }

// A document of the session's company that the cashier may read, convert
// or (degistir) change.
void kasiyer_belge_kontrol(Baglam& c, const std::string& bid_metni, bool degistir) {
  const auto bid = yol_sayisi(bid_metni);
  if (!bid) throw Hata("Belge bulunamadı", 404);
  auto s = c.con.calistir(
      "SELECT yon, olusturan, date(olusturma, 'localtime') AS gun FROM belge "
      "WHERE id=? AND firma_id=?",
      Json::array({*bid, c.fid()}));
  auto satir = s.satir();
  if (!satir) throw Hata("Belge bulunamadı", 404);
  const Json& yon = (*satir)["yon"];
  if (!yon.is_string() ||
      std::find(KASIYER_YON.begin(), KASIYER_YON.end(), yon.get<std::string>()) == KASIYER_YON.end())
    _ret();
  if (degistir) {
    const Json& olusturan = (*satir)["olusturan"];
    const Json ad = c.kul.value("ad", Json(nullptr));
    if (!olusturan.is_string() || olusturan != ad || (*satir)["gun"] != bugun())
      throw Hata(KASIYER_DEGISTIR_RET, 403);
  }
}

}  // namespace

void kasiyer_kapisi(Baglam& c, const std::string& metod, const std::string& yol) {
  bool serbest = false;
  for (const auto& r : KASIYER_SERBEST) {
    if (r.metod == metod && std::regex_match(yol, r.desen)) {
      serbest = true;
      break;
    }
  }
  if (!serbest) _ret();
  // What the answer filter erases from a card list is left out as well by
  // a list written straight from its rows.
  std::smatch kart;
  if (std::regex_search(yol, kart, GIZLI_KART))
    for (const auto& [k, v] : KASIYER_GIZLI)
      if (k == kart[1].str()) c.gizli = v;
  const Json& g = c.govde;
  std::smatch belge;
  const bool belge_yolu = std::regex_search(yol, belge, BELGE_ID);

  if (yol == "/api/belge" && metod == "GET") {
    const auto it = c.q.find("yon");
    const std::string deger = it == c.q.end() ? std::string() : it->second;
    std::string kalan;
    size_t i = 0;
    while (i <= deger.size()) {
      size_t j = deger.find(',', i);
      if (j == std::string::npos) j = deger.size();
      const std::string parca = deger.substr(i, j - i);
      if (std::find(KASIYER_YON.begin(), KASIYER_YON.end(), parca) != KASIYER_YON.end())
        kalan += (kalan.empty() ? "" : ",") + parca;
      i = j + 1;
    }
    c.q["yon"] = kalan.empty() ? KASIYER_YON[0] + "," + KASIYER_YON[1] : kalan;
    return;
  }
  if (yol == "/api/belge-no") {
    const auto it = c.q.find("yon");
    if (it == c.q.end() || (it->second != "satis" && it->second != "satis_iade")) _ret();
    return;
  }
  if (yol == "/api/belge" && metod == "POST") {
    if (!g.contains("yon") || !_yon_uygun(g["yon"])) _ret();
    return;
  }
  if (belge_yolu) {
    kasiyer_belge_kontrol(c, belge[1].str(), metod == "PUT");
    if (metod == "PUT" && g.contains("yon") && !bos_mu(g["yon"]) && !_yon_uygun(g["yon"])) _ret();
    return;
  }
  if (yol == "/api/finans" && metod == "GET") {
    c.q["tur"] = "tahsilat";
    return;
  }
  if (yol.rfind("/api/finans/", 0) == 0) {
    const auto id = yol_sayisi(yol.substr(yol.rfind('/') + 1));
    if (!id) return;  // no such row: the route answers its own not-found
    auto s = c.con.calistir("SELECT tur FROM finans WHERE id=? AND firma_id=?",
                            Json::array({*id, c.fid()}));
    auto satir = s.satir();
    if (satir && (*satir)["tur"] != "tahsilat") _ret();
    return;
  }
  if (yol == "/api/finans" && metod == "POST") {
    const bool tur_uygun = g.contains("tur") && g["tur"] == "tahsilat";
    const bool hesap_uygun =
        g.contains("hesap_tur") && (g["hesap_tur"] == "kasa" || g["hesap_tur"] == "banka");
    if (!tur_uygun || !hesap_uygun) throw Hata(KASIYER_TAHSILAT_RET, 403);
    return;
  }
}

Json kasiyer_suz(const std::string& yol, Json sonuc) {
  std::smatch m;
  if (std::regex_search(yol, m, GIZLI_KART)) {
    const std::string tur = m[1].str();
    const std::vector<std::string>* adlar = nullptr;
    for (const auto& [k, v] : KASIYER_GIZLI)
      if (k == tur) adlar = &v;
    auto temizle = [&](Json& e) {
      if (!e.is_object()) return;
      for (const auto& a : *adlar) e.erase(a);
    };
    if (sonuc.is_array())
      for (auto& e : sonuc) temizle(e);
    else
      temizle(sonuc);
    return sonuc;
  }
  if (yol == "/api/rapor/stok_ekstre" && sonuc.is_object()) {
    if (sonuc.contains("satirlar") && sonuc["satirlar"].is_array())
      for (auto& s : sonuc["satirlar"])
        if (s.is_object()) s.erase("birim_fiyat");
    if (sonuc.contains("stok") && sonuc["stok"].is_object()) sonuc["stok"].erase("alis_fiyat");
    return sonuc;
  }
  for (const KasiyerSuzgeci& k : KASIYER_SUZGECLERI)
    if (k.yol == yol) return k.suz(std::move(sonuc));
  return sonuc;
}
