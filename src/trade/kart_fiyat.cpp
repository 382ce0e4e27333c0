// Bulk price change of the active stock cards.
#include <cmath>
#include <string>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

// Raises or lowers one price column of the company's active stock cards (all,
// or one group's) by a percentage in one statement, rounded by the database
// to `hane` places. Administrators only. A rate beyond ORAN_SINIRI, or a
// change that would carry a price past PARA_SINIRI, is refused before
// anything is written.
namespace {
// A change of more than ten thousand times is no price list's.
constexpr double ORAN_SINIRI = 1e6;
}  // namespace

Yanit r_toplu_fiyat(Baglam& c) {
  if (!yonetici_mi(c))
    throw Hata("Bu işlem için yönetici yetkisi gerekir", 403);
  const Json& g = c.govde;
  const Json alan_v = g.contains("alan") ? g["alan"] : Json(nullptr);
  const char* alan = nullptr;
  for (const char* a : {"satis_fiyat", "satis_fiyat2", "alis_fiyat"})
    if (alan_v.is_string() && alan_v.get<std::string>() == a) alan = a;
  if (!alan) throw Hata("Fiyat alanı geçersiz");

  const double oran = sinirli_sayi(g.contains("oran") ? g["oran"] : Json(nullptr), "Oran", ORAN_SINIRI);
  if (oran == 0 || oran <= -100) throw Hata("Oran geçersiz");
  const double hane_x = std::trunc(sayi(g.contains("hane") ? g["hane"] : Json(nullptr), 2.0));
  const int hane = hane_x < 0 ? 0 : hane_x > 4 ? 4 : static_cast<int>(hane_x);

  const int64_t fid = c.fid();
  std::string filtre = "firma_id=?";
  Json p = Json::array({fid});
  if (auto grup = tamsayi(g.contains("grup_id") ? g["grup_id"] : Json(nullptr))) {
    filtre += " AND grup_id=?";
    p.push_back(*grup);
  }

  // The largest price the statement touches, times the factor, must stay
  // within the bound of a price; the database computes each new price the
  // same way.
  const double carpan = 1 + oran / 100.0;
  Json en = tek(c.con, std::string("SELECT MAX(ABS(") + alan + ")) FROM stok WHERE " + filtre + " AND aktif=1", p);
  if (en.is_number()) sinirla(en.get<double>() * carpan, "Yeni fiyat", PARA_SINIRI);

  Json pg = Json::array({oran});
  for (const auto& x : p) pg.push_back(x);
  auto cur = c.con.calistir(std::string("UPDATE stok SET ") + alan + "=ROUND(" + alan + "*(1+?/100.0), " +
                                std::to_string(hane) + ") WHERE " + filtre + " AND aktif=1",
                            pg);
  return Json{{"guncellenen", cur.degisen()}};
}
