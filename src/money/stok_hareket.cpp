// Manual stock movements and stock counts, and the current quantity of a
// stock item.
#include <charconv>
#include <cmath>

#include "istek/json_yaz.h"
#include "money/finans.h"
#include "money/finans_ic.h"
#include "storage/sema.h"

using namespace para_ic;

namespace {

const char* const ELLE_TURLER[] = {"giris", "cikis", "fire", "devir"};

bool _elle_tur(const std::string& t) {
  for (const char* x : ELLE_TURLER)
    if (t == x) return true;
  return false;
}

}  // namespace

// One aggregate over the item's rows of the stock movement view.
double stok_miktar(Baglanti& con, int64_t fid, int64_t sid) {
  Sorgu cur = con.calistir(
      "SELECT COALESCE(SUM(giris),0) AS giris, COALESCE(SUM(cikis),0) AS cikis FROM v_stok_hareket "
      "WHERE firma_id=? AND stok_id=?",
      Json::array({fid, sid}));
  const Json s = cur.satir().value();
  return miktar_yuvarla(s["giris"].get<double>() - s["cikis"].get<double>());
}

// GET /api/stokhareket: the company's manual movements, newest first, at
// most 5000; `stok_id` narrows to one item (a value that is no number
// matches nothing).
Yanit r_stokhar_liste(Baglam& c) {
  std::string where = "h.firma_id=?";
  Json p = Json::array({c.fid()});
  if (auto v = sorgu_dolu(c, "stok_id")) {
    where += " AND h.stok_id=?";
    p.push_back(*v);
  }
  // The label from the same CASE the stock view uses; the rows are
  // written straight from the statement.
  Sorgu cur = c.con.calistir("SELECT h.*, s.kod AS stok_kod, s.ad AS stok_ad, " + _stokhar_case("h") +
                                 " AS etiket FROM stok_hareket h LEFT JOIN stok s ON s.id=h.stok_id WHERE " + where +
                                 " ORDER BY h.tarih DESC, h.id DESC LIMIT 5000",
                             p);
  return Yanit::yazilmis(satirlar_json(cur));
}

// POST /api/stokhareket: an entry, issue, wastage or carried-over quantity,
// or with tur "sayim" a count, stored as the difference to the current
// quantity ("sayim_fazla" or "sayim_eksik"). Answers {id}.
Yanit r_stokhar_ekle(Baglam& c) {
  const int64_t fid = c.fid();
  const Json& g = c.govde;
  const auto sid = tamsayi(govde_uyesi(g, "stok_id"));
  if (!sid || tek(c.con, "SELECT 1 FROM stok WHERE id=? AND firma_id=?", Json::array({*sid, fid})) == 0)
    throw Hata("Stok bulunamadı");
  const Json& tur_v = govde_uyesi(g, "tur");
  std::string tur = tur_v.is_string() ? tur_v.get<std::string>() : "";
  double miktar = sinirli_sayi(govde_uyesi(g, "miktar"), "Miktar", MIKTAR_SINIRI);
  if (tur == "sayim") {
    if (miktar < 0) throw Hata("Sayım miktarı negatif olamaz");
    const double fark = miktar_yuvarla(miktar - stok_miktar(c.con, fid, *sid));
    if (fark == 0) throw Hata("Sayılan miktar mevcut stokla aynı; düzeltme gerekmiyor");
    tur = fark > 0 ? "sayim_fazla" : "sayim_eksik";
    // The difference is a stored quantity like any other: within the
    // bound, even when earlier movements brought the stock past it.
    miktar = sinirla(std::fabs(fark), "Sayım farkı", MIKTAR_SINIRI);
  } else if (!_elle_tur(tur)) {
    throw Hata("Geçersiz hareket türü");
  } else if (miktar <= 0) {
    throw Hata("Miktar sıfırdan büyük olmalı");
  }
  const std::string tarih = tarih_al(govde_uyesi(g, "tarih")).value_or(bugun());
  const double fiyat = sinirli_sayi(govde_uyesi(g, "fiyat"), "Fiyat", PARA_SINIRI);
  const std::string belge_no = govde_metni(g, "belge_no");
  const std::string aciklama = govde_metni(g, "aciklama");
  Json j = Json::object();
  j["id"] = c.con
                .calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar, fiyat, belge_no, aciklama) "
                          "VALUES(?,?,?,?,?,?,?,?)",
                          Json::array({fid, tarih, *sid, tur, miktar, fiyat, bos_ise_null(belge_no),
                                       bos_ise_null(aciklama)}))
                .son_id();
  return j;
}

// DELETE /api/stokhareket/(\d+): administrators only; deletes the row when
// it is the company's, and answers {tamam} either way.
Yanit r_stokhar_sil(Baglam& c) {
  if (!yonetici_mi(c)) throw Hata("Silme işlemi için yönetici yetkisi gerekir", 403);
  if (const auto id = yol_id(c))
    c.con.calistir("DELETE FROM stok_hareket WHERE id=? AND firma_id=?", Json::array({*id, c.fid()}));
  return tamam();
}
