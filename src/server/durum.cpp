/*
 * Builds one JSON object from the request's connection and session, then adds the update keys only
 * when the session's role is "yonetici"; other callers get none.
 */
#include "server/durum.h"

#include "desktop/guncelleme.h"
#include "istek/ayarlar.h"
#include "istek/oturum.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

Yanit r_durum(Baglam& c) {
  const Json sayi = tek(c.con, "SELECT COUNT(*) FROM kullanici");
  Json kullanici = nullptr;
  Json firma = nullptr;
  if (c.kul.is_object()) {
    kullanici = Json{{"id", c.kul["id"]},
                     {"ad", c.kul["ad"]},
                     {"kullanici_adi", c.kul["kullanici_adi"]},
                     {"rol", c.kul["rol"]},
                     {"firma_id", c.kul["firma_id"]}};
    const Json& f = c.kul["firma_id"];
    // A firma_id of null or 0 means no company is chosen: "firma" then stays null and no lookup is
    // made.
    if (f.is_number_integer() && f.get<int64_t>() != 0) firma = firma_getir(c.con, f.get<int64_t>());
  }
  Json cevap = Json::object();
  // With no row in kullanici the count is 0 and this is false; one row makes it true.
  cevap["kurulu"] = sayi.is_number() && sayi.get<int64_t>() > 0;
  cevap["surum"] = VERSION;
  cevap["kullanici"] = kullanici;
  cevap["firma"] = firma;
  cevap["bugun"] = bugun();
  if (kullanici.is_object() && kullanici["rol"] == "yonetici") {
    // Holding the shared pointer keeps this result alive while it is read, even if guncelleme_yaz
    // replaces it meanwhile.
    const auto g = guncelleme_oku();
    const Json& v = g->veri;
    if (v.is_object() && !v.empty() && v.contains("yeni") && v["yeni"] == true) {
      Json u = Json::object();
      for (const char* ad : {"surum", "tarih", "notlar", "indir"}) u[ad] = v.value(ad, Json(nullptr));
      // With a link, the origins it may go to: the page tests the link
      // again, as the browser itself reads it, against the same ones.
      if (u["indir"].is_string()) u["izinli"] = guncelleme_kokleri();
      cevap["guncelleme"] = u;
    }
    if (DB && DB->guncelleme_yedegi) {
      Json y = *DB->guncelleme_yedegi;
      y["yeni"] = VERSION;
      cevap["guncellendi"] = y;
    }
  }
  return cevap;
}
