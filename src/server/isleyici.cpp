#include "server/isleyici.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>

#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "istek/oturum.h"
#include "server/kasiyer.h"
#include "server/rota.h"
#include "storage/hareket_toplam.h"
#include "storage/hata.h"
#include "storage/havuz.h"
#include "storage/veritabani.h"

namespace {

const char* const JSON_TIPI = "application/json; charset=utf-8";
// Nesting deeper than this is refused before any tree is built, so that
// no later copy or walk of the body can exhaust the stack.
constexpr int EN_DERIN = 1000;

Gonderi _hata(int kod, const std::string& mesaj) {
  return Isleyici::json(Json{{"hata", mesaj}}, kod);
}

bool _yazma_var(const IstekBasi& b) { return b.yazma && *b.yazma == YAZMA_DEGERI; }

// Longer paths name no route. The library's regex matcher recurses once
// per character a pattern such as "(\\d+)" takes in, so a path of some
// thousand digits would exhaust a connection thread's stack; no route of
// the program comes near this length.
constexpr size_t EN_UZUN_YOL = 2048;

// The first route whose method and whole-path pattern match, or null.
const Rota* _rota_bul(const std::string& metod, const std::string& yol, std::smatch* m) {
  if (yol.size() > EN_UZUN_YOL) return nullptr;
  for (const Rota& r : ROTALAR) {
    if (r.metod != metod) continue;
    std::smatch e;
    if (std::regex_match(yol, e, r.desen)) {
      if (m) *m = std::move(e);
      return &r;
    }
  }
  return nullptr;
}

std::string _kucuk(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ":" and decimal digits, or nothing: the port part of a Host value.
bool _port_eki(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != ':') return false;
  return std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The port part of a Host value: after "]" of an IPv6 literal, else from
// the first ":"; empty when there is none.
std::string_view _port_parcasi(std::string_view h) {
  size_t son = 0;
  if (!h.empty() && h[0] == '[') {
    son = h.find(']');
    if (son == std::string_view::npos) return {};
    ++son;
  } else {
    son = std::min(h.find(':'), h.size());
  }
  return h.substr(son);
}

int _onaltilik(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string _coz(std::string_view s) {
  std::string o;
  o.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      o.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && _onaltilik(s[i + 1]) >= 0 && _onaltilik(s[i + 2]) >= 0) {
      o.push_back(static_cast<char>(_onaltilik(s[i + 1]) * 16 + _onaltilik(s[i + 2])));
      i += 2;
    } else {
      o.push_back(s[i]);
    }
  }
  return utf8_onar(o);
}

// A tree takes several times the size of its text: a body of more values
// than this (twice a card import of 50,000 full rows) is refused before
// its tree outgrows the memory of a shop's PC.
constexpr size_t EN_COK_DEGER = 2'000'000;

// The tree builder for request bodies, nesting and size limited. The
// ordered object finds a key by a linear search, so a body of many
// distinct keys would take quadratic time if members were inserted one by
// one through it: members are appended instead, and an object past a few
// keys keeps a sorted index of its own while it is built, which finds a
// repeated key (its last value wins, at the first one's place).
class _Kurucu {
 public:
  explicit _Kurucu(Json& kok) : kok_(kok) {}
  bool null() { return say() && koy(Json(nullptr)); }
  bool boolean(bool v) { return say() && koy(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return say() && koy(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return say() && koy(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return say() && koy(Json(v)); }
  bool string(Json::string_t& v) { return say() && koy(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return say() && koy(Json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    if (++derinlik_ > EN_DERIN || !say() || !koy(Json::object())) return false;
    yigin_.push_back(Kat{son_, nullptr});
    return true;
  }
  bool key(Json::string_t& ad) {
    if (!say()) return false;
    Kat& kat = yigin_.back();
    auto& nesne = kat.deger->get_ref<Json::object_t&>();
    constexpr size_t DIZIN_ESIGI = 16;
    if (!kat.dizin && nesne.size() >= DIZIN_ESIGI) {
      kat.dizin = std::make_unique<std::map<std::string, size_t, std::less<>>>();
      for (size_t i = 0; i < nesne.size(); ++i) kat.dizin->emplace((nesne.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
    }
    if (kat.dizin) {
      const auto [it, yeni] = kat.dizin->try_emplace(ad, nesne.size());
      if (!yeni) {
        uye_ = &(nesne.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
        return true;
      }
    } else {
      for (auto& [k, v] : nesne)
        if (k == ad) {
          uye_ = &v;
          return true;
        }
    }
    nesne.emplace_back(std::move(ad), nullptr);
    uye_ = &nesne.back().second;
    return true;
  }
  bool end_object() {
    --derinlik_;
    yigin_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (++derinlik_ > EN_DERIN || !say() || !koy(Json::array())) return false;
    yigin_.push_back(Kat{son_, nullptr});
    return true;
  }
  bool end_array() {
    --derinlik_;
    yigin_.pop_back();
    return true;
  }
  template <class E>
  bool parse_error(std::size_t, const std::string&, const E& e) {
    hatali_ = true;
    // 406: a number too large for a double, which JSON itself allows.
    tasma_ = e.id == 406;
    return false;
  }
  bool hatali() const { return hatali_; }
  bool tasma() const { return tasma_; }
  bool cok_buyuk() const { return deger_ > EN_COK_DEGER; }

 private:
  struct Kat {
    Json* deger;  // an object or an array being filled
    std::unique_ptr<std::map<std::string, size_t, std::less<>>> dizin;  // key -> member index
  };
  // Puts a value where the text has it: the root, the next element of the
  // array being filled, or the member whose key came last. `son_` is then
  // that value; it stays in place while it is filled, since its container
  // grows only after it is closed.
  bool koy(Json&& v) {
    if (yigin_.empty()) {
      kok_ = std::move(v);
      son_ = &kok_;
    } else if (Json& ust = *yigin_.back().deger; ust.is_array()) {
      auto& dizi = ust.get_ref<Json::array_t&>();
      dizi.push_back(std::move(v));
      son_ = &dizi.back();
    } else {
      *uye_ = std::move(v);
      son_ = uye_;
    }
    return true;
  }
  bool say() { return ++deger_ <= EN_COK_DEGER; }

  Json& kok_;
  std::vector<Kat> yigin_;
  Json* uye_ = nullptr;
  Json* son_ = nullptr;
  size_t deger_ = 0;
  int derinlik_ = 0;
  bool hatali_ = false;
  bool tasma_ = false;
};

// The body with every number literal that no double can hold (1e309)
// written as the largest double of its sign, so that such a number reaches
// the handlers as a value past every bound, refused there by name like any
// other too large amount. Strings are left as they are.
std::string _tasanlari_sinirla(std::string_view g) {
  std::string o;
  o.reserve(g.size());
  size_t i = 0;
  while (i < g.size()) {
    const char c = g[i];
    if (c == '"') {
      const size_t bas = i++;
      while (i < g.size() && g[i] != '"') i += g[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, g.size());
      o.append(g.substr(bas, i - bas));
      continue;
    }
    if (c != '-' && !(c >= '0' && c <= '9')) {
      o.push_back(c);
      ++i;
      continue;
    }
    size_t son = i + 1;
    while (son < g.size() && (std::isdigit(static_cast<unsigned char>(g[son])) || g[son] == '.' || g[son] == 'e' ||
                              g[son] == 'E' || g[son] == '+' || g[son] == '-'))
      ++son;
    const std::string_view sayi = g.substr(i, son - i);
    // Its decimal exponent: the digits before the point (less leading
    // zeros) plus the exponent. From 10^308 on it is written as the
    // largest double (the few literals there that a double still holds
    // are past every bound all the same); a smaller one stays as it is.
    const bool eksi = sayi[0] == '-';
    const size_t e = sayi.find_first_of("eE");
    const std::string_view mantis = sayi.substr(eksi ? 1 : 0, e == std::string_view::npos ? std::string_view::npos
                                                                                          : e - (eksi ? 1 : 0));
    const size_t nokta = std::min(mantis.find('.'), mantis.size());
    const std::string_view tam = mantis.substr(0, nokta);
    const std::string_view kesir = mantis.substr(std::min(nokta + 1, mantis.size()));
    const size_t ilk = tam.find_first_not_of('0');
    const size_t kesir_ilk = kesir.find_first_not_of('0');
    const bool sifir = ilk == std::string_view::npos && kesir_ilk == std::string_view::npos;
    int64_t us = ilk != std::string_view::npos ? static_cast<int64_t>(tam.size() - ilk)
                 : sifir                      ? 0
                                              : -static_cast<int64_t>(kesir_ilk);
    if (e != std::string_view::npos) {
      std::string_view u = sayi.substr(e + 1);
      const bool ust_eksi = !u.empty() && u[0] == '-';
      if (!u.empty() && (u[0] == '-' || u[0] == '+')) u.remove_prefix(1);
      int64_t ek = 0;
      for (char h : u)
        if (h >= '0' && h <= '9') ek = std::min<int64_t>(ek * 10 + (h - '0'), 1'000'000'000);
      us += ust_eksi ? -ek : ek;
    }
    const bool tasar = !sifir && us > 308;
    if (tasar)
      o.append(eksi ? "-1.7976931348623157e308" : "1.7976931348623157e308");
    else
      o.append(sayi);
    i = son;
  }
  return o;
}

}  // namespace

std::string yol_ayir(const std::string& hedef) {
  std::string s = hedef.substr(0, hedef.find_first_of("?#"));
  // An absolute target: drop "scheme://host".
  if (!s.empty() && s[0] != '/') {
    const size_t ss = s.find("://");
    if (ss != std::string::npos) {
      const size_t yb = s.find('/', ss + 3);
      s = yb == std::string::npos ? std::string() : s.substr(yb);
    }
  }
  const size_t son = s.rfind('/');
  const size_t nv = s.find(';', son == std::string::npos ? 0 : son);
  if (nv != std::string::npos) s.erase(nv);
  return s;
}

std::string sorgu_ayir(const std::string& hedef) {
  const size_t s = hedef.find('?');
  if (s == std::string::npos) return "";
  const size_t d = hedef.find('#', s);
  return hedef.substr(s + 1, d == std::string::npos ? std::string::npos : d - s - 1);
}

std::map<std::string, std::string> sorgu_coz(const std::string& sorgu) {
  std::map<std::string, std::string> q;
  size_t i = 0;
  while (i <= sorgu.size()) {
    size_t j = sorgu.find('&', i);
    if (j == std::string::npos) j = sorgu.size();
    std::string_view cift(sorgu.data() + i, j - i);
    const size_t esit = cift.find('=');
    if (esit != std::string_view::npos && esit + 1 < cift.size())
      q[_coz(cift.substr(0, esit))] = _coz(cift.substr(esit + 1));
    i = j + 1;
  }
  return q;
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

namespace {

// One parse of `metin` into `j`, nesting and size limited: true when it
// stopped only on a number too large for a double (which the caller may
// read again with _tasanlari_sinirla); Hata for anything else it refuses.
bool _ayristir(const std::string& metin, Json& j) {
  j = Json();
  _Kurucu sax(j);
  const bool tamam = Json::sax_parse(metin, &sax, nlohmann::detail::input_format_t::json, true);
  if (sax.cok_buyuk()) throw Hata("İstek çok büyük", 413);
  if (tamam && !sax.hatali()) return false;
  if (sax.tasma()) return true;
  throw Hata("Geçersiz veri");
}

}  // namespace

Json govde_coz(const std::string& govde) {
  if (!utf8_gecerli(govde) || govde.rfind("\xEF\xBB\xBF", 0) == 0) throw Hata("Geçersiz veri");
  Json j;
  if (_ayristir(govde, j) && _ayristir(_tasanlari_sinirla(govde), j)) throw Hata("Geçersiz veri");
  return j;
}

Gonderi Isleyici::gonder(int kod, std::string govde, std::string tip,
                       std::vector<std::pair<std::string, std::string>> ek) {
  Gonderi c;
  c.kod = kod;
  c.govde = std::move(govde);
  c.tip = std::move(tip);
  c.ek = std::move(ek);
  return c;
}

Gonderi Isleyici::json(const Json& veri, int kod, std::vector<std::pair<std::string, std::string>> ek) {
  return gonder(kod, json_metni(veri), JSON_TIPI, std::move(ek));
}

Gonderi Isleyici::statik(const std::string& yol) const {
  auto [govde, tip] = web_dosyasi(ayar_.paket, ayar_.web_klasoru, yol);
  return gonder(200, std::move(govde), std::move(tip));
}

std::optional<std::string> Isleyici::token(const std::optional<std::string>& cerez_basligi) {
  if (!cerez_basligi) return std::nullopt;
  const auto cerezler = cerezleri_oku(*cerez_basligi);
  auto it = cerezler.find(CEREZ);
  if (it == cerezler.end()) return std::nullopt;
  return it->second;
}

std::optional<Gonderi> Isleyici::on_denetim(IstekBasi& bas, uint64_t uzunluk, bool govde_var) const {
  auto kapatan = [](int kod, const char* mesaj) {
    Gonderi c = _hata(kod, mesaj);
    c.kapat = true;
    return c;
  };
  const std::string yol = yol_ayir(bas.hedef);
  const bool api = yol.rfind("/api/", 0) == 0;
  // A GET's body is read past and dropped; a route's limit waits for the
  // caller's session below.
  if ((bas.metod == "GET" || !api) && uzunluk > govde_siniri(bas)) return kapatan(413, "İstek çok büyük");
  // Only names of this computer may address the server, so that a page
  // elsewhere cannot reach the books through DNS rebinding.
  if (!host_uygun(bas.host, ayar_.lan, ayar_.makine_adlari)) return kapatan(403, "Geçersiz istek");
  if (!api) {
    // Nothing outside "/api/" takes a body: a write there is answered
    // from its head.
    if (bas.metod != "GET" && govde_var) return kapatan(404, "Bulunamadı");
    return std::nullopt;
  }
  // A request that is refused here is not read at all: a write without the
  // guard header or to no route, a body for a route whose rights the
  // caller's session does not give or that the route refuses from the head
  // alone, and a body past what the caller may send.
  std::optional<Gonderi> c;
  if (bas.metod != "GET" && !_yazma_var(bas))
    c = _hata(403, "Geçersiz istek");
  else if (bas.metod != "GET" && !_rota_bul(bas.metod, yol, nullptr))
    c = _hata(404, "Bulunamadı");
  else if (govde_var)
    c = yetki_denetimi(bas);
  if (!c && bas.metod != "GET" && uzunluk > govde_siniri(bas)) c = _hata(413, "İstek çok büyük");
  if (c) c->kapat = true;
  return c;
}

uint64_t Isleyici::govde_siniri(const IstekBasi& bas) const {
  if (bas.metod == "GET") return EN_BUYUK_JSON;
  const std::string yol = yol_ayir(bas.hedef);
  if (yol.rfind("/api/", 0) != 0) return ANONIM_GOVDE_SINIRI;
  const Rota* r = _rota_bul(bas.metod, yol, nullptr);
  // Without a session (none read, or none given) only a small form.
  if (!bas.kul || !bas.kul->is_object()) return ANONIM_GOVDE_SINIRI;
  return r && r->ham ? EN_BUYUK_GOVDE : EN_BUYUK_JSON;
}

bool Isleyici::ham_mi(const IstekBasi& bas) const {
  if (bas.metod == "GET") return false;
  const std::string yol = yol_ayir(bas.hedef);
  if (yol.rfind("/api/", 0) != 0) return false;
  const Rota* r = _rota_bul(bas.metod, yol, nullptr);
  return r && r->ham;
}

bool Isleyici::port_asiyor(const std::string& host) {
  const std::string_view p = _port_parcasi(host);
  if (p.size() < 2 || !_port_eki(p)) return false;
  uint64_t n = 0;
  for (char c : p.substr(1)) {
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > 65535) return true;
  }
  return false;
}

bool Isleyici::host_uygun(const std::optional<std::string>& host, bool lan,
                          const std::vector<std::string>& makine_adlari) {
  if (!host) return false;
  const std::string& h = *host;
  std::string ad;
  size_t son;
  bool ip6 = false;
  if (!h.empty() && h[0] == '[') {
    son = h.find(']');
    if (son == std::string::npos) return false;
    ++son;
    const std::string ic = h.substr(1, son - 2);
    in6_addr a6;
    if (::inet_pton(AF_INET6, ic.c_str(), &a6) != 1) return false;
    ad = _kucuk(h.substr(0, son));
    ip6 = true;
  } else {
    son = std::min(h.find(':'), h.size());
    ad = _kucuk(h.substr(0, son));
  }
  if (!_port_eki(std::string_view(h).substr(son)) || port_asiyor(h)) return false;
  if (ad == "127.0.0.1" || ad == "localhost" || ad == "[::1]") return true;
  if (!lan) return false;
  if (ip6) return true;
  in_addr a4;
  if (::inet_pton(AF_INET, ad.c_str(), &a4) == 1) return true;
  return !ad.empty() && std::find(makine_adlari.begin(), makine_adlari.end(), ad) != makine_adlari.end();
}

namespace {

// The refusal of a caller whose session (`kul`, null for none) does not
// reach the route's level, or none.
std::optional<Hata> _yetki_yok(const Rota& rota, const Json& kul) {
  if (rota.yetki == Yetki::acik) return std::nullopt;
  if (kul.is_null()) return Hata("Oturumunuz sona erdi, lütfen tekrar giriş yapın", 401);
  if (rota.yetki == Yetki::yonetici && kul.value("rol", "") != "yonetici")
    return Hata("Bu işlem için yönetici yetkisi gerekir", 403);
  if (rota.yetki == Yetki::oturum) {
    const Json& f = kul["firma_id"];
    if (f.is_null() || (f.is_number() && f.get<double>() == 0)) return Hata("Lütfen bir firma seçin", 401);
  }
  return std::nullopt;
}

// What a failed request wrote is rolled back; a connection whose rollback
// fails is closed (which discards the transaction) instead of going back.
// False when the rollback failed.
bool _geri_al(Baglanti& con, const std::string& metod, const std::string& yol) {
  try {
    con.rollback();
  } catch (const std::exception& e) {
    std::cerr << "Geri alma başarısız, bağlantı kapatılıyor (" << metod << " " << yol << "): " << e.what()
              << std::endl;
    con.kapat();
    return false;
  }
  return true;
}

const char* const ULASILAMIYOR = "Veritabanına şu an ulaşılamıyor, lütfen biraz sonra yeniden deneyin.";

// A connection of the pool, or the answer (503, logged) when none can be
// had: out of descriptors, the database file gone, and the like.
std::optional<Gonderi> _odunc_al(Veritabani& db, std::optional<OduncBaglanti>& odunc, const std::string& metod,
                                 const std::string& yol) {
  try {
    odunc.emplace(db.havuz.al());
    return std::nullopt;
  } catch (const VeritabaniHatasi& e) {
    std::cerr << "Veritabanı bağlantısı açılamadı (" << metod << " " << yol << "): " << e.what() << std::endl;
    const char* disk = disk_hatasi_metni(e.kod);
    return _hata((e.kod & 0xff) == SQLITE_FULL ? 507 : 503, disk ? disk : ULASILAMIYOR);
  } catch (const std::exception& e) {
    std::cerr << "Veritabanı bağlantısı açılamadı (" << metod << " " << yol << "): " << e.what() << std::endl;
    return _hata(503, ULASILAMIYOR);
  }
}

}  // namespace

std::optional<Gonderi> Isleyici::yetki_denetimi(IstekBasi& bas) const {
  const std::string yol = yol_ayir(bas.hedef);
  if (yol.rfind("/api/", 0) != 0) return std::nullopt;
  const Rota* rota = _rota_bul(bas.metod, yol, nullptr);
  if (!rota) return std::nullopt;
  const auto tok = token(bas.cerez);
  Json kul;
  std::optional<OduncBaglanti> odunc;
  if (tok) {
    // A route open to all is left to the dispatcher when the session
    // cannot be read here: it answers the failure itself.
    if (auto c = _odunc_al(db_, odunc, bas.metod, yol)) {
      if (rota->yetki == Yetki::acik) return std::nullopt;
      return c;
    }
    try {
      kul = oturum_yukle(**odunc, *tok);
    } catch (const std::exception& e) {
      std::cerr << "Oturum okunamadı (" << bas.metod << " " << yol << "): " << e.what() << std::endl;
      _geri_al(**odunc, bas.metod, yol);
      if (rota->yetki == Yetki::acik) return std::nullopt;
      return _hata(503, ULASILAMIYOR);
    }
  }
  bas.kul = kul;
  if (auto h = _yetki_yok(*rota, kul)) return _hata(h->kod, h->mesaj);
  if (rota->on_denetim) {
    // A failure to read is left to the dispatcher, which answers it.
    if (!odunc && _odunc_al(db_, odunc, bas.metod, yol)) return std::nullopt;
    try {
      rota->on_denetim(**odunc);
    } catch (const Hata& h) {
      return _hata(h.kod, h.mesaj);
    } catch (const std::exception& e) {
      std::cerr << "Ön denetim yapılamadı (" << bas.metod << " " << yol << "): " << e.what() << std::endl;
      _geri_al(**odunc, bas.metod, yol);
    }
  }
  return std::nullopt;
}

namespace {

// The route of an "/api/" request, with what its handler is given of the
// request target.
struct _Hedef {
  const Rota* rota = nullptr;
  std::map<std::string, std::string> q;
  std::vector<std::string> m;  // the pattern's groups
};

// Finds the route of an "/api/" request at `yol` into `h`, or gives the
// answer that ends the request before the database is touched: 403 for a
// write without the guard header (also to an unknown path), 404 when no
// route has the method and path.
std::optional<Gonderi> _hedef_bul(const IstekBasi& bas, const std::string& yol, _Hedef& h) {
  if (bas.metod != "GET" && !_yazma_var(bas)) return _hata(403, "Geçersiz istek");
  h.q = sorgu_coz(sorgu_ayir(bas.hedef));
  std::smatch eslesme;
  h.rota = _rota_bul(bas.metod, yol, &eslesme);
  if (!h.rota) return _hata(404, "Bulunamadı");
  for (size_t i = 1; i < eslesme.size(); ++i) h.m.push_back(eslesme[i].str());
  return std::nullopt;
}

// Throws the refusal of a caller whose session `kul` does not reach the
// route's level.
void _yetki_iste(const Rota& rota, const Json& kul) {
  if (auto h = _yetki_yok(rota, kul)) throw *h;
}

// The caller's session, read before the body with no lock held: the one
// the head's check read, else the cookie's (null for none). Throws
// Hata when it does not reach the route's level.
Json _oturum_oku(Baglanti& con, const IstekBasi& bas, const Rota& rota, const std::optional<std::string>& tok) {
  Json kul = bas.kul ? *bas.kul : tok ? oturum_yukle(con, *tok) : Json(nullptr);
  _yetki_iste(rota, kul);
  return kul;
}

// For a writing request: takes the write lock into `kilit`, then reads the
// session `kul` again under it, so that a sign-out or a role change
// committed meanwhile holds for it. Throws Hata when the rights are gone.
void _yazma_kilidi_al(Veritabani& db, Baglanti& con, const Rota& rota, const std::optional<std::string>& tok,
                      Json& kul, std::unique_lock<std::mutex>& kilit) {
  kilit = std::unique_lock<std::mutex>(db.kilit);
  if (tok) {
    kul = oturum_yukle(con, *tok);
    _yetki_iste(rota, kul);
  }
}

// What a handler gave: its answer and the cookie it asked for.
struct _Sonuc {
  Yanit yanit;
  std::optional<std::string> cerez;
};

// Runs the route's handler on `con` and commits: the caller's rights, the
// body parsed, for a writer the write lock, then the cashier gate and
// filter around the handler. Throws on any failure; the caller rolls back.
_Sonuc _calistir(Veritabani& db, Baglanti& con, const IstekBasi& bas, const std::string& yol, _Hedef& h,
                 const std::optional<std::string>& tok, const std::string& govde,
                 std::unique_lock<std::mutex>& kilit) {
  const Rota& rota = *h.rota;
  const std::string& metod = bas.metod;
  const bool yazan = metod != "GET";
  // The caller's rights first, then the body, both with no lock held: a
  // caller without them costs no parse, and a large body keeps no other
  // writer waiting. A writing request reads its session again under the
  // write lock.
  Json kul = _oturum_oku(con, bas, rota, tok);
  Json j = Json::object();
  if (!govde.empty() && !rota.ham && yazan) j = govde_coz(govde);
  if (yazan) _yazma_kilidi_al(db, con, rota, tok, kul, kilit);
  Baglam c(con, std::move(kul), std::move(h.q), std::move(j), std::move(h.m),
           rota.ham ? bas.ham_dosya : std::nullopt);
  c.ip = bas.ip;
  if (kilit.owns_lock()) c.yazma_kilidi = &kilit;
  const bool kasiyer = c.kul.is_object() && c.kul.value("rol", "") == "kasiyer";
  if (kasiyer) kasiyer_kapisi(c, metod, yol);
  // A reading request sees one state of the books in all its statements,
  // so that a write committed meanwhile cannot tear its answer.
  if (metod == "GET") con.calistir("BEGIN");
  Yanit y = rota.isleyici(c);
  if (kasiyer && !y.dosya) y.deger = kasiyer_suz(yol, std::move(y.deger));
  con.commit();
  return _Sonuc{std::move(y), c.cerez};
}

// The answer to a failure of a handler's run: a refusal as it was given,
// a broken rule of the books as 400, a disk fault in plain words, anything
// else as 500; the last two are logged.
Gonderi _hata_yaniti(const std::exception& e, const std::string& metod, const std::string& yol) {
  if (const auto* h = dynamic_cast<const Hata*>(&e)) return _hata(h->kod, h->mesaj);
  if (const auto* v = dynamic_cast<const VeritabaniHatasi*>(&e)) {
    if (v->kisit()) return _hata(400, std::string("Kayıt kurallara uymuyor: ") + v->what());
    if (const char* disk = disk_hatasi_metni(v->kod)) {
      // A full disk or a failing drive is the user's to mend: say so in
      // plain words (the database's own text is for the log).
      std::cerr << "Disk hatası (" << metod << " " << yol << "): " << v->what() << std::endl;
      return _hata((v->kod & 0xff) == SQLITE_FULL ? 507 : 503, disk);
    }
  }
  std::cerr << "Beklenmeyen hata (" << metod << " " << yol << "): " << e.what() << std::endl;
  return _hata(500, std::string("Beklenmeyen hata: ") + e.what());
}

// The answer of a handler that succeeded: a download, JSON text already
// written, or a JSON value; the cookie it asked for is set or cleared.
// Extra headers stand in this order: "Set-Cookie", "Content-Disposition".
Gonderi _yanit(Yanit sonuc, const std::optional<std::string>& cerez) {
  std::vector<std::pair<std::string, std::string>> ek;
  if (cerez) {
    if (!cerez->empty())
      ek.emplace_back("Set-Cookie", std::string(CEREZ) + "=" + *cerez +
                                        "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" +
                                        std::to_string(OTURUM_SURE * 30));
    else
      ek.emplace_back("Set-Cookie", std::string(CEREZ) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
  }
  if (sonuc.dosya) {
    ek.emplace_back("Content-Disposition", "attachment; filename=\"" + sonuc.dosya->ad + "\"");
    return Isleyici::gonder(200, std::move(sonuc.dosya->veri), std::move(sonuc.dosya->tip), std::move(ek));
  }
  if (sonuc.metin) return Isleyici::gonder(200, std::move(*sonuc.metin), JSON_TIPI, std::move(ek));
  return Isleyici::json(sonuc.deger, 200, std::move(ek));
}

}  // namespace

// Outside "/api/" a front-end file or 404; on a route, the handler run in
// its transaction on a connection of the pool. The write lock is released
// before a success answer is written out, and a reading request's database
// connection goes back; a writing one's goes back after the answer's
// `sonra` has run; an error answer is made while they are held.
Gonderi Isleyici::isle(const IstekBasi& bas, std::string govde) {
  const std::string yol = yol_ayir(bas.hedef);
  const std::string& metod = bas.metod;
  if (yol.rfind("/api/", 0) != 0) {
    if (metod == "GET") return statik(yol);
    return _hata(404, "Bulunamadı");
  }
  _Hedef h;
  if (auto c = _hedef_bul(bas, yol, h)) return std::move(*c);
  const auto tok = token(bas.cerez);

  // A kept connection, or a new one; it goes back when the request is
  // done, or is closed when it cannot be left clean.
  std::optional<OduncBaglanti> odunc;
  if (auto c = _odunc_al(db_, odunc, metod, yol)) return std::move(*c);
  Baglanti& con = **odunc;

  std::unique_lock<std::mutex> kilit;
  std::optional<Gonderi> hata;
  std::optional<_Sonuc> sonuc;
  try {
    sonuc.emplace(_calistir(db_, con, bas, yol, h, tok, govde, kilit));
  } catch (const std::exception& e) {
    hata = _hata_yaniti(e, metod, yol);
  }
  if (hata && !_geri_al(con, metod, yol)) hata = _hata(500, "Beklenmeyen hata: işlem geri alınamadı");
  if (hata || metod == "GET") {
    odunc.reset();
    if (kilit.owns_lock()) kilit.unlock();
    if (hata) return std::move(*hata);
    return _yanit(std::move(sonuc->yanit), sonuc->cerez);
  }
  if (kilit.owns_lock()) kilit.unlock();
  Gonderi g = _yanit(std::move(sonuc->yanit), sonuc->cerez);
  // After the answer a write's connection brings the totals it keeps up
  // to date with what it wrote, then goes back: a reader on any connection
  // that reads the snapshot they are of takes them instead of summing.
  auto yazan = std::make_shared<OduncBaglanti>(std::move(*odunc));
  odunc.reset();
  g.sonra = [yazan] { toplamlari_guncelle((**yazan).ham()); };
  return g;
}
