// User administration and the password change.
#include <algorithm>
#include <string>

#include "accounts/govde.h"
#include "accounts/hesaplar.h"
#include "istek/kilit_birak.h"
#include "istek/oturum.h"
#include "istek/roller.h"
#include "storage/hata.h"
#include "storage/kripto.h"
#include "storage/yardimci.h"

namespace {

bool ayni_hash(const std::string& a, const std::string& b) {
  return sabit_sureli_esit(a, b);
}

// The password text of a body member, read only where it is used.
std::string sifre_metni(const Json& g, const char* ad) { return govde_metni(g, ad, false); }

// Documents and the cashier's report know their users by display name, so
// two users must not share one; names are compared in Turkish lower case.
void ad_bos_olmali(Baglanti& con, const std::string& ad, int64_t haric_id) {
  if (tek(con, "SELECT COUNT(*) FROM kullanici WHERE trlow(ad)=trlow(?) AND id<>?", Json::array({ad, haric_id})) !=
      0)
    throw Hata("Bu ad başka bir kullanıcıda kayıtlı; her kullanıcının adı farklı olmalı");
}

}  // namespace

// GET /api/kullanicilar: every user, inactive ones too, never a hash or a salt.
Yanit r_kullanicilar(Baglam& c) {
  auto q = c.con.calistir("SELECT id, ad, kullanici_adi, rol, aktif, son_giris FROM kullanici ORDER BY ad");
  return satirlar(q);
}

// PUT /api/kullanicilar/(\d+) edits a user, POST /api/kullanicilar (or the
// id 0) creates one. An edit sets name, sign-in name, role and active state
// all at once; a new password there ends the user's other sessions, and
// deactivation ends all of them.
Yanit r_kullanici_kaydet(Baglam& c) {
  const Json& g = c.govde;
  const std::string ad = govde_metni(g, "ad", true);
  const std::string kadi = govde_metni(g, "kullanici_adi", true);
  std::string rol = "kullanici";
  if (auto it = g.find("rol"); it != g.end() && it->is_string() &&
                               std::find(ROLLER.begin(), ROLLER.end(), it->get<std::string>()) != ROLLER.end())
    rol = it->get<std::string>();
  const int aktif = !g.contains("aktif") ? 1 : (bos_mu(g["aktif"]) ? 0 : 1);

  int64_t id = 0;
  bool yok = false;  // a path number too large to name any user
  if (!c.m.empty()) {
    const std::optional<int64_t> k = hesap::yol_kimligi(c.m[0]);
    if (k) id = *k;
    else yok = true;
  }
  if (ad.empty() || kadi.empty()) throw Hata("Ad ve kullanıcı adı zorunludur");
  const bool duzenleme = yok || id != 0;
  const int64_t ben = kullanici_id(c);

  if (duzenleme) {
    if (!yok && id == ben && (rol != "yonetici" || aktif == 0))
      throw Hata("Kendi yönetici yetkinizi kaldıramazsınız");
    // The password is used only after the names are stored; a value that is
    // no text fails there, not here.
    std::string sifre;
    bool sifre_metin = true;
    try {
      sifre = sifre_metni(g, "sifre");
    } catch (const Hata&) {
      sifre_metin = false;
    }
    // A valid new password is hashed with the write lock let go; every test
    // that reads the tables comes after the lock is back.
    std::pair<std::string, std::string> hash;
    if (sifre_metin && karakter_sayisi(sifre) >= 4) {
      KilitBirak serbest(c);
      hash = sifre_hash(sifre);
    }
    if (yok || tek(c.con, "SELECT COUNT(*) FROM kullanici WHERE id=?", Json::array({id})) == 0)
      throw Hata("Kullanıcı bulunamadı", 404);
    ad_bos_olmali(c.con, ad, id);
    c.con.calistir("UPDATE kullanici SET ad=?, kullanici_adi=?, rol=?, aktif=? WHERE id=?",
                   Json::array({ad, kadi, rol, aktif, id}));
    if (!sifre_metin) (void)sifre_metni(g, "sifre");
    if (!sifre.empty()) {
      if (karakter_sayisi(sifre) < 4) throw Hata("Şifre en az 4 karakter olmalı");
      c.con.calistir("UPDATE kullanici SET sifre_hash=?, tuz=? WHERE id=?",
                     Json::array({hash.first, hash.second, id}));
      oturumlari_kapat(c.con, id, id == ben ? c.kul["token"].get<std::string>() : std::string());
    }
    if (aktif == 0) oturumlari_kapat(c.con, id);
    return Json{{"id", id}};
  }

  const std::string sifre = sifre_metni(g, "sifre");
  if (karakter_sayisi(sifre) < 4) throw Hata("Şifre en az 4 karakter olmalı");
  std::pair<std::string, std::string> hash;
  {
    KilitBirak serbest(c);
    hash = sifre_hash(sifre);
  }
  ad_bos_olmali(c.con, ad, 0);
  int64_t yeni;
  try {
    yeni = c.con
               .calistir("INSERT INTO kullanici (ad, kullanici_adi, sifre_hash, tuz, rol, aktif) VALUES (?, ?, ?, ?, ?, ?)",
                         Json::array({ad, kadi, hash.first, hash.second, rol, aktif}))
               .son_id();
  } catch (const VeritabaniHatasi& e) {
    if (e.kisit()) throw Hata("Bu kullanıcı adı zaten var");
    throw;
  }
  return Json{{"id", yeni}};
}

// POST /api/sifre-degistir: the caller's own password, after the current
// one. The caller's other sessions end; this one goes on.
Yanit r_sifre(Baglam& c) {
  const int64_t uid = kullanici_id(c);
  const auto satir = [&] {
    auto q = c.con.calistir("SELECT sifre_hash, tuz FROM kullanici WHERE id=?", Json::array({uid}));
    auto r = q.satir();
    return r ? *r : Json(nullptr);
  };
  std::pair<std::string, std::string> yeni_hash;
  {
    KilitBirak serbest(c);
    for (;;) {
      const Json once = satir();
      if (once.is_null()) throw Hata("Mevcut şifre hatalı");
      const std::string eski = sifre_metni(c.govde, "eski");
      if (!ayni_hash(sifre_hash(eski, once["tuz"].get<std::string>()).first,
                     once["sifre_hash"].get<std::string>()))
        throw Hata("Mevcut şifre hatalı");
      const std::string yeni = sifre_metni(c.govde, "yeni");
      if (karakter_sayisi(yeni) < 4) throw Hata("Yeni şifre en az 4 karakter olmalı");
      yeni_hash = sifre_hash(yeni);
      serbest.geri_al();
      // Tested against the row as it was while the lock was free.
      if (satir() == once) break;
      serbest.birak();
    }
  }
  c.con.calistir("UPDATE kullanici SET sifre_hash=?, tuz=? WHERE id=?",
                 Json::array({yeni_hash.first, yeni_hash.second, uid}));
  oturumlari_kapat(c.con, uid, c.kul["token"].get<std::string>());
  return Json{{"tamam", true}};
}
