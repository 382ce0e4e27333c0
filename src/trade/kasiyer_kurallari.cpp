// What a cashier may do with cards and documents: the fields of cards kept
// from the role, and the directions and documents it may reach. The cashier
// gate (server/kasiyer.h) runs these for the paths it admits.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "istek/roller.h"
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"
#include "trade/kartlar.h"

namespace {

// The document directions of a cashier: sales and sales returns.
const std::vector<std::string> KASIYER_YON = {"satis", "satis_iade"};
const char* const KASIYER_DEGISTIR_RET =
    "Yalnızca kendi kestiğiniz bugünkü belgeleri değiştirebilirsiniz. Diğer belgeler için "
    "yöneticinize başvurun.";

bool _yon_uygun(const Json& v) { return v.is_string() && (v == "satis" || v == "satis_iade"); }

[[noreturn]] void _ret() { throw Hata(KASIYER_YETKI_YOK, 403); }

Json _gizle(Json sonuc, const std::string& tur) {
  const std::vector<std::string> adlar = kasiyerden_gizli(tur);
  auto temizle = [&](Json& e) {
    if (!e.is_object()) return;
    for (const auto& a : adlar) e.erase(a);
  };
  if (sonuc.is_array())
    for (auto& e : sonuc) temizle(e);
  else
    temizle(sonuc);
  return sonuc;
}

}  // namespace

std::vector<std::string> kasiyerden_gizli(const std::string& tur) {
  if (tur == "stok") return {"alis_fiyat"};
  if (tur == "kasa" || tur == "banka") return {"bakiye"};
  return {};
}

Json stok_kartlari_kasiyere(Json sonuc) { return _gizle(std::move(sonuc), "stok"); }
Json kasa_kartlari_kasiyere(Json sonuc) { return _gizle(std::move(sonuc), "kasa"); }
Json banka_kartlari_kasiyere(Json sonuc) { return _gizle(std::move(sonuc), "banka"); }

void belge_listesi_kasiyere(Baglam& c, const std::string&, const std::smatch&) {
  // Only the cashier's directions of those asked for; none asked: both.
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
}

void belge_no_kasiyere(Baglam& c, const std::string&, const std::smatch&) {
  const auto it = c.q.find("yon");
  if (it == c.q.end() || (it->second != "satis" && it->second != "satis_iade")) _ret();
}

void belge_ekle_kasiyere(Baglam& c, const std::string&, const std::smatch&) {
  if (!c.govde.contains("yon") || !_yon_uygun(c.govde["yon"])) _ret();
}

void belge_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar) {
  // A document of the session's company in a cashier's direction; to change
  // it, one of the cashier's own of today.
  const auto bid = yol_sayisi(gruplar[1].str());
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
  if (metod == "PUT") {
    const Json& olusturan = (*satir)["olusturan"];
    const Json ad = c.kul.value("ad", Json(nullptr));
    if (!olusturan.is_string() || olusturan != ad || (*satir)["gun"] != bugun())
      throw Hata(KASIYER_DEGISTIR_RET, 403);
    const Json& g = c.govde;
    if (g.contains("yon") && !bos_mu(g["yon"]) && !_yon_uygun(g["yon"])) _ret();
  }
}
