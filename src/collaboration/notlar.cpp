// Personal notes: private to their writer and to the company selected when
// they were written. Pinned notes come first.
#include <string>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ic.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace {
constexpr size_t NOT_UZUNLUK = 4000;
}

// GET /api/notlar: pinned first, then by the last change (the change stamp,
// or the creation stamp of a note never changed), newest first.
Yanit r_notlar(Baglam& c) {
  auto s = c.con.calistir(
      "SELECT id, metin, sabit, olusturma, guncelleme FROM not_defteri WHERE firma_id=? AND kullanici_id=? "
      "ORDER BY sabit DESC, COALESCE(guncelleme, olusturma) DESC",
      Json::array({c.fid(), kullanici_id(c)}));
  return satirlar(s);
}

// POST /api/not: a new note; with `id` a text change (stamped), or, when the
// body has `sabit` and no text, a pin change alone.
Yanit r_not_kaydet(Baglam& c) {
  const Json& g = c.govde;
  const std::string metin = isb::metin(g, "metin");
  const std::optional<int64_t> id = tamsayi(govde_uyesi(g, "id"));
  const int sabit = isb::ayarli(g, "sabit") ? 1 : 0;
  if (id) {
    if (tek(c.con, "SELECT 1 FROM not_defteri WHERE id=? AND firma_id=? AND kullanici_id=?",
            Json::array({*id, c.fid(), kullanici_id(c)})) == 0)
      throw Hata("Not bulunamadı", 404);
    if (g.contains("sabit") && metin.empty()) {
      c.con.calistir("UPDATE not_defteri SET sabit=? WHERE id=?", Json::array({sabit, *id}));
      return Json{{"id", *id}};
    }
    if (metin.empty()) throw Hata("Not boş olamaz");
    c.con.calistir("UPDATE not_defteri SET metin=?, guncelleme=? WHERE id=?",
                   Json::array({kes(metin, NOT_UZUNLUK), simdi().iso_saniye(), *id}));
    return Json{{"id", *id}};
  }
  if (metin.empty()) throw Hata("Not boş olamaz");
  auto s = c.con.calistir("INSERT INTO not_defteri(firma_id, kullanici_id, metin, sabit) VALUES(?,?,?,?)",
                          Json::array({c.fid(), kullanici_id(c), kes(metin, NOT_UZUNLUK), sabit}));
  return Json{{"id", s.son_id()}};
}

// DELETE /api/not/(\d+): only the caller's own note of this company; a
// missing one is no error.
Yanit r_not_sil(Baglam& c) {
  if (const std::optional<int64_t> id = isb::yol_id(c))
    c.con.calistir("DELETE FROM not_defteri WHERE id=? AND firma_id=? AND kullanici_id=?",
                   Json::array({*id, c.fid(), kullanici_id(c)}));
  return Json{{"tamam", true}};
}
