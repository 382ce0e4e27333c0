/*
 * Creates, loads and ends sessions through the `oturum` table. The plain token leaves only through
 * c.cerez; oturum_ac and oturum_yukle both pass it through oturum_ozeti, so a change to the digest
 * would orphan every stored session. Only the renewal in oturum_yukle commits here.
 */
#include "istek/oturum.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "istek/ayarlar.h"
#include "storage/kripto.h"
#include "storage/yardimci.h"

std::string yeni_token() {
  // 32 bytes give 44 Base64 characters, the last a '='; 43 remain.
  std::string t = base64(guvenli_rastgele(32));
  while (!t.empty() && t.back() == '=') t.pop_back();
  for (char& c : t) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return t;
}

std::string oturum_ozeti(std::string_view token) { return onaltilik(sha256(token)); }

void oturum_ac(Baglam& c, int64_t kullanici_id, const Json& firma_id) {
  const std::string t = yeni_token();
  c.con.calistir("INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?, ?, ?, ?)",
                 Json::array({oturum_ozeti(t), kullanici_id, firma_id, unix_simdi() + OTURUM_SURE}));
  c.con.calistir("UPDATE kullanici SET son_giris=? WHERE id=?",
                 Json::array({simdi().iso_saniye(), kullanici_id}));
  c.cerez = t;
}

Json oturum_yukle(Baglanti& con, const std::string& token) {
  if (token.empty()) return nullptr;
  const double su_an = unix_simdi();
  Json kayit;
  {
    // The inner block ends the statement before the renewal writes and commits on the same
    // connection.
    auto s = con.calistir(
        "SELECT o.token, o.firma_id, o.bitis, k.id, k.ad, k.kullanici_adi, k.rol "
        "FROM oturum o JOIN kullanici k ON k.id = o.kullanici_id "
        "WHERE o.token = ? AND o.bitis > ? AND k.aktif = 1",
        Json::array({oturum_ozeti(token), su_an}));
    auto satir = s.satir();
    if (!satir) return nullptr;
    kayit = std::move(*satir);
  }
  const double bitis = kayit["bitis"].get<double>();
  // Half of 43200 is 21600 seconds: with five hours left the session is extended to twelve from
  // now, with seven it is left alone. This spares most requests a write.
  if (bitis - su_an < OTURUM_SURE / 2.0) {
    try {
      con.calistir("UPDATE oturum SET bitis=? WHERE token=?",
                   Json::array({su_an + OTURUM_SURE, kayit["token"]}));
      con.commit();
    } catch (const VeritabaniHatasi& e) {
      // A locked, read-only or full database keeps the old expiry.
      if (!e.islem()) throw;
      con.rollback();
    }
  }
  // After a renewal, `bitis` in this record is still the expiry read before it.
  return kayit;
}

void oturumlari_kapat(Baglanti& con, int64_t kullanici_id, const std::string& haric_token) {
  con.calistir("DELETE FROM oturum WHERE kullanici_id=? AND token<>?",
               Json::array({kullanici_id, haric_token}));
}

Json firma_getir(Baglanti& con, int64_t fid) {
  auto s = con.calistir("SELECT * FROM firma WHERE id=?", Json::array({fid}));
  auto satir = s.satir();
  if (!satir) return nullptr;
  return std::move(*satir);
}
