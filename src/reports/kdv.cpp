// The VAT report: tax base and VAT of the period's real invoices per
// direction and rate, the VAT withheld per direction, and the difference.
#include "reports/raporlar.h"
#include "storage/yardimci.h"

Json rapor_kdv(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};
  const std::string kosul = F_KOSUL + " AND b.tarih>=:bas AND b.tarih<=:bit";

  Sorgu q = c.con.calistir(
      "SELECT b.yon AS yon, s.kdv_oran AS kdv_oran, ROUND(SUM(s.tutar),2) AS matrah, "
      "ROUND(SUM(s.kdv_tutar),2) AS kdv, COUNT(DISTINCT b.id) AS adet "
      "FROM belge_satir s JOIN belge b ON b.id=s.belge_id WHERE " + kosul +
          " GROUP BY b.yon, s.kdv_oran ORDER BY b.yon, s.kdv_oran",
      p);
  Json rows = satirlar(q);
  auto top = [&](const char* yon, const char* alan) {
    double t = 0;
    for (const Json& r : rows)
      if (r["yon"] == yon && r[alan].is_number()) t += r[alan].get<double>();
    return t;
  };

  Sorgu tq = c.con.calistir(
      "SELECT b.yon AS yon, SUM(b.tevkifat_tutar) AS t FROM belge b WHERE " + kosul + " GROUP BY b.yon", p);
  Json tevkifat = Json::object();
  double satis_tev = 0, alis_tev = 0;
  while (auto r = tq.satir()) {
    const double t = para((*r)["t"]);
    const std::string yon = (*r)["yon"].get<std::string>();
    tevkifat[yon] = t;
    if (yon == "satis") satis_tev = t;
    if (yon == "alis") alis_tev = t;
  }

  const double hesaplanan = para(top("satis", "kdv") - top("satis_iade", "kdv"));
  const double indirilecek = para(top("alis", "kdv") - top("alis_iade", "kdv"));
  Json s = Json::object();
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["satirlar"] = std::move(rows);
  s["tevkifat"] = std::move(tevkifat);
  s["hesaplanan"] = hesaplanan;
  s["indirilecek"] = indirilecek;
  s["satis_tevkifat"] = satis_tev;
  s["alis_tevkifat"] = alis_tev;
  s["fark"] = para(hesaplanan - satis_tev - indirilecek + alis_tev);
  return s;
}
