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

#include "reports/kimlik_dizini.h"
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
// of the period; and the net purchases of the period's lines without an
// item (purchases less purchase returns).
struct Maliyetler {
  std::unordered_map<int64_t, double> birim;
  double hizmet = 0;
};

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

// The purchase side alone, each chosen document's lines looked up by its
// id (in the order of the index on direction and date).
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

// The sales side alone, looked up the same way.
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

// A sales return's line, kept until the sales are summed.
struct IadeSatiri {
  int64_t stok_id;
  bool stoksuz, miktar_var, tutar_var;
  double miktar, tutar;
};

// Both sides from one pass over the invoices of the four directions and
// the lines of all documents in document order, which serves when the
// period's sales are a good part of all documents (and then so does a pass
// over the table of documents rather than a sort of most of them). Each
// sum adds one direction's lines before the other's (purchases before
// purchase returns, sales before sales returns), in the order of the
// documents: the returns' lines wait in memory until the pass ends.
std::pair<Maliyetler, Satislar> _maliyet_ve_satislar(Baglanti& con, const Json& p) {
  struct Alim {
    double t = 0, m = 0;
  };
  std::unordered_map<int64_t, Alim> alimlar;
  Maliyetler m;
  Satislar s;
  KimlikDizini<Alim> alim(alimlar);
  KimlikDizini<Satis> stok_satisi(s.stoklar);
  std::vector<double> hizmet_iadeleri;
  std::vector<IadeSatiri> iadeler;
  enum class Yon { alis, alis_iade, satis, satis_iade };
  // The current document's direction and whether it is dated within the period.
  Yon yon = Yon::alis;
  bool donemde = false;
  belge_satir_akisi(
      con,
      "SELECT b.id, b.yon, b.tarih>=:bas FROM belge b NOT INDEXED WHERE " + F_KOSUL +
          " AND (b.yon IN ('alis','alis_iade') AND b.tarih<=:bit"
          " OR b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit)",
      p, "s.stok_id, s.miktar, s.tutar",
      [&](const AkisSatiri&, const AkisSatiri& r) {
        const bool stoksuz = r.bos(1);
        switch (yon) {
          case Yon::alis:
            if (!stoksuz) {
              Alim& x = alim[r.tam(1)];
              x.t += r.sayi(3);
              x.m += r.sayi(2);
            } else if (donemde) {
              m.hizmet += r.sayi(3);
            }
            break;
          case Yon::alis_iade:
            if (stoksuz && donemde) hizmet_iadeleri.push_back(r.sayi(3));
            break;
          case Yon::satis: {
            Satis& x = stoksuz ? (s.hizmetler ? *s.hizmetler : s.hizmetler.emplace()) : stok_satisi[r.tam(1)];
            if (!r.bos(2)) x.miktar += r.sayi(2), x.miktar_var = true;
            if (!r.bos(3)) x.satis += r.sayi(3), x.satis_var = true;
            break;
          }
          case Yon::satis_iade:
            iadeler.push_back({stoksuz ? 0 : r.tam(1), stoksuz, !r.bos(2), !r.bos(3), r.sayi(2), r.sayi(3)});
            break;
        }
      },
      [&](const AkisSatiri& b) {
        const std::string_view y = b.metin(1);
        yon = y == "alis" ? Yon::alis : y == "alis_iade" ? Yon::alis_iade : y == "satis" ? Yon::satis : Yon::satis_iade;
        donemde = b.tam(2) != 0;
      });
  for (const double t : hizmet_iadeleri) m.hizmet += -t;
  for (const IadeSatiri& i : iadeler) {
    Satis& x = i.stoksuz ? (s.hizmetler ? *s.hizmetler : s.hizmetler.emplace()) : stok_satisi[i.stok_id];
    if (i.miktar_var) x.miktar += -i.miktar, x.miktar_var = true;
    if (i.tutar_var) x.satis += -i.tutar, x.satis_var = true;
  }
  for (const auto& [sid, x] : alimlar)
    if (x.m != 0) m.birim[sid] = x.t / x.m;
  return {std::move(m), std::move(s)};
}

// A row of the items sold: the item (null for the lines without an item),
// its card (none for those, or when the card is gone) and its sums.
struct SatisSatiri {
  Json stok_id;
  const Json* kart;
  const Satis* satis;
};

// The items' cards {id, kod, ad, alis_fiyat} by id.
std::unordered_map<int64_t, Json> _kartlar(Baglanti& con, const Satislar& satislar) {
  Json idler = Json::array();
  for (const auto& [sid, _] : satislar.stoklar) idler.push_back(sid);
  std::unordered_map<int64_t, Json> kartlar;
  kartlar.reserve(satislar.stoklar.size());
  Sorgu q = con.calistir("SELECT id, kod, ad, alis_fiyat FROM stok WHERE id IN (SELECT value FROM json_each(?))",
                         Json::array({idler.dump()}));
  while (auto r = q.satir()) {
    const int64_t id = (*r)["id"].get<int64_t>();  // read before the row is moved away
    kartlar[id] = std::move(*r);
  }
  return kartlar;
}

// The rows of the items sold, by unrounded net sales, largest first; a
// group without amounts last.
std::vector<SatisSatiri> _satis_satirlari(const Satislar& satislar, const std::unordered_map<int64_t, Json>& kartlar) {
  struct Ham {
    SatisSatiri satir;
    double sira;  // unrounded net sales; a group without amounts last
  };
  std::vector<Ham> hamlar;
  hamlar.reserve(satislar.stoklar.size() + 1);
  auto ekle = [&](Json sid, const Json* kart, const Satis& x) {
    hamlar.push_back({{std::move(sid), kart, &x}, x.satis_var ? x.satis : -HUGE_VAL});
  };
  for (const auto& [sid, x] : satislar.stoklar) {
    auto it = kartlar.find(sid);
    ekle(sid, it == kartlar.end() ? nullptr : &it->second, x);
  }
  if (satislar.hizmetler) ekle(nullptr, nullptr, *satislar.hizmetler);
  std::stable_sort(hamlar.begin(), hamlar.end(), [](const Ham& x, const Ham& y) { return x.sira > y.sira; });
  std::vector<SatisSatiri> rows;
  rows.reserve(hamlar.size());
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
  const auto [m, satislar] =
      satislar_yogun(c.con, p) ? _maliyet_ve_satislar(c.con, p) : std::pair(_maliyetler(c.con, p), _satislar(c.con, p));
  const auto kartlar = _kartlar(c.con, satislar);

  Json rows = Json::array();
  rows.get_ref<Json::array_t&>().reserve(satislar.stoklar.size() + 1);
  double satis_top = 0, maliyet_top = 0;
  for (const SatisSatiri& h : _satis_satirlari(satislar, kartlar)) {
    const Satis& x = *h.satis;
    const bool stoklu = !h.stok_id.is_null();
    // The unit cost: the item's average purchase price, else the purchase
    // price of its card; none for the lines without an item.
    double u = 0;
    if (stoklu) {
      auto it = m.birim.find(h.stok_id.get<int64_t>());
      u = it != m.birim.end() ? it->second : h.kart ? _sayi((*h.kart)["alis_fiyat"]) : 0.0;
    }
    const double maliyet = stoklu ? para(u * (x.miktar_var ? x.miktar : 0.0)) : 0.0;
    const double satis = x.satis_var ? para(x.satis) : 0.0;
    const double kar = para(satis - maliyet);
    Json r = Json::object();
    r.get_ref<Json::object_t&>().reserve(10);
    r["stok_id"] = h.stok_id;
    r["kod"] = h.kart ? (*h.kart)["kod"] : Json(nullptr);
    r["ad"] = h.kart && !(*h.kart)["ad"].is_null() ? (*h.kart)["ad"] : Json("Hizmet / Diğer satırlar");
    r["alis_fiyat"] = h.kart ? (*h.kart)["alis_fiyat"] : Json(nullptr);
    // Sums of quantities carry no float noise in the answer.
    r["miktar"] = x.miktar_var ? Json(miktar_yuvarla(x.miktar)) : Json(nullptr);
    r["satis"] = satis;
    r["birim_maliyet"] = para(u);
    r["maliyet"] = maliyet;
    r["kar"] = kar;
    r["kar_oran"] = satis != 0 ? _bir_basamak(kar / satis * 100) : 0.0;
    satis_top += satis;
    maliyet_top += maliyet;
    rows.push_back(std::move(r));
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
