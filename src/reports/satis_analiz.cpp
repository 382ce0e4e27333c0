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
#include "storage/hareket_toplam.h"
#include "storage/akis.h"
#include "storage/paralel.h"
#include "storage/yardimci.h"

namespace {

struct Toplam {
  int64_t id = 0;
  int64_t adet = 0;
  SqlToplami miktar, tutar;  // as SQL's SUM adds them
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
  auto sira = [](const Toplam& t) { return t.tutar.adet > 0 ? t.tutar.deger() : -HUGE_VAL; };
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

  // One pass over the documents and their lines, cut by document id into
  // parts read side by side; each part keeps its documents and lines as
  // read, and they are then added up here in document order, exactly as
  // one pass adds them. The sums are shown to the cent and the quantities
  // to three places, so that no float noise of the sums reaches the
  // answer. Each sum adds the sales before the returns, each in the order
  // of the documents: the returns wait until the rest is through.
  struct Kayit {
    int64_t id;  // the document's account, or the line's item
    double miktar, tutar;
    bool belge, iade, miktar_var, tutar_var;
  };
  struct Parca {
    std::vector<Kayit> kayitlar;
    bool iade = false;  // the current document is a return
  };
  std::vector<Parca> parcalar(PARALEL_PARCA);
  parcali_belge_satir_akisi(
      c.con, "b.id, b.yon, b.cari_id, b.genel_toplam", kosul, "b.firma_id=:fid AND b.tarih>=:bas AND b.tarih<=:bit",
      p, "s.stok_id, s.miktar, s.tutar",
      [&](int i, const AkisSatiri&, const AkisSatiri& r) {
        Parca& x = parcalar[size_t(i)];
        if (r.bos(1)) return;  // a line without an item
        x.kayitlar.push_back({r.tam(1), r.sayi(2), r.sayi(3), false, x.iade, !r.bos(2), !r.bos(3)});
      },
      [&](int i, const AkisSatiri& b) {
        Parca& x = parcalar[size_t(i)];
        x.iade = b.metin(1) != "satis";
        if (b.bos(2)) return;  // a document without an account
        x.kayitlar.push_back({b.tam(2), 0, b.sayi(3), true, x.iade, false, !b.bos(3)});
      });

  std::unordered_map<int64_t, Toplam> cariler, urunler;
  KimlikDizini<Toplam> cari(cariler), urun(urunler);
  auto ekle = [](Toplam& t, const Kayit& k, double yon) {
    if (k.miktar_var) t.miktar.ekle(yon * k.miktar);
    if (k.tutar_var) t.tutar.ekle(yon * k.tutar);
  };
  std::vector<const Kayit*> iadeler;
  for (const Parca& x : parcalar)
    for (const Kayit& k : x.kayitlar) {
      if (k.iade) {
        iadeler.push_back(&k);
        continue;
      }
      Toplam& t = k.belge ? cari[k.id] : urun[k.id];
      if (k.belge) ++t.adet;
      ekle(t, k, 1);
    }
  // The returns of the accounts first, then those of the items, each in
  // the order of the documents.
  for (const bool belge : {true, false})
    for (const Kayit* k : iadeler) {
      if (k->belge != belge) continue;
      Toplam& t = belge ? cari[k->id] : urun[k->id];
      if (belge) ++t.adet;
      ekle(t, *k, -1);
    }
  Json cr = _ilk(c.con, cariler, "SELECT id, kod, unvan FROM cari WHERE id IN (SELECT value FROM json_each(?))", 100,
                 [](Json& r, const Toplam& t) {
                   r["adet"] = t.adet;
                   r["toplam"] = t.tutar.json();
                 });
  Json ur = _ilk(c.con, urunler, "SELECT id, kod, ad FROM stok WHERE id IN (SELECT value FROM json_each(?))", 100,
                 [](Json& r, const Toplam& t) {
                   r["miktar"] = t.miktar.json();
                   r["tutar"] = t.tutar.json();
                 });

  Json s = Json::object();
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["cariler"] = std::move(cr);
  s["urunler"] = std::move(ur);
  return s;
}
