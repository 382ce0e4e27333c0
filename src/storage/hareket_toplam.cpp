// Movement totals per card from the source tables (see hareket_toplam.h).
// Every condition and amount below is the one of the matching view branch
// in gorunumler.cpp; a change there must be made here too (the lean and
// the view-based totals are compared by a test on random books).
#include "storage/hareket_toplam.h"

#include <stdexcept>

namespace {

// " AND <sutun> <metin>" for a set filter text, else nothing.
std::string _ve(const std::string& sutun, const std::string& metin) {
  return metin.empty() ? std::string() : " AND " + sutun + " " + metin;
}

std::string _kosullar(const ToplamSuzgeci& s, const std::string& kimlik, const std::string& tarih) {
  return _ve(kimlik, s.kimlik) + _ve(tarih, s.tarih);
}

// The two grouped branches added up per card.
std::string _birlestir(const std::string& kimlik, const std::string& a, const std::string& b, const std::string& dal1,
                       const std::string& dal2) {
  return "SELECT " + kimlik + ", SUM(" + a + ") AS " + a + ", SUM(" + b + ") AS " + b + " FROM (" + dal1 +
         " UNION ALL " + dal2 + ") GROUP BY " + kimlik;
}

}  // namespace

std::string cari_toplam_sql(const ToplamSuzgeci& s) {
  // Real, uncancelled invoices with an account; money rows with an account.
  const std::string belge =
      "SELECT b.cari_id AS cari_id,"
      " SUM(CASE WHEN b.yon IN ('satis','alis_iade') THEN b.odenecek ELSE 0 END) AS borc,"
      " SUM(CASE WHEN b.yon IN ('alis','satis_iade') THEN b.odenecek ELSE 0 END) AS alacak"
      " FROM belge b WHERE b.firma_id=:fid AND b.tur='fatura' AND b.proforma=0 AND b.durum!='iptal'"
      " AND b.cari_id IS NOT NULL" +
      _kosullar(s, "b.cari_id", "b.tarih") + " GROUP BY b.cari_id";
  const std::string finans =
      "SELECT f.cari_id,"
      " SUM(CASE WHEN f.tur IN ('odeme','borc_dekont') THEN f.tutar ELSE 0 END),"
      " SUM(CASE WHEN f.tur IN ('tahsilat','alacak_dekont') THEN f.tutar ELSE 0 END)"
      " FROM finans f WHERE f.firma_id=:fid AND f.cari_id IS NOT NULL" +
      _kosullar(s, "f.cari_id", "f.tarih") + " GROUP BY f.cari_id";
  return _birlestir("cari_id", "borc", "alacak", belge, finans);
}

std::string hesap_toplam_sql(std::string_view hesap_tur, const ToplamSuzgeci& s) {
  if (hesap_tur != "kasa" && hesap_tur != "banka") throw std::invalid_argument("hesap türü kasa ya da banka olmalı");
  const std::string tur(hesap_tur);
  // The account a money row moves; the target of a transfer.
  const std::string kendi =
      "SELECT f.hesap_id AS hesap_id,"
      " SUM(CASE WHEN f.tur IN ('tahsilat','gelir','acilis','cek_tahsil') THEN f.tutar ELSE 0 END) AS giris,"
      " SUM(CASE WHEN f.tur IN ('odeme','gider','cek_odeme','virman') THEN f.tutar ELSE 0 END) AS cikis"
      " FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur='" + tur + "' AND f.hesap_id IS NOT NULL" +
      _kosullar(s, "f.hesap_id", "f.tarih") + " GROUP BY f.hesap_id";
  const std::string hedef =
      "SELECT f.hedef_id, SUM(f.tutar), SUM(0)"
      " FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_tur='" + tur +
      "' AND f.hedef_id IS NOT NULL" + _kosullar(s, "f.hedef_id", "f.tarih") + " GROUP BY f.hedef_id";
  return _birlestir("hesap_id", "giris", "cikis", kendi, hedef);
}

// Over every item the documents are read first, in index order, each with
// its lines through their covering index; the grouping then sorts the
// lines once. Reading the lines by item instead would look each line's
// document up at random, several times slower on large books. For a few
// items the lines are reached by item and their documents by id.
constexpr const char* BELGEDEN = "belge b CROSS JOIN belge_satir s ON b.id=s.belge_id";
constexpr const char* SATIRDAN = "belge_satir s JOIN belge b ON b.id=s.belge_id";

std::string stok_toplam_sql(const ToplamSuzgeci& s) {
  // Lines of uncancelled, real invoices not made from a waybill, and of
  // waybills; every manual movement.
  const std::string belge =
      "SELECT s.stok_id AS stok_id,"
      " SUM(CASE WHEN b.yon IN ('alis','satis_iade') THEN s.miktar ELSE 0 END) AS giris,"
      " SUM(CASE WHEN b.yon IN ('satis','alis_iade') THEN s.miktar ELSE 0 END) AS cikis"
      " FROM " + std::string(s.kimlik.empty() ? BELGEDEN : SATIRDAN) +
      " WHERE s.stok_id IS NOT NULL AND b.firma_id=:fid AND b.durum!='iptal' AND b.proforma=0"
      " AND ((b.tur='fatura' AND b.irsaliyeli=0) OR b.tur='irsaliye')" +
      _kosullar(s, "s.stok_id", "b.tarih") + " GROUP BY s.stok_id";
  const std::string el =
      "SELECT h.stok_id,"
      " SUM(CASE WHEN h.tur IN ('giris','devir','sayim_fazla') THEN h.miktar ELSE 0 END),"
      " SUM(CASE WHEN h.tur IN ('cikis','fire','sayim_eksik') THEN h.miktar ELSE 0 END)"
      " FROM stok_hareket h WHERE h.firma_id=:fid" +
      _kosullar(s, "h.stok_id", "h.tarih") + " GROUP BY h.stok_id";
  return _birlestir("stok_id", "giris", "cikis", belge, el);
}
