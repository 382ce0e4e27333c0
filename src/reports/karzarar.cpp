// Profit and loss over a period: per stock item the net sales without VAT,
// their cost at the item's weighted average purchase price up to the end of
// the period, the profit and the margin; one row for the lines without a
// stock item; then the service purchases, general income and expense.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "reports/raporlar.h"
#include "storage/yardimci.h"

namespace {

double _sayi(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// To one decimal place, ties to the even digit on the exact binary value.
double _bir_basamak(double x) {
  char t[400];
  std::snprintf(t, sizeof t, "%.1f", x);
  return std::strtod(t, nullptr);
}

}  // namespace

Json rapor_karzarar(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};

  std::map<int64_t, double> birim;
  {
    Sorgu q = c.con.calistir(
        "SELECT s.stok_id AS stok_id, SUM(s.tutar) AS t, SUM(s.miktar) AS m FROM belge_satir s "
        "JOIN belge b ON b.id=s.belge_id WHERE " + F_KOSUL +
            " AND b.yon='alis' AND b.tarih<=:bit AND s.stok_id IS NOT NULL GROUP BY s.stok_id",
        p);
    while (auto r = q.satir()) {
      const double m = _sayi((*r)["m"]);
      if (m != 0) birim[(*r)["stok_id"].get<int64_t>()] = _sayi((*r)["t"]) / m;
    }
  }

  Sorgu q = c.con.calistir(
      "SELECT s.stok_id AS stok_id, st.kod AS kod, COALESCE(st.ad, 'Hizmet / Diğer satırlar') AS ad, "
      "st.alis_fiyat AS alis_fiyat, SUM(CASE b.yon WHEN 'satis' THEN s.miktar ELSE -s.miktar END) AS miktar, "
      "SUM(CASE b.yon WHEN 'satis' THEN s.tutar ELSE -s.tutar END) AS satis "
      "FROM belge_satir s JOIN belge b ON b.id=s.belge_id LEFT JOIN stok st ON st.id=s.stok_id WHERE " + F_KOSUL +
          " AND b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit "
          "GROUP BY s.stok_id ORDER BY satis DESC",
      p);
  Json rows = Json::array();
  double satis_top = 0, maliyet_top = 0;
  while (auto r = q.satir()) {
    Json x = std::move(*r);
    const bool stoklu = !x["stok_id"].is_null();
    double u = 0;
    if (stoklu) {
      auto it = birim.find(x["stok_id"].get<int64_t>());
      if (it != birim.end()) u = it->second;
      else if (_sayi(x["alis_fiyat"]) != 0) u = _sayi(x["alis_fiyat"]);
    }
    const double maliyet = stoklu ? para(u * _sayi(x["miktar"])) : 0.0;
    const double satis = para(x["satis"]);
    const double kar = para(satis - maliyet);
    // Sums of quantities carry no float noise in the answer.
    if (x["miktar"].is_number_float()) x["miktar"] = miktar_yuvarla(x["miktar"].get<double>());
    x["satis"] = satis;
    x["birim_maliyet"] = para(u);
    x["maliyet"] = maliyet;
    x["kar"] = kar;
    x["kar_oran"] = satis != 0 ? _bir_basamak(kar / satis * 100) : 0.0;
    satis_top += satis;
    maliyet_top += maliyet;
    rows.push_back(std::move(x));
  }

  const double hizmet = para(tek(c.con,
                                 "SELECT SUM(CASE b.yon WHEN 'alis' THEN s.tutar ELSE -s.tutar END) FROM belge_satir s "
                                 "JOIN belge b ON b.id=s.belge_id WHERE " + F_KOSUL +
                                     " AND b.yon IN ('alis','alis_iade') AND b.tarih>=:bas AND b.tarih<=:bit "
                                     "AND s.stok_id IS NULL",
                                 p));
  const double gelir = para(tek(
      c.con, "SELECT SUM(tutar) FROM finans WHERE firma_id=:fid AND tur='gelir' AND tarih>=:bas AND tarih<=:bit", p));
  const double gider = para(tek(
      c.con, "SELECT SUM(tutar) FROM finans WHERE firma_id=:fid AND tur='gider' AND tarih>=:bas AND tarih<=:bit", p));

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
