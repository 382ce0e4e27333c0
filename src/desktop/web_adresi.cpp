// Web addresses taken apart, the target of a redirect read against the
// address it came from, and the time left to a step of an exchange.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "desktop/https_istemci.h"

namespace {

std::string _kucuk(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A browser reads an http or https address by rules of its own: it drops
// tabs and line breaks anywhere and takes a backslash for "/", so that
// `https://a.example\@b.example/` goes to a.example while a plain reading
// finds b.example after the "@". An address holding a backslash, a blank or
// any control character is refused, so that every address this parser
// accepts names the host that a browser would go to.
bool _gecerli_karakterler(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || c == '\\';
  });
}

}  // namespace

std::optional<WebAdresi> web_adresi(const std::string& adres) {
  if (adres.empty() || !_gecerli_karakterler(adres)) return std::nullopt;
  auto ayrac = adres.find("://");
  if (ayrac == std::string::npos) return std::nullopt;
  WebAdresi a;
  a.sema = _kucuk(adres.substr(0, ayrac));
  if (a.sema != "http" && a.sema != "https") return std::nullopt;
  std::string kalan = adres.substr(ayrac + 3);
  size_t yol_basi = kalan.find_first_of("/?#");
  std::string yetki = kalan.substr(0, yol_basi);
  std::string hedef = yol_basi == std::string::npos ? "" : kalan.substr(yol_basi);
  if (auto diyez = hedef.find('#'); diyez != std::string::npos) hedef.erase(diyez);
  if (hedef.empty() || hedef[0] != '/') hedef = "/" + hedef;
  a.hedef = hedef;
  // User information before "@" is not part of the host.
  if (auto at = yetki.rfind('@'); at != std::string::npos) yetki.erase(0, at + 1);
  std::string port_metni;
  if (!yetki.empty() && yetki[0] == '[') {
    auto kapa = yetki.find(']');
    if (kapa == std::string::npos) return std::nullopt;
    a.makine = yetki.substr(1, kapa - 1);
    std::string arta = yetki.substr(kapa + 1);
    if (!arta.empty()) {
      if (arta[0] != ':') return std::nullopt;
      port_metni = arta.substr(1);
    }
  } else {
    auto iki = yetki.rfind(':');
    a.makine = yetki.substr(0, iki);
    if (iki != std::string::npos) port_metni = yetki.substr(iki + 1);
  }
  a.makine = _kucuk(a.makine);
  if (a.makine.empty()) return std::nullopt;
  a.port = a.sema == "https" ? 443 : 80;
  if (!port_metni.empty()) {
    unsigned deger = 0;
    auto [son, hata] = std::from_chars(port_metni.data(), port_metni.data() + port_metni.size(), deger);
    if (hata != std::errc() || son != port_metni.data() + port_metni.size() || deger == 0 || deger > 65535)
      return std::nullopt;
    a.port = static_cast<uint16_t>(deger);
  }
  return a;
}

std::optional<WebAdresi> yonlendirme_adresi(const WebAdresi& taban, const std::string& konum) {
  if (konum.empty() || !_gecerli_karakterler(konum)) return std::nullopt;
  if (konum.find("://") != std::string::npos) return web_adresi(konum);
  if (konum.rfind("//", 0) == 0) return web_adresi(taban.sema + ":" + konum);
  WebAdresi a = taban;
  if (konum[0] == '/') {
    a.hedef = konum;
  } else {
    std::string yol = taban.hedef.substr(0, taban.hedef.find('?'));
    a.hedef = yol.substr(0, yol.rfind('/') + 1) + konum;
  }
  if (auto diyez = a.hedef.find('#'); diyez != std::string::npos) a.hedef.erase(diyez);
  return a;
}


std::chrono::milliseconds kalan_sure(const HttpAyari& ayar) {
  const auto simdi = std::chrono::steady_clock::now();
  if (ayar.son <= simdi) return std::chrono::milliseconds(0);
  // Rounded up, so that a step is never given less than what is left.
  const auto kalan = std::chrono::ceil<std::chrono::milliseconds>(ayar.son - simdi);
  return std::min(ayar.sure, kalan);
}
