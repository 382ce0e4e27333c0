// The three movement views and the label tables they use.
#include <string>

#include "storage/defter_kurallari.h"
#include "storage/sema.h"

namespace {

// The tables are built on first use: SQL text that other files build at
// start-up from them may run before this file's own globals exist.
const std::vector<BelgeEtiketi>& _belge_etiketleri() {
  static const std::vector<BelgeEtiketi> t = {
#define PV_BELGE_ETIKETI(tur, yon, etiket) {tur, yon, etiket},
#include "storage/etiketler.inc"
  };
  return t;
}

const Etiketler& _fin_etiketleri() {
  static const Etiketler t = {
#define PV_FIN_ETIKETI(tur, etiket) {tur, etiket},
#include "storage/etiketler.inc"
  };
  return t;
}

const Etiketler& _stokhar_etiketleri() {
  static const Etiketler t = {
#define PV_STOK_HAR_ETIKETI(tur, etiket) {tur, etiket},
#include "storage/etiketler.inc"
  };
  return t;
}

std::string _etiket(const Etiketler& t, std::string_view tur) {
  for (const auto& [k, e] : t)
    if (k == tur) return e;
  return std::string(tur);
}

// "(CASE <ifade> WHEN 'k' THEN 'e' ... ELSE <yedek> END)"; keys and labels
// hold no single quote.
std::string _case(const std::string& ifade, const Etiketler& t, const std::string& yedek) {
  std::string s = "(CASE " + ifade;
  for (const auto& [k, e] : t) s += " WHEN '" + k + "' THEN '" + e + "'";
  return s + " ELSE " + yedek + " END)";
}

}  // namespace

const std::vector<BelgeEtiketi> BELGE_ETIKET = _belge_etiketleri();
const Etiketler FIN_ETIKET = _fin_etiketleri();
const Etiketler STOK_HAR_ETIKET = _stokhar_etiketleri();

std::string belge_etiketi(std::string_view tur, std::string_view yon) {
  for (const BelgeEtiketi& b : _belge_etiketleri())
    if (b.tur == tur && b.yon == yon) return b.etiket;
  return std::string(tur);
}

std::string fin_etiketi(std::string_view tur) { return _etiket(_fin_etiketleri(), tur); }
std::string stokhar_etiketi(std::string_view tur) { return _etiket(_stokhar_etiketleri(), tur); }

std::string _belge_case(std::string_view alias) {
  std::string a(alias);
  Etiketler t;
  for (const BelgeEtiketi& b : _belge_etiketleri()) t.emplace_back(b.tur + "_" + b.yon, b.etiket);
  return _case(a + ".tur||'_'||" + a + ".yon", t, a + ".tur");
}

std::string _fin_case(std::string_view alias) {
  std::string a(alias);
  return _case(a + ".tur", _fin_etiketleri(), a + ".tur");
}

std::string _stokhar_case(std::string_view alias) {
  std::string a(alias);
  return _case(a + ".tur", _stokhar_etiketleri(), a + ".tur");
}

// In the arms after the first of a UNION ALL, a bare column of a value
// column is written "+column": without the column's own affinity the view's
// column has none, so each arm's values keep their own type (a 0 of a CASE
// stays an integer) whatever SQLite version derives the view's affinity
// from the arms.
std::string gorunumler() {
  std::string s;
  s += "DROP VIEW IF EXISTS v_cari_hareket;\n";
  s += "CREATE VIEW v_cari_hareket AS\n"
       "SELECT b.firma_id AS firma_id, b.cari_id AS cari_id, b.tarih AS tarih, b.vade AS vade,\n"
       "  'belge' AS kaynak, b.id AS kaynak_id, " + _belge_case("b") + " AS islem,\n"
       "  b.no AS belge_no, b.aciklama AS aciklama,\n"
       "  " + kural_tutari(CIKIS_YONU, "b.odenecek") + " AS borc,\n"
       "  " + kural_tutari(GIRIS_YONU, "b.odenecek") + " AS alacak\n"
       "FROM belge b\n"
       "WHERE " + CARI_BELGESI + " AND b.cari_id IS NOT NULL\n"
       "UNION ALL\n"
       "SELECT f.firma_id, f.cari_id, f.tarih, NULL,\n"
       "  'finans', f.id, " + _fin_case("f") +
       " || CASE WHEN COALESCE(f.odeme_sekli,'')!='' THEN ' ('||f.odeme_sekli||')' ELSE '' END,\n"
       "  f.belge_no, f.aciklama,\n"
       "  " + kural_tutari(CARI_BORC_TURU, "f.tutar") + ",\n"
       "  " + kural_tutari(CARI_ALACAK_TURU, "f.tutar") + "\n"
       "FROM finans f\n"
       "WHERE f.cari_id IS NOT NULL;\n";
  s += "DROP VIEW IF EXISTS v_hesap_hareket;\n";
  s += "CREATE VIEW v_hesap_hareket AS\n"
       "SELECT f.firma_id AS firma_id, f.hesap_tur AS hesap_tur, f.hesap_id AS hesap_id, f.tarih AS tarih,\n"
       "  f.id AS finans_id, f.tur AS tur, " + _fin_case("f") + " AS islem,\n"
       "  f.aciklama AS aciklama, f.cari_id AS cari_id, f.belge_no AS belge_no,\n"
       "  " + kural_tutari(HESAP_GIRIS_TURU, "f.tutar") + " AS giris,\n"
       "  " + kural_tutari(HESAP_CIKIS_TURU, "f.tutar") + " AS cikis\n"
       "FROM finans f\n"
       "WHERE f.hesap_tur IN ('kasa','banka') AND f.hesap_id IS NOT NULL\n"
       "UNION ALL\n"
       "SELECT f.firma_id, f.hedef_tur, f.hedef_id, f.tarih,\n"
       "  f.id, f.tur, 'Virman (Giriş)',\n"
       "  f.aciklama, NULL, f.belge_no,\n"
       "  +f.tutar, 0\n"
       "FROM finans f\n"
       "WHERE f.tur='virman' AND f.hedef_id IS NOT NULL;\n";
  s += "DROP VIEW IF EXISTS v_stok_hareket;\n";
  s += "CREATE VIEW v_stok_hareket AS\n"
       "SELECT b.firma_id AS firma_id, s.stok_id AS stok_id, b.tarih AS tarih,\n"
       "  'belge' AS kaynak, b.id AS kaynak_id, " + _belge_case("b") + " AS islem,\n"
       "  b.no AS belge_no, b.cari_id AS cari_id,\n"
       "  " + kural_tutari(GIRIS_YONU, "s.miktar") + " AS giris,\n"
       "  " + kural_tutari(CIKIS_YONU, "s.miktar") + " AS cikis,\n"
       "  CASE WHEN s.miktar!=0 THEN s.tutar/s.miktar ELSE 0 END AS birim_fiyat\n"
       "FROM belge_satir s JOIN belge b ON b.id=s.belge_id\n"
       "WHERE s.stok_id IS NOT NULL AND " + STOK_BELGESI + "\n"
       "UNION ALL\n"
       "SELECT h.firma_id, h.stok_id, h.tarih,\n"
       "  'stok', h.id, " + _stokhar_case("h") + ",\n"
       "  h.belge_no, NULL,\n"
       "  " + kural_tutari(STOK_GIRIS_TURU, "h.miktar") + ",\n"
       "  " + kural_tutari(STOK_CIKIS_TURU, "h.miktar") + ",\n"
       "  +h.fiyat\n"
       "FROM stok_hareket h;\n";
  return s;
}
