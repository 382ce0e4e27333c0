#include "server/isleyici.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <regex>

#include "server/ayarlar.h"
#include "server/json_yaz.h"
#include "server/kasiyer.h"
#include "server/oturum.h"
#include "server/rota.h"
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

// Depth- and size-limited DOM builder for request bodies.
class _SinirliSax : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Taban = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit _SinirliSax(Json& j) : Taban(j, false) {}
  bool null() { return say() && Taban::null(); }
  bool boolean(bool v) { return say() && Taban::boolean(v); }
  bool number_integer(Json::number_integer_t v) { return say() && Taban::number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return say() && Taban::number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& m) { return say() && Taban::number_float(v, m); }
  bool string(Json::string_t& v) { return say() && Taban::string(v); }
  bool binary(Json::binary_t& v) { return say() && Taban::binary(v); }
  bool key(Json::string_t& v) { return say() && Taban::key(v); }
  bool start_object(std::size_t n) {
    if (++derinlik_ > EN_DERIN || !say()) return false;
    return Taban::start_object(n);
  }
  bool end_object() {
    --derinlik_;
    return Taban::end_object();
  }
  bool start_array(std::size_t n) {
    if (++derinlik_ > EN_DERIN || !say()) return false;
    return Taban::start_array(n);
  }
  bool end_array() {
    --derinlik_;
    return Taban::end_array();
  }
  template <class E>
  bool parse_error(std::size_t, const std::string&, const E&) {
    hatali_ = true;
    return false;
  }
  bool hatali() const { return hatali_ || Taban::is_errored(); }
  bool cok_buyuk() const { return deger_ > EN_COK_DEGER; }

 private:
  bool say() { return ++deger_ <= EN_COK_DEGER; }
  size_t deger_ = 0;
  int derinlik_ = 0;
  bool hatali_ = false;
};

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

Json govde_coz(const std::string& govde) {
  if (!utf8_gecerli(govde) || govde.rfind("\xEF\xBB\xBF", 0) == 0) throw Hata("Geçersiz veri");
  Json j;
  _SinirliSax sax(j);
  const bool tamam = Json::sax_parse(govde, &sax, nlohmann::detail::input_format_t::json, true);
  if (sax.cok_buyuk()) throw Hata("İstek çok büyük", 413);
  if (!tamam || sax.hatali()) throw Hata("Geçersiz veri");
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
  auto cerezler = cerezleri_oku(cerez_basligi.value_or(""));
  if (!cerezler) return std::nullopt;
  auto it = cerezler->find(CEREZ);
  if (it == cerezler->end()) return std::nullopt;
  return it->second;
}

std::optional<Gonderi> Isleyici::on_denetim(const IstekBasi& bas, uint64_t uzunluk) const {
  if (uzunluk > govde_siniri(bas)) {
    Gonderi c = _hata(413, "İstek çok büyük");
    c.kapat = true;
    return c;
  }
  // Only names of this computer may address the server, so that a page
  // elsewhere cannot reach the books through DNS rebinding.
  if (!host_uygun(bas.host, ayar_.lan, ayar_.makine_adlari)) {
    Gonderi c = _hata(403, "Geçersiz istek");
    c.kapat = true;
    return c;
  }
  if (bas.metod == "GET") return std::nullopt;
  const std::string yol = yol_ayir(bas.hedef);
  if (yol.rfind("/api/", 0) != 0) return std::nullopt;
  // A write that is refused here is not read at all.
  std::optional<Gonderi> c;
  if (!_yazma_var(bas))
    c = _hata(403, "Geçersiz istek");
  else if (!_rota_bul(bas.metod, yol, nullptr))
    c = _hata(404, "Bulunamadı");
  if (c) c->kapat = true;
  return c;
}

uint64_t Isleyici::govde_siniri(const IstekBasi& bas) const {
  if (bas.metod == "GET") return EN_BUYUK_JSON;
  const std::string yol = yol_ayir(bas.hedef);
  if (yol.rfind("/api/", 0) != 0) return EN_BUYUK_JSON;
  const Rota* r = _rota_bul(bas.metod, yol, nullptr);
  return r && r->ham ? EN_BUYUK_GOVDE : EN_BUYUK_JSON;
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
  if (!_port_eki(std::string_view(h).substr(son))) return false;
  if (ad == "127.0.0.1" || ad == "localhost" || ad == "[::1]") return true;
  if (!lan) return false;
  if (ip6) return true;
  in_addr a4;
  if (::inet_pton(AF_INET, ad.c_str(), &a4) == 1) return true;
  return !ad.empty() && std::find(makine_adlari.begin(), makine_adlari.end(), ad) != makine_adlari.end();
}

Gonderi Isleyici::isle(const IstekBasi& bas, std::string govde) {
  const std::string yol = yol_ayir(bas.hedef);
  const std::string& metod = bas.metod;
  if (yol.rfind("/api/", 0) != 0) {
    if (metod == "GET") return statik(yol);
    return _hata(404, "Bulunamadı");
  }
  if (metod != "GET" && !_yazma_var(bas)) return _hata(403, "Geçersiz istek");
  auto q = sorgu_coz(sorgu_ayir(bas.hedef));
  std::smatch eslesme;
  const Rota* rota = _rota_bul(metod, yol, &eslesme);
  if (!rota) return _hata(404, "Bulunamadı");
  std::vector<std::string> m;
  for (size_t i = 1; i < eslesme.size(); ++i) m.push_back(eslesme[i].str());

  std::unique_lock<std::mutex> kilit;
  if (metod != "GET") kilit = std::unique_lock<std::mutex>(db_.kilit);
  // A kept connection, or a new one; a failure releases the lock and ends
  // the request. It goes back when the request is done.
  std::optional<OduncBaglanti> odunc;
  odunc.emplace(db_.havuz.al());
  Baglanti* con = &**odunc;

  std::optional<Gonderi> hata;
  std::optional<Yanit> sonuc;
  std::optional<std::string> cerez;
  try {
    Json j = Json::object();
    if (!govde.empty() && !rota->ham && metod != "GET") j = govde_coz(govde);
    const auto tok = token(bas.cerez);
    Json kul = tok ? oturum_yukle(*con, *tok) : Json(nullptr);
    Baglam c(*con, std::move(kul), std::move(q), std::move(j), std::move(m),
             rota->ham ? std::optional<std::string>(std::move(govde)) : std::nullopt);
    c.ip = bas.ip;
    if (kilit.owns_lock()) c.yazma_kilidi = &kilit;
    if (rota->yetki != Yetki::acik) {
      if (c.kul.is_null()) throw Hata("Oturumunuz sona erdi, lütfen tekrar giriş yapın", 401);
      if (rota->yetki == Yetki::yonetici && c.kul.value("rol", "") != "yonetici")
        throw Hata("Bu işlem için yönetici yetkisi gerekir", 403);
      if (rota->yetki == Yetki::oturum) {
        const Json& f = c.kul["firma_id"];
        if (f.is_null() || (f.is_number() && f.get<double>() == 0))
          throw Hata("Lütfen bir firma seçin", 401);
      }
    }
    const bool kasiyer = c.kul.is_object() && c.kul.value("rol", "") == "kasiyer";
    if (kasiyer) kasiyer_kapisi(c, metod, yol);
    // A reading request sees one state of the books in all its statements,
    // so that a write committed meanwhile cannot tear its answer.
    if (metod == "GET") con->calistir("BEGIN");
    Yanit y = rota->isleyici(c);
    if (kasiyer && !y.dosya) y.deger = kasiyer_suz(yol, std::move(y.deger));
    con->commit();
    sonuc = std::move(y);
    cerez = c.cerez;
  } catch (const Hata& e) {
    con->rollback();
    hata = _hata(e.kod, e.mesaj);
  } catch (const VeritabaniHatasi& e) {
    con->rollback();
    if (e.kisit()) {
      hata = _hata(400, std::string("Kayıt kurallara uymuyor: ") + e.what());
    } else if (const char* disk = disk_hatasi_metni(e.kod)) {
      // A full disk or a failing drive is the user's to mend: say so in
      // plain words (the database's own text is for the log).
      std::cerr << "Disk hatası (" << metod << " " << yol << "): " << e.what() << std::endl;
      hata = _hata((e.kod & 0xff) == SQLITE_FULL ? 507 : 503, disk);
    } else {
      std::cerr << "Beklenmeyen hata (" << metod << " " << yol << "): " << e.what() << std::endl;
      hata = _hata(500, std::string("Beklenmeyen hata: ") + e.what());
    }
  } catch (const std::exception& e) {
    con->rollback();
    std::cerr << "Beklenmeyen hata (" << metod << " " << yol << "): " << e.what() << std::endl;
    hata = _hata(500, std::string("Beklenmeyen hata: ") + e.what());
  }
  odunc.reset();
  if (kilit.owns_lock()) kilit.unlock();
  if (hata) return std::move(*hata);

  std::vector<std::pair<std::string, std::string>> ek;
  if (cerez) {
    if (!cerez->empty())
      ek.emplace_back("Set-Cookie", std::string(CEREZ) + "=" + *cerez +
                                        "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" +
                                        std::to_string(OTURUM_SURE * 30));
    else
      ek.emplace_back("Set-Cookie", std::string(CEREZ) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
  }
  if (sonuc->dosya) {
    ek.emplace_back("Content-Disposition", "attachment; filename=\"" + sonuc->dosya->ad + "\"");
    return gonder(200, std::move(sonuc->dosya->veri), std::move(sonuc->dosya->tip), std::move(ek));
  }
  if (sonuc->metin) return gonder(200, std::move(*sonuc->metin), JSON_TIPI, std::move(ek));
  return json(sonuc->deger, 200, std::move(ek));
}
