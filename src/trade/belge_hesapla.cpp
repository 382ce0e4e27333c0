// Document totals: line amounts and the six header totals.
#include "storage/yardimci.h"
#include "trade/belgeler.h"

// Every operation is one double operation in the order written; the only
// rounding is `para`, once per line amount and once per total. The line's
// VAT comes from its unrounded net, the document's VAT from the rounded
// line VATs, and the withholding from the rounded VAT total.
Json belge_hesapla(Json& sat, bool kdv_dahil, int64_t tev_pay, int64_t tev_payda) {
  double brut_top = 0, iskonto_top = 0, tutar_top = 0, kdv_top = 0;
  for (Json& s : sat) {
    const double miktar = s.at("miktar").get<double>();
    const double fiyat = s.at("fiyat").get<double>();
    const double iskonto_oran = s.at("iskonto_oran").get<double>();
    const double kdv_oran = s.at("kdv_oran").get<double>();

    const double brut = miktar * fiyat;
    const double iskonto = brut * iskonto_oran / 100;
    const double net = brut - iskonto;
    double net_h = net, brut_h = brut, iskonto_h = iskonto;  // without VAT
    if (kdv_dahil) {
      const double bolen = 1 + (kdv_oran / 100);
      net_h = net / bolen;
      brut_h = brut / bolen;
      iskonto_h = brut_h - net_h;
    }
    const double tutar = para(net_h);
    const double kdv_tutar = para(net_h * kdv_oran / 100);
    s["tutar"] = tutar;
    s["kdv_tutar"] = kdv_tutar;
    brut_top += brut_h;
    iskonto_top += iskonto_h;
    tutar_top += tutar;
    kdv_top += kdv_tutar;
  }
  const double kdv_toplam = para(kdv_top);
  const double genel_toplam = para(para(tutar_top) + kdv_toplam);
  const double tevkifat_tutar =
      tev_pay > 0 ? para(kdv_toplam * static_cast<double>(tev_pay) / static_cast<double>(tev_payda)) : 0.0;
  Json t = Json::object();
  t["ara_toplam"] = para(brut_top);
  t["iskonto_toplam"] = para(iskonto_top);
  t["kdv_toplam"] = kdv_toplam;
  t["genel_toplam"] = genel_toplam;
  t["tevkifat_tutar"] = tevkifat_tutar;
  t["odenecek"] = para(genel_toplam - tevkifat_tutar);
  return t;
}
