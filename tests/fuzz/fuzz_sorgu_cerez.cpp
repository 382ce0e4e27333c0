// The readers of a request target and of the Cookie header on arbitrary
// text. Decoded query names and values are always valid UTF-8; the session
// token is what the cookie reader found under the session cookie's name.
#include "fuzz_ortak.h"
#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "server/isleyici.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string s(reinterpret_cast<const char*>(veri), boyut);

  const std::string yol = yol_ayir(s);
  sart(yol.find_first_of("?#") == std::string::npos, "yolda ? veya # kaldı");
  sart(yol.size() <= s.size(), "yol hedeften uzun");
  const std::string sorgu = sorgu_ayir(s);
  sart(sorgu.find('#') == std::string::npos, "sorguda # kaldı");
  for (const std::string& metin : {s, sorgu}) {
    for (const auto& [ad, deger] : sorgu_coz(metin)) {
      sart(utf8_gecerli(ad) && utf8_gecerli(deger), "sorgu çözümü geçersiz UTF-8 verdi");
      sart(!deger.empty(), "boş değerli bir çift kaldı");
    }
  }

  const auto cerezler = cerezleri_oku(s);
  const auto tok = Isleyici::token(s);
  const auto it = cerezler.find(CEREZ);
  sart(it == cerezler.end() ? !tok : tok == it->second, "oturum çerezi okuyucuyla uyuşmuyor");
  // Whatever stands before it, our cookie after a ";" is read as it is.
  sart(Isleyici::token(s + "; " + CEREZ + "=belirtec") == "belirtec", "yabancı çerez oturumu düşürdü");
  return 0;
}
