// Document routes: list, add, update and delete.
#include <charconv>
#include <limits>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belge_ic.h"
#include "trade/belgeler.h"

namespace {

constexpr int64_t LISTE_VARSAYILAN = 3000;
constexpr int64_t LISTE_EN_FAZLA = 20000;

// A whole number given in the query: blanks around it and a sign allowed.
// Anything else is refused "Geçersiz değer: " + the value. A number beyond
// 64 bits is answered saturated (the sign kept), which no id reaches.
int64_t _sorgu_tamsayi(const std::string& deger) {
  const std::string s = kirp(deger);
  size_t i = 0;
  bool eksi = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) eksi = s[i++] == '-';
  if (i == s.size() || s.find_first_not_of("0123456789", i) != std::string::npos)
    throw Hata("Geçersiz değer: " + deger);
  uint64_t u = 0;
  auto [son, hata] = std::from_chars(s.data() + i, s.data() + s.size(), u);
  (void)son;
  constexpr uint64_t tavan = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (hata != std::errc() || u > tavan) u = tavan;
  const int64_t v = static_cast<int64_t>(u);
  return eksi ? -v : v;
}

}  // namespace

// GET /api/belge: the company's document headers, newest date first and the
// higher id first within a date, filtered by the query keys tur, yon (a
// comma list), bas, bit, cari_id, durum and q, at most `limit` (3000 by
// default, 20000 at most; a negative limit counts as 0).
Yanit r_belge_liste(Baglam& c) {
  std::vector<std::string> kosul = {"b.firma_id=:fid"};
  Json p = Json::object();
  p["fid"] = c.fid();
  if (auto v = sorgu_dolu(c, "tur")) {
    kosul.push_back("b.tur=:tur");
    p["tur"] = *v;
  }
  if (auto v = sorgu_dolu(c, "yon")) {
    std::vector<std::string> yerler;
    size_t bas = 0;
    while (bas <= v->size()) {
      size_t virgul = v->find(',', bas);
      if (virgul == std::string::npos) virgul = v->size();
      if (virgul > bas) {
        const std::string ad = "y" + std::to_string(yerler.size());
        yerler.push_back(":" + ad);
        p[ad] = v->substr(bas, virgul - bas);
      }
      bas = virgul + 1;
    }
    if (yerler.empty()) {
      kosul.push_back("0");
    } else {
      std::string in;
      for (const auto& y : yerler) in += (in.empty() ? "" : ",") + y;
      kosul.push_back("b.yon IN (" + in + ")");
    }
  }
  if (auto v = sorgu_dolu(c, "bas")) {
    if (auto t = tarih_al(*v)) {
      kosul.push_back("b.tarih>=:bas");
      p["bas"] = *t;
    }
  }
  if (auto v = sorgu_dolu(c, "bit")) {
    if (auto t = tarih_al(*v)) {
      kosul.push_back("b.tarih<=:bit");
      p["bit"] = *t;
    }
  }
  if (auto v = sorgu_dolu(c, "cari_id")) {
    kosul.push_back("b.cari_id=:cari_id");
    p["cari_id"] = _sorgu_tamsayi(*v);
  }
  if (auto v = sorgu_dolu(c, "durum")) {
    kosul.push_back("b.durum=:durum");
    p["durum"] = *v;
  }
  if (auto v = sorgu_dolu(c, "q")) {
    kosul.push_back(
        "(trlow(b.no) LIKE :q OR trlow(COALESCE(c.unvan,'')) LIKE :q OR "
        "trlow(COALESCE(b.aciklama,'')) LIKE :q)");
    p["q"] = "%" + trlow(std::string_view(*v)) + "%";
  }
  int64_t limit = LISTE_VARSAYILAN;
  if (auto v = sorgu_dolu(c, "limit")) limit = _sorgu_tamsayi(*v);
  if (limit > LISTE_EN_FAZLA) limit = LISTE_EN_FAZLA;
  if (limit < 0) limit = 0;
  p["limit"] = limit;

  std::string where;
  for (const auto& k : kosul) where += (where.empty() ? "" : " AND ") + k;
  // ix_belge_tarih gives the order; ix_belge_kaynak counts the children.
  Sorgu cur = c.con.calistir(
      "SELECT b.id, b.tur, b.yon, b.no, b.tarih, b.vade, b.cari_id, c.unvan AS cari_unvan, "
      "b.ara_toplam, b.iskonto_toplam, b.kdv_toplam, b.genel_toplam, b.odenecek, b.durum, "
      "b.proforma, b.irsaliyeli, b.aciklama, "
      "(SELECT count(*) FROM belge k WHERE k.kaynak_id=b.id) AS cocuk "
      "FROM belge b LEFT JOIN cari c ON c.id=b.cari_id WHERE " +
          where + " ORDER BY b.tarih DESC, b.id DESC LIMIT :limit",
      p);
  Json liste = satirlar(cur);
  for (Json& x : liste) x["etiket"] = etiket_al(x["tur"], x["yon"]);
  return liste;
}

// POST /api/belge
Yanit r_belge_ekle(Baglam& c) {
  Json j = Json::object();
  j["id"] = belge_yaz(c.con, c.fid(), c.kul, c.govde);
  return j;
}

// PUT /api/belge/(\d+); the number 0 stands for no document and inserts.
Yanit r_belge_guncelle(Baglam& c) {
  Json j = Json::object();
  j["id"] = belge_yaz(c.con, c.fid(), c.kul, c.govde, yol_belge_id(c));
  return j;
}

// DELETE /api/belge/(\d+): administrators only. A waybill from which an
// invoice was made stays; a source left without documents made from it is
// opened again.
Yanit r_belge_sil(Baglam& c) {
  if (!yonetici_mi(c))
    throw Hata("Silme işlemi için yönetici yetkisi gerekir", 403);
  const int64_t fid = c.fid();
  const Json b = belge_getir(c.con, fid, yol_belge_id(c));
  if (b["tur"] == "irsaliye") {
    for (const Json& k : b["cocuklar"])
      if (k["tur"] == "fatura")
        throw Hata("Bu irsaliyeden " + metni(k["no"]) + " numaralı fatura oluşturulmuş. Önce faturayı silin.");
  }
  c.con.calistir("DELETE FROM belge WHERE id=? AND firma_id=?", Json::array({b["id"], fid}));
  if (!bos_mu(b["kaynak_id"])) {
    const Json kalan = tek(c.con, "SELECT count(*) FROM belge WHERE kaynak_id=?", Json::array({b["kaynak_id"]}));
    if (kalan == 0)
      c.con.calistir("UPDATE belge SET durum='acik' WHERE id=? AND firma_id=? AND durum='kapali'",
                     Json::array({b["kaynak_id"], fid}));
  }
  Json j = Json::object();
  j["tamam"] = true;
  return j;
}
