// Profit and loss over a period: per stock item the net sales without VAT,
// their cost at the item's weighted average purchase price up to the end of
// the period, the profit and the margin; one row for the lines without a
// stock item; then the service purchases, general income and expense.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reports/kimlik_dizini.h"
#include "reports/raporlar.h"
#include "storage/hareket_toplam.h"
#include "storage/akis.h"
#include "storage/paralel.h"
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
  SqlToplami miktar, satis;  // as SQL's SUM adds them
};
struct Satislar {
  std::unordered_map<int64_t, Satis> stoklar;
  std::optional<Satis> hizmetler;
};

// One line of the pass, as read: its item, amounts and what its document
// is (direction, dated within the period).
struct Kayit {
  int64_t stok_id;
  double miktar, tutar;
  uint8_t yon;
  bool donemde, stoksuz, miktar_var, tutar_var;
};
enum : uint8_t { ALIS, ALIS_IADE, SATIS, SATIS_IADE };

// Both sides from one pass over the invoices of the four directions and
// the lines of all documents in document order. The pass is cut by
// document id into parts read side by side; each part keeps its lines as
// read, and the lines are then added up here in document order, exactly as
// one pass adds them. Each sum adds one direction's lines before the
// other's (purchases before purchase returns, sales before sales returns),
// in the order of the documents: the returns' lines wait until the lines
// are through.
std::pair<Maliyetler, Satislar> _maliyet_ve_satislar(Baglanti& con, const Json& p) {
  struct Parca {
    std::vector<Kayit> satirlar;
    uint8_t yon = ALIS;    // the current document's direction
    bool donemde = false;  // and whether it is dated within the period
  };
  std::vector<Parca> parcalar(PARALEL_PARCA);
  parcali_belge_satir_akisi(
      con, "b.id, b.yon, b.tarih>=:bas",
      F_KOSUL + " AND (b.yon IN ('alis','alis_iade') AND b.tarih<=:bit"
                " OR b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit)",
      "", p, "s.stok_id, s.miktar, s.tutar",
      [&](int i, const AkisSatiri&, const AkisSatiri& r) {
        Parca& x = parcalar[size_t(i)];
        const bool stoksuz = r.bos(1);
        x.satirlar.push_back(
            {stoksuz ? 0 : r.tam(1), r.sayi(2), r.sayi(3), x.yon, x.donemde, stoksuz, !r.bos(2), !r.bos(3)});
      },
      [&](int i, const AkisSatiri& b) {
        Parca& x = parcalar[size_t(i)];
        const std::string_view y = b.metin(1);
        x.yon = y == "alis" ? ALIS : y == "alis_iade" ? ALIS_IADE : y == "satis" ? SATIS : SATIS_IADE;
        x.donemde = b.tam(2) != 0;
      });

  struct Alim {
    SqlToplami t, m;
  };
  std::unordered_map<int64_t, Alim> alimlar;
  Maliyetler m;
  Satislar s;
  KimlikDizini<Alim> alim(alimlar);
  KimlikDizini<Satis> stok_satisi(s.stoklar);
  std::vector<double> hizmet_iadeleri;
  std::vector<const Kayit*> iadeler;
  for (const Parca& x : parcalar)
    for (const Kayit& r : x.satirlar) switch (r.yon) {
        case ALIS:
          if (!r.stoksuz) {
            Alim& a = alim[r.stok_id];
            if (r.tutar_var) a.t.ekle(r.tutar);
            if (r.miktar_var) a.m.ekle(r.miktar);
          } else if (r.donemde) {
            m.hizmet += r.tutar;
          }
          break;
        case ALIS_IADE:
          if (r.stoksuz && r.donemde) hizmet_iadeleri.push_back(r.tutar);
          break;
        case SATIS: {
          Satis& t = r.stoksuz ? (s.hizmetler ? *s.hizmetler : s.hizmetler.emplace()) : stok_satisi[r.stok_id];
          if (r.miktar_var) t.miktar.ekle(r.miktar);
          if (r.tutar_var) t.satis.ekle(r.tutar);
          break;
        }
        default:
          iadeler.push_back(&r);
          break;
      }
  for (const double t : hizmet_iadeleri) m.hizmet += -t;
  for (const Kayit* i : iadeler) {
    Satis& x = i->stoksuz ? (s.hizmetler ? *s.hizmetler : s.hizmetler.emplace()) : stok_satisi[i->stok_id];
    if (i->miktar_var) x.miktar.ekle(-i->miktar);
    if (i->tutar_var) x.satis.ekle(-i->tutar);
  }
  for (const auto& [sid, x] : alimlar)
    if (x.m.adet > 0 && x.m.deger() != 0) m.birim[sid] = x.t.deger() / x.m.deger();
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
    hamlar.push_back({{std::move(sid), kart, &x}, x.satis.adet > 0 ? x.satis.deger() : -HUGE_VAL});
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
  const auto [m, satislar] = _maliyet_ve_satislar(c.con, p);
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
    const double miktar = x.miktar.deger();
    const double maliyet = stoklu ? para(u * miktar) : 0.0;
    const double satis = x.satis.adet > 0 ? para(x.satis.deger()) : 0.0;
    const double kar = para(satis - maliyet);
    Json r = Json::object();
    r.get_ref<Json::object_t&>().reserve(10);
    r["stok_id"] = h.stok_id;
    r["kod"] = h.kart ? (*h.kart)["kod"] : Json(nullptr);
    r["ad"] = h.kart && !(*h.kart)["ad"].is_null() ? (*h.kart)["ad"] : Json("Hizmet / Diğer satırlar");
    r["alis_fiyat"] = h.kart ? (*h.kart)["alis_fiyat"] : Json(nullptr);
    // The net quantity as the sum gives it, unrounded.
    r["miktar"] = x.miktar.json();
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
