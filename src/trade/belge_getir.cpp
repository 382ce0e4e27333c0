// The one reader of a whole document.
#include <charconv>

#include "storage/hata.h"
#include "storage/sema.h"
#include "storage/yardimci.h"
#include "trade/belge_ic.h"
#include "trade/belgeler.h"

Json etiket_al(const Json& tur, const Json& yon) {
  if (!tur.is_string() || !yon.is_string()) return nullptr;
  return belge_etiketi(tur.get<std::string>(), yon.get<std::string>());
}

int64_t yol_belge_id(const Baglam& c) {
  // The pattern admits digits only; a number beyond 64 bits names no document.
  const std::string& s = c.m.at(0);
  int64_t id = 0;
  auto [son, hata] = std::from_chars(s.data(), s.data() + s.size(), id);
  if (hata != std::errc() || son != s.data() + s.size()) throw Hata("Belge bulunamadı", 404);
  return id;
}

// Six reads, each by an index: the header with its account, the lines with
// their items, the source, the children and the payments. The source, the
// children and the payments are taken from the same company only.
Json belge_getir(Baglanti& con, int64_t fid, int64_t bid) {
  Sorgu cur = con.calistir(
      "SELECT b.*, c.unvan AS cari_unvan, c.kod AS cari_kod, c.adres AS cari_adres, c.il AS cari_il, "
      "c.ilce AS cari_ilce, c.vergi_dairesi AS cari_vd, c.vergi_no AS cari_vn, c.tel AS cari_tel, "
      "c.eposta AS cari_eposta FROM belge b LEFT JOIN cari c ON c.id=b.cari_id "
      "WHERE b.id=? AND b.firma_id=?",
      Json::array({bid, fid}));
  auto r = cur.satir();
  if (!r) throw Hata("Belge bulunamadı", 404);
  Json b = std::move(*r);
  b["etiket"] = etiket_al(b["tur"], b["yon"]);

  Sorgu sat = con.calistir(
      "SELECT s.*, st.kod AS stok_kod, st.barkod AS barkod, st.ad AS stok_ad FROM belge_satir s "
      "LEFT JOIN stok st ON st.id=s.stok_id WHERE s.belge_id=? ORDER BY s.sira",
      Json::array({bid}));
  b["satirlar"] = satirlar(sat);

  b["kaynak"] = nullptr;
  if (!bos_mu(b["kaynak_id"])) {
    Sorgu k = con.calistir("SELECT id, tur, yon, no FROM belge WHERE id=? AND firma_id=?",
                           Json::array({b["kaynak_id"], fid}));
    if (auto kr = k.satir()) {
      Json kaynak = std::move(*kr);
      kaynak["etiket"] = etiket_al(kaynak["tur"], kaynak["yon"]);
      b["kaynak"] = std::move(kaynak);
    }
  }

  Sorgu co = con.calistir(
      "SELECT id, tur, yon, no, tarih FROM belge WHERE kaynak_id=? AND firma_id=? ORDER BY id",
      Json::array({bid, fid}));
  Json cocuklar = satirlar(co);
  for (Json& x : cocuklar) x["etiket"] = etiket_al(x["tur"], x["yon"]);
  b["cocuklar"] = std::move(cocuklar);

  Sorgu od = con.calistir(
      "SELECT id, tarih, tur, tutar, odeme_sekli FROM finans WHERE belge_id=? AND firma_id=? "
      "ORDER BY tarih",
      Json::array({bid, fid}));
  Json odemeler = satirlar(od);
  double odenen = 0;
  for (const Json& o : odemeler)
    if ((o["tur"] == "tahsilat" || o["tur"] == "odeme") && o["tutar"].is_number())
      odenen += o["tutar"].get<double>();
  b["odemeler"] = std::move(odemeler);
  b["odenen"] = para(odenen);
  return b;
}

// GET /api/belge/(\d+)
Yanit r_belge_bir(Baglam& c) { return belge_getir(c.con, c.fid(), yol_belge_id(c)); }
