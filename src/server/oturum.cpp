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

// The usual cookie syntax: name=value pairs separated by ";" (and blanks),
// values possibly in double quotes; the attribute names of Set-Cookie
// belong to the cookie before them, and names beginning with "$" are
// skipped. A header with an attribute before any cookie, or a bare name
// that is no flag, is refused as a whole.
std::optional<std::map<std::string, std::string>> cerezleri_oku(const std::string& h) {
  static const std::string ANAHTAR_HARF =
      "!#%&'~_`><@,:/$*+-.^|)(?}{";  // besides letters and digits ("=" ends a name here)
  static const std::string DEGER_HARF = "!#%&'~_`><@,:/$*+-.^|)(?}{=[]";
  static const std::regex TARIH(R"(^\w{3},\s[\w\d\s-]{9,11}\s[\d:]{8}\sGMT)");
  auto harf = [](char c, const std::string& ek) {
    return std::isalnum(static_cast<unsigned char>(c)) || ek.find(c) != std::string::npos;
  };
  auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  auto kucuk = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  static const std::vector<std::string> AYRILMIS = {"expires", "path",     "comment", "domain", "max-age",
                                                    "secure",  "httponly", "version", "samesite"};
  auto ayrilmis = [&](const std::string& s) {
    return std::find(AYRILMIS.begin(), AYRILMIS.end(), kucuk(s)) != AYRILMIS.end();
  };
  auto bayrak = [&](const std::string& s) { return kucuk(s) == "secure" || kucuk(s) == "httponly"; };
  auto tirnak_coz = [](const std::string& v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
    std::string o;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      if (v[i] == '\\' && i + 2 < v.size()) {
        if (i + 3 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '3' && v[i + 2] >= '0' &&
            v[i + 2] <= '7' && v[i + 3] >= '0' && v[i + 3] <= '7') {
          o.push_back(static_cast<char>((v[i + 1] - '0') * 64 + (v[i + 2] - '0') * 8 + (v[i + 3] - '0')));
          i += 3;
        } else {
          o.push_back(v[++i]);
        }
      } else {
        o.push_back(v[i]);
      }
    }
    return o;
  };

  std::map<std::string, std::string> sonuc;
  bool cerez_goruldu = false;
  size_t i = 0;
  const size_t n = h.size();
  while (i < n) {
    size_t j = i;
    while (j < n && bosluk(h[j])) ++j;
    const size_t ad_bas = j;
    while (j < n && harf(h[j], ANAHTAR_HARF)) ++j;
    if (j == ad_bas) break;  // nothing more that reads as a cookie
    std::string ad = h.substr(ad_bas, j - ad_bas);
    std::optional<std::string> deger;
    size_t k = j;
    while (k < n && bosluk(h[k])) ++k;
    if (k < n && h[k] == '=') {
      ++k;
      while (k < n && bosluk(h[k])) ++k;
      const size_t d_bas = k;
      std::smatch tm;
      if (k < n && h[k] == '"') {
        size_t e = k + 1;
        while (e < n && h[e] != '"') e += h[e] == '\\' ? 2 : 1;
        if (e >= n) break;
        k = e + 1;
      } else {
        // A date is at most 29 characters and must begin right here: the
        // match is tried at this position only, on a bounded piece, so a
        // long header costs linear time.
        const std::string kalan = h.substr(k, 64);
        if (std::regex_search(kalan, tm, TARIH, std::regex_constants::match_continuous)) {
          k += static_cast<size_t>(tm.length(0));
        } else {
          while (k < n && harf(h[k], DEGER_HARF)) ++k;
        }
      }
      deger = h.substr(d_bas, k - d_bas);
      j = k;
    }
    // The pair must end with blanks, ";" or the end of the header.
    size_t son = j;
    while (son < n && bosluk(h[son])) ++son;
    if (son < n && h[son] != ';' && son == j) break;
    if (son < n && h[son] == ';') ++son;
    i = son;

    if (ad[0] == '$') continue;
    if (ayrilmis(ad)) {
      if (!cerez_goruldu) return std::nullopt;
      if (!deger && !bayrak(ad)) return std::nullopt;
      continue;
    }
    if (!deger) return std::nullopt;
    sonuc[ad] = tirnak_coz(*deger);
    cerez_goruldu = true;
  }
  return sonuc;
}
