// What a cashier may do with money rows: see and take collections only,
// into a cash box or a bank account. The cashier gate (server/kasiyer.h)
// runs these for the paths it admits.
#include <regex>
#include <string>

#include "istek/roller.h"
#include "money/finans.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace {

const char* const KASIYER_TAHSILAT_RET =
    "Satış / Kasiyer yetkisiyle yalnızca nakit, kredi kartı veya havale tahsilatı alınabilir.";

}  // namespace

void finans_listesi_kasiyere(Baglam& c, const std::string&, const std::smatch&) { c.q["tur"] = "tahsilat"; }

void finans_kasiyere(Baglam& c, const std::string&, const std::smatch& gruplar) {
  const std::string yol = gruplar[1].str();
  const auto id = yol_sayisi(yol.substr(yol.rfind('/') + 1));
  if (!id) return;  // no such row: the route answers its own not-found
  auto s = c.con.calistir("SELECT tur FROM finans WHERE id=? AND firma_id=?", Json::array({*id, c.fid()}));
  auto satir = s.satir();
  if (satir && (*satir)["tur"] != "tahsilat") throw Hata(KASIYER_YETKI_YOK, 403);
}

void finans_ekle_kasiyere(Baglam& c, const std::string&, const std::smatch&) {
  const Json& g = c.govde;
  const bool tur_uygun = g.contains("tur") && g["tur"] == "tahsilat";
  const bool hesap_uygun = g.contains("hesap_tur") && (g["hesap_tur"] == "kasa" || g["hesap_tur"] == "banka");
  if (!tur_uygun || !hesap_uygun) throw Hata(KASIYER_TAHSILAT_RET, 403);
}
