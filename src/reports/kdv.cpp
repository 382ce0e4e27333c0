// The VAT report: tax base and VAT of the period's real invoices per
// direction and rate, the VAT withheld per direction, and the difference.
#include <map>
#include <tuple>

#include "reports/akis.h"
#include "reports/raporlar.h"
#include "storage/yardimci.h"

namespace {

// A group of lines: one direction and one rate, in the order of
// "ORDER BY yon, kdv_oran" (a missing rate first).
struct Anahtar {
  std::string yon;
  bool oransiz;
  double oran;
  bool operator<(const Anahtar& o) const {
    return std::tie(yon, o.oransiz, oran) < std::tie(o.yon, oransiz, o.oran);
  }
};
struct Grup {
  Json oran;  // the rate as stored on the group's first line
  double matrah = 0, kdv = 0;
  bool matrah_var = false, kdv_var = false;
  int64_t adet = 0, son_belge = -1;
};

}  // namespace

Json rapor_kdv(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};
  const std::string kosul = F_KOSUL + " AND b.tarih>=:bas AND b.tarih<=:bit";

  // Lines grouped by direction and rate. Documents are the outer loop, so
  // the lines of one invoice arrive together and it is counted once per group.
  std::map<Anahtar, Grup> gruplar;
  akis(c.con,
       "SELECT b.yon, s.kdv_oran, s.tutar, s.kdv_tutar, b.id FROM belge b CROSS JOIN belge_satir s "
       "ON s.belge_id=b.id WHERE " + kosul,
       p, [&](const AkisSatiri& r) {
         Grup& g = gruplar[{std::string(r.metin(0)), r.bos(1), r.bos(1) ? 0.0 : r.sayi(1)}];
         if (g.son_belge == -1) g.oran = r.deger(1);
         if (!r.bos(2)) g.matrah += r.sayi(2), g.matrah_var = true;
         if (!r.bos(3)) g.kdv += r.sayi(3), g.kdv_var = true;
         if (g.son_belge != r.tam(4)) ++g.adet, g.son_belge = r.tam(4);
       });
  Json rows = Json::array();
  for (const auto& [k, g] : gruplar)
    rows.push_back({{"yon", k.yon},
                    {"kdv_oran", g.oran},
                    {"matrah", g.matrah_var ? Json(para(g.matrah)) : Json(nullptr)},
                    {"kdv", g.kdv_var ? Json(para(g.kdv)) : Json(nullptr)},
                    {"adet", g.adet}});
  auto top = [&](const char* yon, const char* alan) {
    double t = 0;
    for (const Json& r : rows)
      if (r["yon"] == yon && r[alan].is_number()) t += r[alan].get<double>();
    return t;
  };

  std::map<std::string, double> tev;
  akis(c.con, "SELECT b.yon, b.tevkifat_tutar FROM belge b WHERE " + kosul, p,
       [&](const AkisSatiri& r) { tev[std::string(r.metin(0))] += r.sayi(1); });
  Json tevkifat = Json::object();
  for (const auto& [yon, t] : tev) tevkifat[yon] = para(t);
  const double satis_tev = tev.count("satis") ? para(tev["satis"]) : 0.0;
  const double alis_tev = tev.count("alis") ? para(tev["alis"]) : 0.0;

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
