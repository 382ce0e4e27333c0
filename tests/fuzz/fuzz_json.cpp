// Reading a request body and writing an answer: whatever govde_coz accepts
// is written by the answer writer as valid UTF-8 JSON that reads back to
// the same value; anything else is refused with "Geçersiz veri".
#include <cmath>

#include "fuzz_ortak.h"
#include "istek/json_yaz.h"
#include "server/isleyici.h"
#include "storage/hata.h"

namespace {

// Equal as values; floats compared by value (the writer's shortest text
// reads back to the same double), integers beyond 64 bits already floats.
bool _esit(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !_esit(ia.value(), ib.value())) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!_esit(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string s(reinterpret_cast<const char*>(veri), boyut);
  Json j;
  try {
    j = govde_coz(s);
  } catch (const Hata& e) {
    sart(e.kod == 400 && e.mesaj == "Geçersiz veri", "govde_coz beklenmeyen ret: " + e.mesaj);
    // A text value holding the raw input: written as valid UTF-8 all the same.
    const std::string yazi = json_metni(Json{{"hata", s}});
    sart(utf8_gecerli(yazi), "json_metni geçersiz UTF-8 yazdı");
    sart(Json::parse(yazi).is_object(), "hata cevabı bir nesne değil");
    return 0;
  }
  const std::string yazi = json_metni(j);
  sart(utf8_gecerli(yazi), "json_metni geçersiz UTF-8 yazdı");
  sart(yazi.find('\n') == std::string::npos, "cevap tek satır değil");
  // The body's own tree builder agrees with the library's parser, member
  // order and repeated keys included.
  // A number no double holds the library refuses; the body reader takes it
  // as the largest double of its sign.
  Json kutuphane;
  try {
    kutuphane = Json::parse(s);
  } catch (const nlohmann::json::out_of_range& e) {
    sart(e.id == 406, std::string("kütüphanenin beklenmeyen reddi: ") + e.what());
    kutuphane = nullptr;
  }
  if (!kutuphane.is_null() || j.is_null())
    sart(json_metni(kutuphane) == yazi, "gövde okuyucusu kütüphaneden farklı okudu: " + yazi.substr(0, 300));
  Json geri;
  try {
    geri = govde_coz(yazi);
  } catch (const Hata&) {
    bozuk("yazılan cevap okunamadı: " + yazi.substr(0, 300));
  }
  sart(_esit(j, geri), "yazılıp okunan değer değişti: " + yazi.substr(0, 300));
  sart(json_metni(geri) == yazi, "ikinci yazım farklı: " + yazi.substr(0, 300));
  return 0;
}
