// The signed-in user's day: today's own invoice sales and collections, and
// the latest documents and collections the user recorded with today's date.
// A record is the user's when its `olusturan` is the user's display name.
#include "reports/raporlar.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

Json rapor_kasiyer(Baglam& c) {
  const Json p = {{"fid", c.fid()}, {"g", bugun()}, {"ad", c.kul.value("ad", Json(nullptr))}};
  const std::string belge_kosul = F_KOSUL + " AND b.tarih=:g AND b.olusturan=:ad";

  Json s = Json::object();
  s["satis"] = para(tek(c.con, "SELECT " + SATIS_TOP + " FROM belge b WHERE " + belge_kosul, p));
  s["satis_adet"] = tek(c.con, "SELECT COUNT(*) FROM belge b WHERE " + belge_kosul + " AND b.yon='satis'", p);
  s["tahsilat"] = para(tek(c.con,
                           "SELECT SUM(tutar) FROM finans WHERE firma_id=:fid AND tarih=:g AND tur='tahsilat' "
                           "AND olusturan=:ad",
                           p));

  Sorgu b = c.con.calistir(
      "SELECT b.id, b.tur, b.yon, b.no, b.tarih, b.saat, b.genel_toplam, b.durum, c.unvan AS cari_unvan "
      "FROM belge b LEFT JOIN cari c ON c.id=b.cari_id "
      "WHERE b.firma_id=:fid AND b.tarih=:g AND b.olusturan=:ad ORDER BY b.id DESC LIMIT 15",
      p);
  s["belgeler"] = etiketli(satirlar(b));

  Sorgu f = c.con.calistir(
      "SELECT f.id, f.tutar, f.odeme_sekli, c.unvan AS cari_unvan FROM finans f LEFT JOIN cari c ON c.id=f.cari_id "
      "WHERE f.firma_id=:fid AND f.tarih=:g AND f.tur='tahsilat' AND f.olusturan=:ad ORDER BY f.id DESC LIMIT 15",
      p);
  s["tahsilatlar"] = satirlar(f);
  return s;
}
