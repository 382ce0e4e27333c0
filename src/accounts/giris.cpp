// Sign-in under the attempt limiter, the companies offered at sign-in,
// sign-out and the choice of the session's company.
#include <string>

#include "accounts/govde.h"
#include "accounts/hesaplar.h"
#include "istek/kilit_birak.h"
#include "istek/oturum.h"
#include "storage/hata.h"
#include "storage/kripto.h"
#include "storage/metin.h"
#include "storage/yardimci.h"

namespace {

// The limiter's form of a name: Unicode's ordinary lower-casing (not the
// Turkish one), so "AHMET" and "ahmet" share one count.
std::string sinir_adi(const std::string& ad) { return kucuk_harf(ad); }

std::string kilit_metni(int sn) {
  return "Çok fazla hatalı giriş denemesi. Lütfen " + GirisSiniri::_sure_metni(sn) +
         " sonra tekrar deneyin.";
}

// The active user with this sign-in name ({id, sifre_hash, tuz}), or null.
// The column's own collation ignores the case of A to Z.
Json aktif_kullanici(Baglanti& con, const std::string& ad) {
  auto q = con.calistir("SELECT id, sifre_hash, tuz FROM kullanici WHERE kullanici_adi=? AND aktif=1",
                        Json::array({ad}));
  auto r = q.satir();
  return r ? *r : Json(nullptr);
}

// Whether `sifre` is the password of `satir`. Without a user the password is
// hashed all the same, with a throw-away salt, so that an unknown name takes
// as long as a wrong password and the timing tells no names.
bool sifre_tutar(const std::string& sifre, const Json& satir) {
  if (satir.is_null()) {
    (void)sifre_hash(sifre);
    return false;
  }
  const std::string& beklenen = satir["sifre_hash"].get_ref<const std::string&>();
  const std::string hesap = sifre_hash(sifre, satir["tuz"].get<std::string>()).first;
  return sabit_sureli_esit(hesap, beklenen);
}


}  // namespace

// POST /api/giris. The limiter is asked before anything is read; a failure
// pauses GIRIS_GECIKME seconds, is counted, and answers 401 (or 429 when it
// locks the pair). The password hashing and the pause happen with the
// database write lock let go, so guessing slows down no other writer;
// attempts from one address still run one after another.
Yanit r_giris(Baglam& c) {
  const std::string ad = govde_metni(c.govde, "kullanici_adi", true);
  const std::string sifre = govde_metni(c.govde, "sifre", false);
  const std::string kadi = sinir_adi(ad);
  const std::string& ip = c.ip;

  Json kullanici;
  {
    KilitBirak serbest(c);
    GirisSiniri::Sira sira(GIRIS_SINIRI, ip);
    if (int k = GIRIS_SINIRI.kalan(ip, kadi); k > 0) throw Hata(kilit_metni(k), 429);
    for (;;) {
      kullanici = aktif_kullanici(c.con, ad);
      if (!sifre_tutar(sifre, kullanici)) {
        GIRIS_SINIRI.bekle(GIRIS_GECIKME);
        const int hak = GIRIS_SINIRI.hata(ip, kadi);
        if (hak == 0) throw Hata(kilit_metni(GIRIS_SINIRI.kalan(ip, kadi)), 429);
        std::string mesaj = "Kullanıcı adı veya şifre hatalı";
        if (hak <= 2) mesaj += " (kalan deneme hakkı: " + std::to_string(hak) + ")";
        throw Hata(mesaj, 401);
      }
      serbest.geri_al();
      // The row may have changed while the lock was free (a new password, a
      // deactivation): the test above holds only for the row as it is now.
      if (aktif_kullanici(c.con, ad) == kullanici) break;
      serbest.birak();
    }
  }

  GIRIS_SINIRI.basarili(ip, kadi);
  const std::optional<int64_t> istenen =
      tamsayi(c.govde.contains("firma_id") ? c.govde["firma_id"] : Json(nullptr));
  Json fid = nullptr;
  if (istenen) {
    Json v = tek(c.con, "SELECT id FROM firma WHERE id=? AND aktif=1", Json::array({*istenen}));
    if (v.is_number_integer() && v.get<int64_t>() != 0) fid = v;
  }
  if (fid.is_null()) {
    Json v = tek(c.con, "SELECT id FROM firma WHERE aktif=1 ORDER BY id LIMIT 1");
    if (v.is_number_integer() && v.get<int64_t>() != 0) fid = v;
  }
  oturum_ac(c, kullanici["id"].get<int64_t>(), fid);
  return Json{{"tamam", true}};
}

// GET /api/giris-firmalar: the active companies by the bytes of their title.
Yanit r_giris_firmalar(Baglam& c) {
  auto q = c.con.calistir("SELECT id, unvan FROM firma WHERE aktif=1 ORDER BY unvan");
  return satirlar(q);
}

// POST /api/cikis: ends the caller's session, if any, and always clears the
// cookie.
Yanit r_cikis(Baglam& c) {
  if (c.kul.is_object() && c.kul.contains("token"))
    c.con.calistir("DELETE FROM oturum WHERE token=?", Json::array({c.kul["token"]}));
  c.cerez = "";
  return Json{{"tamam", true}};
}

// POST /api/firma-sec: the session works on another active company from the
// next request on.
Yanit r_firma_sec(Baglam& c) {
  const std::optional<int64_t> fid = tamsayi(c.govde.contains("id") ? c.govde["id"] : Json(nullptr));
  if (!fid || tek(c.con, "SELECT COUNT(*) FROM firma WHERE id=? AND aktif=1", Json::array({*fid})) == 0)
    throw Hata("Firma bulunamadı");
  c.con.calistir("UPDATE oturum SET firma_id=? WHERE token=?", Json::array({*fid, c.kul["token"]}));
  return Json{{"tamam", true}};
}
