// Cheques and notes of a generated company, written by SQL from its money rows.
#include "bench/cek_uretec.h"

#include "storage/yardimci.h"

// Three statements build the cheques in a fixed order: cek rows come from finans rows marked
// 'cek', their ids are written back into those rows, and settled ones then get a second finans row
// dated at vade. The choices rest on f.id and `bugun`, with no random draw. A company with neither
// cash box nor bank account gets 0 and no writes.
int64_t cekler_uret(Baglanti& con, const UretilenSirket& u, const std::string& bugun) {
  if (u.kasa.empty() && u.banka.empty()) return 0;
  const Json p = {{"fid", u.firma_id},
                  {"g", bugun},
                  {"ht", u.banka.empty() ? "kasa" : "banka"},
                  {"hid", u.banka.empty() ? u.kasa.front() : u.banka.front()}};
  // For f.id=25 the remainder by 5 is 0, so it is a 'senet', due 30+25=55 days on. Ids divisible
  // by 10 stay 'portfoy' even when overdue.
  con.calistir(
      "INSERT INTO cek(firma_id, tur, yon, no, banka, sube, borclu, vade, tutar, cari_id, durum, ilk_finans_id, aciklama) "
      "SELECT f.firma_id, CASE WHEN f.id%5=0 THEN 'senet' ELSE 'cek' END, "
      "CASE f.tur WHEN 'tahsilat' THEN 'alinan' ELSE 'verilen' END, 'C'||f.id, 'Ziraat Bankası', '', 'Borçlu', "
      "date(f.tarih, '+'||(30+f.id%60)||' days'), f.tutar, f.cari_id, "
      "CASE WHEN date(f.tarih, '+'||(30+f.id%60)||' days')<:g AND f.id%10!=0 "
      "THEN (CASE f.tur WHEN 'tahsilat' THEN 'tahsil' ELSE 'odendi' END) ELSE 'portfoy' END, f.id, '' "
      "FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur='cek' ORDER BY f.id",
      p);
  con.calistir(
      "UPDATE finans SET cek_id=c.id FROM cek c WHERE c.ilk_finans_id=finans.id AND finans.firma_id=:fid "
      "AND finans.hesap_tur='cek'",
      p);
  con.calistir(
      "INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, cek_id, tutar, odeme_sekli, olusturan) "
      "SELECT firma_id, vade, CASE yon WHEN 'alinan' THEN 'cek_tahsil' ELSE 'cek_odeme' END, :ht, :hid, id, tutar, "
      "CASE yon WHEN 'alinan' THEN 'Çek Tahsili' ELSE 'Çek Ödemesi' END, 'Ölçüm Yöneticisi' "
      "FROM cek WHERE firma_id=:fid AND durum IN ('tahsil','odendi') ORDER BY id",
      p);
  const int64_t n = tek(con, "SELECT count(*) FROM cek WHERE firma_id=:fid", p).get<int64_t>();
  con.commit();
  return n;
}
