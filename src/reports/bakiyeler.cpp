// Current-account balances and stock status: the card lists with their
// balances and quantities over all dates, filtered and totalled.
#include <cmath>

#include "reports/raporlar.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

double _sayi(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// The group filter: a whole number (0 names no group), else Hata
// "Geçersiz değer: " + the value.
void _grup(const Baglam& c, Json& p, std::string& kosul) {
  if (const std::string* g = sorgu_metni(c, "grup_id")) {
    p["g"] = tamsayi(Json(*g)).value_or(0);
    kosul += " AND t.grup_id=:g";
  }
}

}  // namespace

Json rapor_cari_bakiye(Baglam& c) {
  Json p = {{"fid", c.fid()}};
  std::string kosul = "t.firma_id=:fid";
  if (const std::string* t = sorgu_metni(c, "tur"); t && (*t == "musteri" || *t == "tedarikci")) {
    p["tur"] = *t;
    kosul += " AND (t.tur=:tur OR t.tur='her_ikisi')";
  }
  _grup(c, p, kosul);
  Sorgu cur = c.con.calistir(kart_sql("cari") + " WHERE " + kosul + " ORDER BY t.unvan", p);
  const std::string* b = sorgu_metni(c, "bakiyeli");
  const bool bakiyeli = b && *b == "1";

  Json rows = Json::array();
  double borc = 0, alacak = 0, bakiye = 0;
  while (auto r = cur.satir()) {
    if (bakiyeli && std::fabs(_sayi((*r)["bakiye"])) <= 0.004) continue;
    borc += _sayi((*r)["borc"]);
    alacak += _sayi((*r)["alacak"]);
    bakiye += _sayi((*r)["bakiye"]);
    rows.push_back(std::move(*r));
  }
  Json s = Json::object();
  s["satirlar"] = std::move(rows);
  s["borc"] = para(borc);
  s["alacak"] = para(alacak);
  s["bakiye"] = para(bakiye);
  return s;
}

Json rapor_stok_durum(Baglam& c) {
  Json p = {{"fid", c.fid()}};
  std::string kosul = "t.firma_id=:fid AND t.aktif=1";
  _grup(c, p, kosul);
  const std::string* k = sorgu_metni(c, "kritik");
  const bool kritik = k && *k == "1";
  Sorgu cur = c.con.calistir(kart_sql("stok") + " WHERE " + kosul + " ORDER BY t.ad", p);

  Json rows = Json::array();
  double alis = 0, satis = 0;
  while (auto r = cur.satir()) {
    Json& x = *r;
    const double miktar = _sayi(x["miktar"]);
    const double da = para(miktar * _sayi(x["alis_fiyat"]));
    const double ds = para(miktar * _sayi(x["satis_fiyat"]));
    x["deger_alis"] = da;
    x["deger_satis"] = ds;
    if (kritik && !(_sayi(x["min_stok"]) > 0 && miktar <= _sayi(x["min_stok"]))) continue;
    alis += da;
    satis += ds;
    rows.push_back(std::move(x));
  }
  Json s = Json::object();
  s["satirlar"] = std::move(rows);
  s["deger_alis"] = para(alis);
  s["deger_satis"] = para(satis);
  return s;
}
