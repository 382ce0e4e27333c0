// Profit and loss over a period: per stock item the net sales without VAT,
// their cost at the item's weighted average purchase price up to the end of
// the period, the profit and the margin; one row for the lines without a
// stock item; then the service purchases, general income and expense.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "reports/raporlar.h"
#include "storage/akis.h"
#include "storage/yardimci.h"

namespace {

double _sayi(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// To one decimal place, ties to the even digit on the exact binary value.
double _bir_basamak(double x) {
  char t[400];
  std::snprintf(t, sizeof t, "%.1f", x);
  return std::strtod(t, nullptr);
}

// What the period's sales cost, from the purchases: the weighted average
// purchase price per item over purchase invoices of any date up to the end
// of the period; and, from the same pass, the net purchases of the
// period's lines without an item (purchases less purchase returns).
struct Maliyetler {
  std::unordered_map<int64_t, double> birim;
  double hizmet = 0;
};

Maliyetler _maliyetler(Baglanti& con, const Json& p) {
  struct Alim {
    double t = 0, m = 0;
  };
  std::unordered_map<int64_t, Alim> alimlar;
  Maliyetler sonuc;
  akis(con,
       "SELECT s.stok_id, b.yon, s.tutar, s.miktar, b.tarih>=:bas FROM belge b CROSS JOIN belge_satir s "
       "ON s.belge_id=b.id WHERE " + F_KOSUL + " AND b.yon IN ('alis','alis_iade') AND b.tarih<=:bit",
       p, [&](const AkisSatiri& r) {
         const bool alis = r.metin(1) == "alis";
         if (!r.bos(0)) {
           if (!alis) return;
           Alim& x = alimlar[r.tam(0)];
           x.t += r.sayi(2);
           x.m += r.sayi(3);
         } else if (r.tam(4)) {
           sonuc.hizmet += alis ? r.sayi(2) : -r.sayi(2);
         }
       });
  for (const auto& [sid, x] : alimlar)
    if (x.m != 0) sonuc.birim[sid] = x.t / x.m;
  return sonuc;
}

// The unit cost of a row: the item's average purchase price, else the
// purchase price of its card; none for the lines without an item.
double _birim_maliyet(const Maliyetler& m, const Json& satir) {
  if (satir["stok_id"].is_null()) return 0;
  auto it = m.birim.find(satir["stok_id"].get<int64_t>());
  if (it != m.birim.end()) return it->second;
  return _sayi(satir["alis_fiyat"]);
}

// Net quantity and net sales of the period per item (and one group of the
// lines without an item), sales less sales returns.
struct Satis {
  double miktar = 0, satis = 0;
  bool miktar_var = false, satis_var = false;
};
struct Satislar {
  std::unordered_map<int64_t, Satis> stoklar;
  std::optional<Satis> hizmetler;
};

Satislar _satislar(Baglanti& con, const Json& p) {
  Satislar s;
  akis(con,
       "SELECT s.stok_id, b.yon, s.miktar, s.tutar FROM belge b CROSS JOIN belge_satir s ON s.belge_id=b.id WHERE " +
           F_KOSUL + " AND b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit",
       p, [&](const AkisSatiri& r) {
         Satis& x = r.bos(0) ? (s.hizmetler ? *s.hizmetler : s.hizmetler.emplace()) : s.stoklar[r.tam(0)];
         const double yon = r.metin(1) == "satis" ? 1.0 : -1.0;
         if (!r.bos(2)) x.miktar += yon * r.sayi(2), x.miktar_var = true;
         if (!r.bos(3)) x.satis += yon * r.sayi(3), x.satis_var = true;
       });
  return s;
}

// The rows of the items sold with their cards {stok_id, kod, ad,
// alis_fiyat, miktar, satis}, unrounded, by net sales, largest first; a
// group without amounts last.
std::vector<Json> _satis_satirlari(Baglanti& con, const Satislar& satislar) {
  Json idler = Json::array();
  for (const auto& [sid, _] : satislar.stoklar) idler.push_back(sid);
  std::unordered_map<int64_t, Json> kartlar;
  Sorgu q = con.calistir("SELECT id, kod, ad, alis_fiyat FROM stok WHERE id IN (SELECT value FROM json_each(?))",
                         Json::array({idler.dump()}));
  while (auto r = q.satir()) {
    const int64_t id = (*r)["id"].get<int64_t>();  // read before the row is moved away
    kartlar[id] = std::move(*r);
  }
  struct Ham {
    Json satir;
    double sira;  // unrounded net sales; a group without amounts last
  };
  std::vector<Ham> hamlar;
  auto ekle = [&](const Json& sid, const Json* kart, const Satis& x) {
    Json r = Json::object();
    r["stok_id"] = sid;
    r["kod"] = kart ? (*kart)["kod"] : Json(nullptr);
    r["ad"] = kart && !(*kart)["ad"].is_null() ? (*kart)["ad"] : Json("Hizmet / Diğer satırlar");
    r["alis_fiyat"] = kart ? (*kart)["alis_fiyat"] : Json(nullptr);
    r["miktar"] = x.miktar_var ? Json(x.miktar) : Json(nullptr);
    r["satis"] = x.satis_var ? Json(x.satis) : Json(nullptr);
    hamlar.push_back({std::move(r), x.satis_var ? x.satis : -HUGE_VAL});
  };
  for (const auto& [sid, x] : satislar.stoklar) {
    auto it = kartlar.find(sid);
    ekle(sid, it == kartlar.end() ? nullptr : &it->second, x);
  }
  if (satislar.hizmetler) ekle(nullptr, nullptr, *satislar.hizmetler);
  std::stable_sort(hamlar.begin(), hamlar.end(), [](const Ham& x, const Ham& y) { return x.sira > y.sira; });
  std::vector<Json> rows;
  for (Ham& h : hamlar) rows.push_back(std::move(h.satir));
  return rows;
}

// The general income and expense of the period.
std::pair<double, double> _gelir_gider(Baglanti& con, const Json& p) {
  Sorgu gq = con.calistir(
      "SELECT SUM(CASE WHEN tur='gelir' THEN tutar END) AS gelir, SUM(CASE WHEN tur='gider' THEN tutar END) AS gider "
      "FROM finans WHERE firma_id=:fid AND tur IN ('gelir','gider') AND tarih>=:bas AND tarih<=:bit",
      p);
  const Json gg = gq.satir().value_or(Json::object());
  return {para(gg.value("gelir", Json(nullptr))), para(gg.value("gider", Json(nullptr)))};
}

}  // namespace

Json rapor_karzarar(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};
  const Maliyetler m = _maliyetler(c.con, p);
  std::vector<Json> hamlar = _satis_satirlari(c.con, _satislar(c.con, p));

  Json rows = Json::array();
  double satis_top = 0, maliyet_top = 0;
  for (Json& h : hamlar) {
    Json x = std::move(h);
    const double u = _birim_maliyet(m, x);
    const double maliyet = x["stok_id"].is_null() ? 0.0 : para(u * _sayi(x["miktar"]));
    const double satis = para(x["satis"]);
    const double kar = para(satis - maliyet);
    // Sums of quantities carry no float noise in the answer.
    if (x["miktar"].is_number()) x["miktar"] = miktar_yuvarla(x["miktar"].get<double>());
    x["satis"] = satis;
    x["birim_maliyet"] = para(u);
    x["maliyet"] = maliyet;
    x["kar"] = kar;
    x["kar_oran"] = satis != 0 ? _bir_basamak(kar / satis * 100) : 0.0;
    satis_top += satis;
    maliyet_top += maliyet;
    rows.push_back(std::move(x));
  }

  const double hizmet = para(m.hizmet);
  const auto [gelir, gider] = _gelir_gider(c.con, p);
  const double satis = para(satis_top), maliyet = para(maliyet_top);
  const double brut = para(satis - maliyet);
  Json s = Json::object();
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["satirlar"] = std::move(rows);
  s["satis"] = satis;
  s["maliyet"] = maliyet;
  s["brut_kar"] = brut;
  s["hizmet_alim"] = hizmet;
  s["gelir"] = gelir;
  s["gider"] = gider;
  s["net_kar"] = para(brut + gelir - gider - hizmet);
  return s;
}
