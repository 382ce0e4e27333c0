// Sales analysis over a period: the hundred best customers by net sales
// including VAT, and the hundred best stock items by net sales without VAT,
// returns netted in both.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "reports/kimlik_dizini.h"
#include "reports/raporlar.h"
#include "storage/akis.h"
#include "storage/yardimci.h"

namespace {

struct Toplam {
  int64_t id = 0;
  int64_t adet = 0;
  double miktar = 0, tutar = 0;
  bool miktar_var = false, tutar_var = false;
};

// The groups of highest `tutar` first, at most `n` of those whose card
// exists, each joined to its card's `sutunlar` (a card-table statement over
// ids given as a JSON array).
Json _ilk(Baglanti& con, std::unordered_map<int64_t, Toplam>& m, const std::string& kart_sql, size_t n,
          const std::function<void(Json&, const Toplam&)>& tamamla) {
  std::vector<Toplam> v;
  Json idler = Json::array();
  for (auto& [id, t] : m) {
    t.id = id;
    v.push_back(t);
    idler.push_back(id);
  }
  std::unordered_map<int64_t, Json> kartlar;
  Sorgu q = con.calistir(kart_sql, Json::array({idler.dump()}));
  while (auto r = q.satir()) {
      const int64_t id = (*r)["id"].get<int64_t>();  // read before the row is moved away
      kartlar[id] = std::move(*r);
    }
  auto sira = [](const Toplam& t) { return t.tutar_var ? t.tutar : -HUGE_VAL; };
  std::sort(v.begin(), v.end(), [&](const Toplam& a, const Toplam& b) { return sira(a) > sira(b); });
  Json rows = Json::array();
  for (const Toplam& t : v) {
    if (rows.size() == n) break;
    auto it = kartlar.find(t.id);
    if (it == kartlar.end()) continue;
    Json r = it->second;
    tamamla(r, t);
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

Json rapor_satis_analiz(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};
  const std::string kosul = F_KOSUL + " AND b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit";

  // One pass over the documents and their lines. The sums are shown to the
  // cent and the quantities to three places, so that no float noise of the
  // sums reaches the answer. Each sum adds the sales before the returns,
  // each in the order of the documents: the returns wait in memory until
  // the pass ends.
  std::unordered_map<int64_t, Toplam> cariler, urunler;
  struct Iade {
    int64_t id;
    bool miktar_var, tutar_var;
    double miktar, tutar;
  };
  std::vector<Iade> cari_iadeleri, urun_iadeleri;
  KimlikDizini<Toplam> cari(cariler), urun(urunler);
  bool iade = false;  // the current document is a return
  // Over most of the documents a pass over their table costs less than
  // sorting the chosen ones by id.
  const std::string belgeler = satislar_yogun(c.con, p) ? "belge b NOT INDEXED" : "belge b";
  belge_satir_akisi(
      c.con, "SELECT b.id, b.yon, b.cari_id, b.genel_toplam FROM " + belgeler + " WHERE " + kosul, p,
      "s.stok_id, s.miktar, s.tutar",
      [&](const AkisSatiri&, const AkisSatiri& r) {
        if (r.bos(1)) return;
        if (iade) {
          urun_iadeleri.push_back({r.tam(1), !r.bos(2), !r.bos(3), r.sayi(2), r.sayi(3)});
          return;
        }
        Toplam& t = urun[r.tam(1)];
        if (!r.bos(2)) t.miktar += r.sayi(2), t.miktar_var = true;
        if (!r.bos(3)) t.tutar += r.sayi(3), t.tutar_var = true;
      },
      [&](const AkisSatiri& b) {
        iade = b.metin(1) != "satis";
        if (b.bos(2)) return;
        if (iade) {
          cari_iadeleri.push_back({b.tam(2), false, !b.bos(3), 0, b.sayi(3)});
          return;
        }
        Toplam& t = cari[b.tam(2)];
        ++t.adet;
        if (!b.bos(3)) t.tutar += b.sayi(3), t.tutar_var = true;
      });
  for (const Iade& i : cari_iadeleri) {
    Toplam& t = cari[i.id];
    ++t.adet;
    if (i.tutar_var) t.tutar += -i.tutar, t.tutar_var = true;
  }
  for (const Iade& i : urun_iadeleri) {
    Toplam& t = urun[i.id];
    if (i.miktar_var) t.miktar += -i.miktar, t.miktar_var = true;
    if (i.tutar_var) t.tutar += -i.tutar, t.tutar_var = true;
  }
  Json cr = _ilk(c.con, cariler, "SELECT id, kod, unvan FROM cari WHERE id IN (SELECT value FROM json_each(?))", 100,
                 [](Json& r, const Toplam& t) {
                   r["adet"] = t.adet;
                   r["toplam"] = t.tutar_var ? Json(para(t.tutar)) : Json(nullptr);
                 });
  Json ur = _ilk(c.con, urunler, "SELECT id, kod, ad FROM stok WHERE id IN (SELECT value FROM json_each(?))", 100,
                 [](Json& r, const Toplam& t) {
                   r["miktar"] = t.miktar_var ? Json(miktar_yuvarla(t.miktar)) : Json(nullptr);
                   r["tutar"] = t.tutar_var ? Json(para(t.tutar)) : Json(nullptr);
                 });

  Json s = Json::object();
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["cariler"] = std::move(cr);
  s["urunler"] = std::move(ur);
  return s;
}
