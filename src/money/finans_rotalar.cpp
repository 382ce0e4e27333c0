// Money transaction routes: the list, one transaction, a new one, and the
// deletion that also undoes what the row did to a cheque or note.
#include "istek/json_yaz.h"
#include "money/finans.h"
#include "money/finans_ic.h"
#include "storage/defter_kurallari.h"
#include "storage/sema.h"

using namespace para_ic;

const std::string FINANS_SQL =
    "SELECT f.*, c.unvan AS cari_unvan, c.kod AS cari_kod, "
    "CASE f.hesap_tur WHEN 'kasa' THEN (SELECT ad FROM kasa WHERE id=f.hesap_id) "
    "WHEN 'banka' THEN (SELECT ad FROM banka WHERE id=f.hesap_id) END AS hesap_ad, "
    "CASE f.hedef_tur WHEN 'kasa' THEN (SELECT ad FROM kasa WHERE id=f.hedef_id) "
    "WHEN 'banka' THEN (SELECT ad FROM banka WHERE id=f.hedef_id) END AS hedef_ad, "
    "k.no AS cek_no, k.tur AS cek_tur, k.vade AS cek_vade, k.banka AS cek_banka, "
    "b.no AS ilgili_belge_no "
    "FROM finans f LEFT JOIN cari c ON c.id=f.cari_id LEFT JOIN cek k ON k.id=f.cek_id "
    "LEFT JOIN belge b ON b.id=f.belge_id";

namespace {

constexpr int LISTE_SINIRI = 5000;

// FINANS_SQL with `etiket` as its last column, from the same CASE the views
// use, so that a long list needs no pass over its rows. Built on first use:
// the label table lives in another file.
const std::string& _secim() {
  static const std::string s = [] {
    std::string t = FINANS_SQL;
    t.insert(t.find(" FROM finans f"), ", " + _fin_case("f") + " AS etiket");
    return t;
  }();
  return s;
}

}  // namespace

namespace {

// The list's WHERE clause and its parameters from the query's filters.
std::string _liste_kosulu(Baglam& c, Json& p) {
  std::string where = "f.firma_id=:fid";
  p["fid"] = c.fid();
  if (auto v = sorgu_dolu(c, "tur")) {
    std::string yerler;
    size_t bas = 0, sira = 0;
    while (bas <= v->size()) {
      size_t virgul = v->find(',', bas);
      if (virgul == std::string::npos) virgul = v->size();
      if (virgul > bas) {
        const std::string ad = "t" + std::to_string(sira++);
        yerler += (yerler.empty() ? ":" : ",:") + ad;
        p[ad] = v->substr(bas, virgul - bas);
      }
      bas = virgul + 1;
    }
    where += " AND f.tur IN (" + yerler + ")";
  }
  if (auto v = sorgu_dolu(c, "cari_id")) {
    // The text "0" names no account: it is kept as 0, which matches nothing.
    p["cari"] = tamsayi(Json(*v)).value_or(0);
    where += " AND f.cari_id=:cari";
  }
  for (const char* ad : {"bas", "bit"}) {
    if (auto v = sorgu_dolu(c, ad)) {
      if (auto t = tarih_al(Json(*v))) {
        p[ad] = *t;
        where += std::string(" AND f.tarih") + (ad[1] == 'a' ? ">=:" : "<=:") + ad;
      }
    }
  }
  if (auto v = sorgu_dolu(c, "q")) {
    p["q"] = "%" + trlow(std::string_view(*v)) + "%";
    where += " AND (trlow(c.unvan) LIKE :q OR trlow(f.aciklama) LIKE :q OR trlow(f.belge_no) LIKE :q)";
  }
  return where;
}

// What flows into and out of the cash boxes and bank accounts: a row on a
// cash box or bank account whose kind brings money in or takes it out; a
// transfer, a cheque in the portfolio and a slip move none. Summed in kuruş,
// so that thousands of rows add up exactly.
const std::string OZET_SQL =
    std::string("SELECT COUNT(*) AS sayi, "
                "SUM(CASE WHEN f.hesap_tur IN ('kasa','banka') AND ") + HESAP_GIRIS_TURU +
    " THEN CAST(ROUND(f.tutar*100) AS INTEGER) ELSE 0 END) AS giren, "
    "SUM(CASE WHEN f.hesap_tur IN ('kasa','banka') AND " + HESAP_CIKIS_TURU +
    " AND f.tur!='virman' THEN CAST(ROUND(f.tutar*100) AS INTEGER) ELSE 0 END) AS cikan "
    "FROM finans f LEFT JOIN cari c ON c.id=f.cari_id WHERE ";

Json _ozet(Baglam& c, const std::string& where, const Json& p) {
  Sorgu cur = c.con.calistir(OZET_SQL + where, p);
  auto s = cur.satir();
  auto kurus = [&](const char* ad) {
    const Json& v = (*s)[ad];
    return v.is_number() ? para(v.get<double>() / 100.0) : 0.0;
  };
  Json j = Json::object();
  j["sayi"] = (*s)["sayi"];
  j["giren"] = kurus("giren");
  j["cikan"] = kurus("cikan");
  return j;
}

}  // namespace

// GET /api/finans: the company's money rows filtered by tur (a comma list),
// cari_id, bas, bit and q; newest date first, the higher id first within a
// date, at most 5000. A cari_id that is no whole number is refused
// "Geçersiz değer: " (400). With ozet=1 it answers instead, under the same
// filters and over every matching row, {"sayi", "giren", "cikan"}: the
// number of rows and the money into and out of cash boxes and bank accounts.
Yanit r_finans_liste(Baglam& c) {
  Json p = Json::object();
  const std::string where = _liste_kosulu(c, p);
  if (const std::string* o = sorgu_metni(c, "ozet"); o && *o == "1") return _ozet(c, where, p);
  Sorgu cur = c.con.calistir(_secim() + " WHERE " + where + " ORDER BY f.tarih DESC, f.id DESC LIMIT " +
                                 std::to_string(LISTE_SINIRI),
                             p);
  // Up to 5000 rows of 27 members: written straight from the statement.
  return Yanit::yazilmis(satirlar_json(cur));
}

// GET /api/finans/(\d+)
Yanit r_finans_bir(Baglam& c) {
  const auto id = yol_id(c);
  if (!id) throw Hata("Kayıt bulunamadı", 404);
  Sorgu cur = c.con.calistir(_secim() + " WHERE f.id=? AND f.firma_id=?", Json::array({*id, c.fid()}));
  auto satir = cur.satir();
  if (!satir) throw Hata("Kayıt bulunamadı", 404);
  return std::move(*satir);
}

// POST /api/finans
Yanit r_finans_ekle(Baglam& c) {
  Json j = Json::object();
  j["id"] = finans_ekle(c.con, c.fid(), c.kul, c.govde);
  return j;
}

// DELETE /api/finans/(\d+): administrators only. The row that created a
// cheque or note takes it along while it is still in the portfolio and is
// refused once an operation has moved it; the row of an operation puts its
// cheque back into the portfolio and forgets an endorsee.
Yanit r_finans_sil(Baglam& c) {
  if (!yonetici_mi(c)) throw Hata("Silme işlemi için yönetici yetkisi gerekir", 403);
  const auto id = yol_id(c);
  if (!id) throw Hata("Kayıt bulunamadı", 404);
  Sorgu cur = c.con.calistir("SELECT * FROM finans WHERE id=? AND firma_id=?", Json::array({*id, c.fid()}));
  auto satir = cur.satir();
  if (!satir) throw Hata("Kayıt bulunamadı", 404);
  const Json cek_id = (*satir)["cek_id"];
  bool cek_silinecek = false;
  if (!cek_id.is_null()) {
    Sorgu ck = c.con.calistir("SELECT durum, ilk_finans_id FROM cek WHERE id=?", Json::array({cek_id}));
    if (auto cek = ck.satir()) {
      if ((*cek)["ilk_finans_id"] == Json(*id)) {
        if ((*cek)["durum"] != "portfoy")
          throw Hata("Bu çek/senet üzerinde sonraki bir işlem (tahsil/ciro/ödeme) var. Önce o işlemi silin.");
        cek_silinecek = true;
      } else {
        c.con.calistir("UPDATE cek SET durum='portfoy', ciro_cari_id=NULL WHERE id=?", Json::array({cek_id}));
      }
    }
  }
  c.con.calistir("DELETE FROM finans WHERE id=?", Json::array({*id}));
  if (cek_silinecek) c.con.calistir("DELETE FROM cek WHERE id=?", Json::array({cek_id}));
  return tamam();
}
