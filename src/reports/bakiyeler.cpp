// Current-account balances and stock status: the card lists with their
// balances and quantities over all dates, filtered and totalled.
#include <sqlite3.h>

#include <cmath>

#include "istek/json_yaz.h"
#include "reports/raporlar.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// The group filter: a whole number (0 names no group), else Hata
// "Geçersiz değer: " + the value.
void _grup(const Baglam& c, Json& p, std::string& kosul) {
  if (const std::string* g = sorgu_metni(c, "grup_id")) {
    p["g"] = tamsayi(Json(*g)).value_or(0);
    kosul += " AND t.grup_id=:g";
  }
}

}  // namespace

// Both lists are written straight from their rows (istek/json_yaz.h), in
// the text the rows read as JSON values would give: each row as the card
// statement gives it (the stock status adds its two values at the end),
// then the totals.
Yanit rapor_cari_bakiye(Baglam& c) {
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

  const SatirYazici y(cur);
  const int s_borc = y.sutun("borc"), s_alacak = y.sutun("alacak"), s_bakiye = y.sutun("bakiye");
  std::string o = "{\"satirlar\": [";
  bool ilk = true;
  double borc = 0, alacak = 0, bakiye = 0;
  for (; sqlite3_stmt* st = cur.siradaki(); cur.ilerle()) {
    const double bk = sutun_sayisi(st, s_bakiye);
    if (bakiyeli && std::fabs(bk) <= 0.004) continue;
    borc += sutun_sayisi(st, s_borc);
    alacak += sutun_sayisi(st, s_alacak);
    bakiye += bk;
    if (!ilk) o.append(", ");
    ilk = false;
    y.ac(o, st);
    o.push_back('}');
  }
  o.push_back(']');
  ondalik_uye_yaz(o, "borc", para(borc));
  ondalik_uye_yaz(o, "alacak", para(alacak));
  ondalik_uye_yaz(o, "bakiye", para(bakiye));
  o.push_back('}');
  return Yanit::yazilmis(std::move(o));
}

Yanit rapor_stok_durum(Baglam& c) {
  Json p = {{"fid", c.fid()}};
  std::string kosul = "t.firma_id=:fid AND t.aktif=1";
  _grup(c, p, kosul);
  const std::string* k = sorgu_metni(c, "kritik");
  const bool kritik = k && *k == "1";
  Sorgu cur = c.con.calistir(kart_sql("stok") + " WHERE " + kosul + " ORDER BY t.ad", p);

  // The two values are the last members of each row (the card statement
  // has no column of their names).
  const SatirYazici y(cur, {"deger_alis", "deger_satis"});
  const int s_miktar = y.sutun("miktar"), s_alis = y.sutun("alis_fiyat"), s_satis = y.sutun("satis_fiyat"),
            s_min = y.sutun("min_stok");
  std::string o = "{\"satirlar\": [";
  bool ilk = true;
  double alis = 0, satis = 0;
  for (; sqlite3_stmt* st = cur.siradaki(); cur.ilerle()) {
    const double miktar = sutun_sayisi(st, s_miktar);
    const double min_stok = sutun_sayisi(st, s_min);
    if (kritik && !(min_stok > 0 && miktar <= min_stok)) continue;
    const double da = para(miktar * sutun_sayisi(st, s_alis));
    const double ds = para(miktar * sutun_sayisi(st, s_satis));
    alis += da;
    satis += ds;
    if (!ilk) o.append(", ");
    ilk = false;
    y.ac(o, st);
    ondalik_uye_yaz(o, "deger_alis", da);
    ondalik_uye_yaz(o, "deger_satis", ds);
    o.push_back('}');
  }
  o.push_back(']');
  ondalik_uye_yaz(o, "deger_alis", para(alis));
  ondalik_uye_yaz(o, "deger_satis", para(satis));
  o.push_back('}');
  return Yanit::yazilmis(std::move(o));
}
