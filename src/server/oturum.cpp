#include "server/oturum.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "server/ayarlar.h"
#include "server/isleyici.h"
#include "storage/kripto.h"
#include "storage/yardimci.h"

std::string yeni_token() {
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

// Browsers send every cookie of the host, whatever program on it set it,
// so the header is read leniently: pairs split on ";", a name before the
// first "=", blanks around both trimmed, a value in double quotes
// unquoted. A piece without "=" or with an empty name is skipped, and so
// is nothing else: however a foreign pair is formed, the others stand.
std::map<std::string, std::string> cerezleri_oku(const std::string& h) {
  auto kirp = [](std::string_view s) {
    auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
    while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
    return s;
  };
  auto tirnak_coz = [](std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::string(v);
    std::string o;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      if (v[i] == '\\' && i + 2 < v.size()) ++i;
      o.push_back(v[i]);
    }
    return o;
  };
  std::map<std::string, std::string> sonuc;
  size_t i = 0;
  while (i <= h.size()) {
    size_t j = h.find(';', i);
    if (j == std::string::npos) j = h.size();
    const std::string_view cift(h.data() + i, j - i);
    const size_t esit = cift.find('=');
    if (esit != std::string_view::npos) {
      const std::string_view ad = kirp(cift.substr(0, esit));
      if (!ad.empty()) sonuc[std::string(ad)] = tirnak_coz(kirp(cift.substr(esit + 1)));
    }
    i = j + 1;
  }
  return sonuc;
}
