// Sales analysis over a period: the hundred best customers by net sales
// including VAT, and the hundred best stock items by net sales without VAT,
// returns netted in both.
#include "reports/raporlar.h"
#include "storage/yardimci.h"

Json rapor_satis_analiz(Baglam& c) {
  const Aralik a = tarih_araligi(c);
  const Json p = {{"fid", c.fid()}, {"bas", a.bas}, {"bit", a.bit}};
  const std::string kosul = F_KOSUL + " AND b.yon IN ('satis','satis_iade') AND b.tarih>=:bas AND b.tarih<=:bit";

  Sorgu cq = c.con.calistir("SELECT c.id AS id, c.kod AS kod, c.unvan AS unvan, COUNT(*) AS adet, " + SATIS_TOP +
                                " AS toplam FROM belge b JOIN cari c ON c.id=b.cari_id WHERE " + kosul +
                                " GROUP BY c.id ORDER BY toplam DESC LIMIT 100",
                            p);
  Json cariler = satirlar(cq);
  // The sums are shown to the cent and the quantities to three places, so
  // that no float noise of the database's sums reaches the answer.
  for (Json& r : cariler) r["toplam"] = para(r["toplam"]);

  Sorgu uq = c.con.calistir(
      "SELECT st.id AS id, st.kod AS kod, st.ad AS ad, "
      "SUM(CASE b.yon WHEN 'satis' THEN s.miktar ELSE -s.miktar END) AS miktar, "
      "SUM(CASE b.yon WHEN 'satis' THEN s.tutar ELSE -s.tutar END) AS tutar "
      "FROM belge_satir s JOIN belge b ON b.id=s.belge_id JOIN stok st ON st.id=s.stok_id WHERE " + kosul +
          " GROUP BY st.id ORDER BY tutar DESC LIMIT 100",
      p);
  Json urunler = satirlar(uq);
  for (Json& r : urunler) {
    if (r["miktar"].is_number()) r["miktar"] = miktar_yuvarla(r["miktar"].get<double>());
    r["tutar"] = para(r["tutar"]);
  }

  Json s = Json::object();
  s["bas"] = a.bas;
  s["bit"] = a.bit;
  s["cariler"] = std::move(cariler);
  s["urunler"] = std::move(urunler);
  return s;
}
