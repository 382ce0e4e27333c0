// The three statements: a current account, a cash box or bank account, and
// a stock item, each over a period with the carry-over from before it.
#include <sqlite3.h>

#include "istek/json_yaz.h"
#include "reports/raporlar.h"
#include "storage/defter_kurallari.h"
#include "storage/hata.h"
#include "storage/sema.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"
#include "trade/kartlar.h"

namespace {

double _sayi(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// Carry-overs sum the source tables under the views' own conditions, leaving
// out the label texts the views would build for every row: the same rows and
// the same numbers as the view's rows dated before :bas.
const std::string CARI_DEVIR =
    "SELECT SUM(borc)-SUM(alacak) FROM ("
    "SELECT " + kural_tutari(CIKIS_YONU, "b.odenecek") + " AS borc, " + kural_tutari(GIRIS_YONU, "b.odenecek") +
    " AS alacak FROM belge b WHERE b.firma_id=:fid AND b.cari_id=:cid AND b.tarih<:bas AND " + CARI_BELGESI +
    " UNION ALL "
    "SELECT " + kural_tutari(CARI_BORC_TURU, "f.tutar") + ", " + kural_tutari(CARI_ALACAK_TURU, "f.tutar") + " "
    "FROM finans f WHERE f.firma_id=:fid AND f.cari_id=:cid AND f.tarih<:bas)";

const std::string HESAP_DEVIR =
    "SELECT SUM(giris)-SUM(cikis) FROM ("
    "SELECT " + kural_tutari(HESAP_GIRIS_TURU, "f.tutar") + " AS giris, " + kural_tutari(HESAP_CIKIS_TURU, "f.tutar") +
    " AS cikis "
    "FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur=:ht AND f.hesap_id=:hid AND f.tarih<:bas "
    "UNION ALL "
    "SELECT f.tutar, 0 FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_tur=:ht "
    "AND f.hedef_id=:hid AND f.tarih<:bas)";

// The stock item's document lines and manual movements, as the stock view
// gives them, between :bas and :bit; `_sira` (the line or movement id) only
// orders rows of one date, source and document. The item's lines are read
// first, through their stock index (CROSS JOIN keeps that order): through
// the dates of all documents instead, a popular item's statement reads the
// lines of every other item too.
// As in the stock view, the price of the second arm is written "+h.fiyat":
// without the column's affinity each arm's values keep their own type.
std::string _stok_satirlari() {
  return "SELECT * FROM ("
         "SELECT b.firma_id AS firma_id, s.stok_id AS stok_id, b.tarih AS tarih, 'belge' AS kaynak, "
         "b.id AS kaynak_id, " + _belge_case("b") + " AS islem, b.no AS belge_no, b.cari_id AS cari_id, "
         + kural_tutari(GIRIS_YONU, "s.miktar") + " AS giris, " + kural_tutari(CIKIS_YONU, "s.miktar") + " AS cikis, "
         "CASE WHEN s.miktar!=0 THEN s.tutar/s.miktar ELSE 0 END AS birim_fiyat, "
         "c.unvan AS cari_unvan, s.id AS _sira "
         "FROM belge_satir s CROSS JOIN belge b ON b.id=s.belge_id LEFT JOIN cari c ON c.id=b.cari_id "
         "WHERE s.stok_id=:sid AND b.firma_id=:fid AND b.tarih>=:bas AND b.tarih<=:bit "
         "AND " + STOK_BELGESI + " UNION ALL "
         "SELECT h.firma_id, h.stok_id, h.tarih, 'stok', h.id, " + _stokhar_case("h") + ", h.belge_no, NULL, "
         + kural_tutari(STOK_GIRIS_TURU, "h.miktar") + ", " + kural_tutari(STOK_CIKIS_TURU, "h.miktar") + ", "
         "+h.fiyat, NULL, h.id "
         "FROM stok_hareket h WHERE h.stok_id=:sid AND h.firma_id=:fid AND h.tarih>=:bas AND h.tarih<=:bit) "
         "ORDER BY tarih, kaynak_id, kaynak, _sira";
}
// Built on first use: the label tables it is made from belong to another
// file, whose globals may not be made yet while this file's are.
const std::string& STOK_SATIRLARI() {
  static const std::string s = _stok_satirlari();
  return s;
}

const std::string STOK_DEVIR =
    "SELECT SUM(giris)-SUM(cikis) FROM ("
    "SELECT " + kural_tutari(GIRIS_YONU, "s.miktar") + " AS giris, " + kural_tutari(CIKIS_YONU, "s.miktar") +
    " AS cikis FROM belge_satir s CROSS JOIN belge b ON b.id=s.belge_id "
    "WHERE s.stok_id=:sid AND b.firma_id=:fid AND b.tarih<:bas AND " + STOK_BELGESI +
    " UNION ALL "
    "SELECT " + kural_tutari(STOK_GIRIS_TURU, "h.miktar") + ", " + kural_tutari(STOK_CIKIS_TURU, "h.miktar") + " "
    "FROM stok_hareket h WHERE h.stok_id=:sid AND h.firma_id=:fid AND h.tarih<:bas)";

// The skeleton the three statements share: the carry-over from before the
// period, the period's rows in order, each with its running balance
// `bakiye`, and the period's totals. A money statement rounds to cents, a
// quantity statement (the stock item's) as quantities are rounded and
// drops the rows' ordering column `_sira`.
struct EkstreTanimi {
  const std::string& devir;     // one value: the balance before :bas
  const std::string& satirlar;  // the period's rows, in order
  const char* giren;            // the column that adds to the balance
  const char* cikan;            // the column that takes from it
  bool miktar = false;          // a quantity statement
};
struct Ekstre {
  double devir = 0;
  Json satirlar;
  double giren = 0, cikan = 0;  // the sums of the two columns, rounded
  Json bakiye;                  // the last row's balance, or the carry-over
};

Ekstre _ekstre(Baglanti& con, const Json& p, const EkstreTanimi& t) {
  Ekstre e;
  const Json devir = tek(con, t.devir, p);
  e.devir = t.miktar ? miktar_yuvarla(_sayi(devir)) : para(devir);
  Sorgu cur = con.calistir(t.satirlar, p);
  e.satirlar = satirlar(cur);
  if (t.miktar) {
    double bakiye = e.devir;
    for (Json& r : e.satirlar) {
      r.erase("_sira");
      bakiye = miktar_yuvarla(bakiye + _sayi(r[t.giren]) - _sayi(r[t.cikan]));
      r["bakiye"] = bakiye;
    }
  } else {
    ekstre_hesapla(e.satirlar, e.devir, t.giren, t.cikan);
  }
  double giren = 0, cikan = 0;
  for (const Json& r : e.satirlar) {
    giren += _sayi(r[t.giren]);
    cikan += _sayi(r[t.cikan]);
  }
  e.giren = t.miktar ? miktar_yuvarla(giren) : para(giren);
  e.cikan = t.miktar ? miktar_yuvarla(cikan) : para(cikan);
  e.bakiye = e.satirlar.empty() ? Json(e.devir) : e.satirlar.back()["bakiye"];
  return e;
}

const std::string CARI_SATIRLARI =
    "SELECT * FROM v_cari_hareket WHERE firma_id=:fid AND cari_id=:cid AND tarih>=:bas AND tarih<=:bit "
    "ORDER BY tarih, kaynak DESC, kaynak_id";
const std::string HESAP_SATIRLARI =
    "SELECT h.*, c.unvan AS cari_unvan FROM v_hesap_hareket h LEFT JOIN cari c ON c.id=h.cari_id "
    "WHERE h.firma_id=:fid AND h.hesap_tur=:ht AND h.hesap_id=:hid AND h.tarih>=:bas AND h.tarih<=:bit "
    "ORDER BY h.tarih, h.finans_id";

}  // namespace

Json rapor_cari_ekstre(Baglam& c) {
  const auto cid = tamsayi(sorgu_degeri(c, "cari_id"));
  Json cari = cari_dogrula(c.con, c.fid(), cid);
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"cid", *cid}, {"bas", a.bas}, {"bit", a.bit}};

  Ekstre e = _ekstre(c.con, p, {CARI_DEVIR, CARI_SATIRLARI, "borc", "alacak"});

  Json s = Json::object();
  s["cari"] = std::move(cari);
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["devir"] = e.devir;
  s["satirlar"] = std::move(e.satirlar);
  s["toplam_borc"] = e.giren;
  s["toplam_alacak"] = e.cikan;
  s["bakiye"] = std::move(e.bakiye);
  return s;
}

// Written straight from its rows (istek/json_yaz.h), in the text the
// statement built as JSON values would give: each row as the statement
// gives it with its running balance `bakiye` as its last member (the rows
// have no column of that name), then the totals.
Yanit rapor_hesap_ekstre(Baglam& c) {
  const Json ht = sorgu_degeri(c, "hesap_tur");
  const auto hid = tamsayi(sorgu_degeri(c, "hesap_id"));
  // A statement needs both the kind and the account: without an id the
  // user has chosen nothing yet.
  if (!hid) throw Hata("Lütfen kasa veya banka hesabı seçin");
  hesap_dogrula(c.con, c.fid(), ht, hid);
  // hesap_dogrula admitted only "kasa" or "banka": a fixed card kind.
  Json hesap = kart_bir(c.con, c.fid(), ht.get<std::string>(), *hid);
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"ht", ht}, {"hid", *hid}, {"bas", a.bas}, {"bit", a.bit}};

  const double devir = para(tek(c.con, HESAP_DEVIR, p));
  std::string o = "{";
  uye_yaz(o, "hesap", true);
  json_ekle(o, hesap);
  uye_yaz(o, "hesap_tur");
  json_ekle(o, ht);
  uye_yaz(o, "bas");
  json_ekle(o, a.bas);
  uye_yaz(o, "bit");
  json_ekle(o, a.bit);
  ondalik_uye_yaz(o, "devir", devir);
  uye_yaz(o, "satirlar");
  o.push_back('[');
  Sorgu cur = c.con.calistir(HESAP_SATIRLARI, p);
  const SatirYazici y(cur, {"bakiye"});
  const int s_giris = y.sutun("giris"), s_cikis = y.sutun("cikis");
  double bakiye = devir, giris = 0, cikis = 0;
  bool ilk = true;
  for (; sqlite3_stmt* st = cur.siradaki(); cur.ilerle()) {
    const double gi = sutun_sayisi(st, s_giris), ci = sutun_sayisi(st, s_cikis);
    bakiye = para(bakiye + gi - ci);
    giris += gi;
    cikis += ci;
    if (!ilk) o.append(", ");
    ilk = false;
    y.ac(o, st);
    ondalik_uye_yaz(o, "bakiye", bakiye);
    o.push_back('}');
  }
  o.push_back(']');
  ondalik_uye_yaz(o, "toplam_giris", para(giris));
  ondalik_uye_yaz(o, "toplam_cikis", para(cikis));
  // The last row's balance, or the carry-over.
  ondalik_uye_yaz(o, "bakiye", bakiye);
  o.push_back('}');
  return Yanit::yazilmis(std::move(o));
}

Json rapor_stok_ekstre(Baglam& c) {
  const auto sid = tamsayi(sorgu_degeri(c, "stok_id"));
  if (!sid) throw Hata("Stok seçin");
  Json stok = kart_bir(c.con, c.fid(), "stok", *sid);
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"sid", *sid}, {"bas", a.bas}, {"bit", a.bit}};

  Ekstre e = _ekstre(c.con, p, {STOK_DEVIR, STOK_SATIRLARI(), "giris", "cikis", true});

  Json s = Json::object();
  s["stok"] = std::move(stok);
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["devir"] = e.devir;
  s["satirlar"] = std::move(e.satirlar);
  s["toplam_giris"] = e.giren;
  s["toplam_cikis"] = e.cikan;
  return s;
}

Json stok_ekstresi_kasiyere(Json sonuc) {
  if (!sonuc.is_object()) return sonuc;
  if (sonuc.contains("satirlar") && sonuc["satirlar"].is_array())
    for (auto& s : sonuc["satirlar"])
      if (s.is_object()) s.erase("birim_fiyat");
  if (sonuc.contains("stok") && sonuc["stok"].is_object()) sonuc["stok"].erase("alis_fiyat");
  return sonuc;
}

