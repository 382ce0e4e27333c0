// The first-run set-up and the default records of a new company.
#include <cstdint>
#include <string>

#include "accounts/govde.h"
#include "accounts/hesaplar.h"
#include "istek/kilit_birak.h"
#include "istek/oturum.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

void firma_varsayilanlari(Baglanti& con, int64_t fid) {
  const int64_t kasa = con.calistir("INSERT INTO kasa (firma_id, kod, ad) VALUES (?, 'K00001', 'Merkez Kasa')",
                                    Json::array({fid}))
                           .son_id();
  con.calistir("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({kasa, fid}));
  static const char* const GRUPLAR[][2] = {{"cari", "Müşteriler"}, {"cari", "Tedarikçiler"}, {"stok", "Genel"}};
  for (const auto& g : GRUPLAR)
    con.calistir("INSERT INTO grup (firma_id, tur, ad) VALUES (?, ?, ?)", Json::array({fid, g[0], g[1]}));
}

namespace {

bool kullanici_var(Baglanti& con) { return tek(con, "SELECT COUNT(*) FROM kullanici") != 0; }

// An optional company field of the set-up, stored as sent (absent: NULL);
// the text column keeps a number as its decimal text, and a whole number
// beyond 64 bits, which the database cannot take as a number, is handed
// over as that text. Arrays and objects have no column form: Hata
// "Geçersiz veri" (400).
Json ham_alan(const Json& g, const char* ad) {
  auto it = g.find(ad);
  if (it == g.end()) return nullptr;
  if (it->is_array() || it->is_object()) throw Hata("Geçersiz veri");
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return metni(*it);
  return *it;
}

}  // namespace

void kurulum_on_denetimi(Baglanti& con) {
  if (kullanici_var(con)) throw Hata("Kurulum zaten yapılmış", 403);
}

// POST /api/kurulum: the first company with its defaults, its administrator
// and a session of that administrator on it, while no user exists.
Yanit r_kurulum(Baglam& c) {
  if (kullanici_var(c.con)) throw Hata("Kurulum zaten yapılmış", 403);
  const Json& g = c.govde;
  const std::string unvan = govde_metni(g, "unvan", true);
  const std::string ad = govde_metni(g, "ad", true);
  const std::string kadi = govde_metni(g, "kullanici_adi", true);
  if (unvan.empty() || ad.empty() || kadi.empty())
    throw Hata("Firma ünvanı, adınız ve kullanıcı adı zorunludur");
  const std::string sifre = govde_metni(g, "sifre", false);
  if (karakter_sayisi(sifre) < 4) throw Hata("Şifre en az 4 karakter olmalı");
  const Json secenek = Json::array({ham_alan(g, "vergi_dairesi"), ham_alan(g, "vergi_no"), ham_alan(g, "tel"),
                                    ham_alan(g, "adres"), ham_alan(g, "il")});

  // The hashing needs no table: it runs with the write lock let go, and the
  // test for an existing user is made again once the lock is back.
  std::pair<std::string, std::string> hash;
  {
    KilitBirak serbest(c);
    hash = sifre_hash(sifre);
  }
  if (kullanici_var(c.con)) throw Hata("Kurulum zaten yapılmış", 403);

  Json firma = Json::array({unvan});
  for (const Json& v : secenek) firma.push_back(v);
  const int64_t fid =
      c.con.calistir("INSERT INTO firma (unvan, vergi_dairesi, vergi_no, tel, adres, il) VALUES (?, ?, ?, ?, ?, ?)",
                     firma)
          .son_id();
  firma_varsayilanlari(c.con, fid);
  const int64_t uid =
      c.con.calistir("INSERT INTO kullanici (ad, kullanici_adi, sifre_hash, tuz, rol) VALUES (?, ?, ?, ?, 'yonetici')",
                     Json::array({ad, kadi, hash.first, hash.second}))
          .son_id();
  oturum_ac(c, uid, fid);
  return Json{{"tamam", true}};
}
