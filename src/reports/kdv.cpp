// The VAT report: tax base and VAT of the period's real invoices per
// direction and rate, the VAT withheld per direction, and the difference.
#include <map>
#include <tuple>
#include <vector>

#include "reports/raporlar.h"
#include "storage/akis.h"
#include "storage/paralel.h"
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
  // the lines of one invoice arrive together and it is counted once per
  // group. The documents are read in parts side by side, each summed on
  // its own, the parts then added in order.
  struct Parca {
    std::map<Anahtar, Grup> gruplar;
    // The VAT withheld per direction, summed over the same documents.
    std::map<std::string, double> tev;
    // Lines of one document share its direction and mostly a rate: the
    // group of the last line serves the next when both agree.
    Grup* son = nullptr;
    std::string son_yon;
    bool son_oransiz = false;
    double son_oran = 0;
    // The current document's id and direction, read once per document.
    int64_t belge_id = -1;
    std::string belge_yon;
  };
  std::vector<Parca> parcalar(PARALEL_PARCA);
  parcali_belge_satir_akisi(
      c.con, "b.id, b.yon, b.tevkifat_tutar", kosul, "b.firma_id=:fid AND b.tarih>=:bas AND b.tarih<=:bit", p,
      "s.kdv_oran, s.tutar, s.kdv_tutar",
      [&](int i, const AkisSatiri&, const AkisSatiri& r) {
        Parca& x = parcalar[size_t(i)];
        const std::string& yon = x.belge_yon;
        const bool oransiz = r.bos(1);
        const double oran = oransiz ? 0.0 : r.sayi(1);
        if (!x.son || yon != x.son_yon || oransiz != x.son_oransiz || (!oransiz && oran != x.son_oran)) {
          x.son_yon = yon;
          x.son_oransiz = oransiz;
          x.son_oran = oran;
          x.son = &x.gruplar[{x.son_yon, oransiz, oran}];
        }
        Grup& g = *x.son;
        if (g.son_belge == -1) g.oran = r.deger(1);
        if (!r.bos(2)) g.matrah += r.sayi(2), g.matrah_var = true;
        if (!r.bos(3)) g.kdv += r.sayi(3), g.kdv_var = true;
        if (g.son_belge != x.belge_id) ++g.adet, g.son_belge = x.belge_id;
      },
      [&](int i, const AkisSatiri& b) {
        Parca& x = parcalar[size_t(i)];
        x.belge_id = b.tam(0);
        x.belge_yon = std::string(b.metin(1));
        x.tev[x.belge_yon] += b.sayi(2);
      });
  std::map<Anahtar, Grup> gruplar;
  std::map<std::string, double> tev;
  for (const Parca& x : parcalar) {
    for (const auto& [k, g] : x.gruplar) {
      auto [it, yeni] = gruplar.try_emplace(k);
      Grup& t = it->second;
      if (yeni) t.oran = g.oran;  // the rate of the group's first line
      if (g.matrah_var) t.matrah += g.matrah, t.matrah_var = true;
      if (g.kdv_var) t.kdv += g.kdv, t.kdv_var = true;
      t.adet += g.adet;
    }
    for (const auto& [yon, t] : x.tev) tev[yon] += t;
  }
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
