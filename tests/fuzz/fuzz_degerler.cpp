// Value helpers on arbitrary input: the input as text, and, when it reads
// as JSON, as that value and each of its members. Every helper either
// answers or refuses with its documented error; what it answers keeps its
// documented form.
#include <cmath>
#include <stdexcept>

#include "fuzz_ortak.h"
#include "istek/json_yaz.h"
#include "server/isleyici.h"
#include "storage/yardimci.h"

namespace {

bool _tarih_bicimi(const std::string& t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  const int ay = std::stoi(t.substr(5, 2)), gun = std::stoi(t.substr(8, 2));
  return t.substr(0, 4) != "0000" && ay >= 1 && ay <= 12 && gun >= 1 && gun <= 31;
}

void _dene(const Json& v) {
  const std::string ad = metni(v).substr(0, 200);
  try {
    const double d = sayi(v);
    sart(std::isfinite(d), "sayi sonlu olmayan bir sonuç verdi: " + ad);
  } catch (const Hata& e) {
    sart(e.kod == 400 && e.mesaj.rfind("Geçersiz sayı: ", 0) == 0, "sayi: beklenmeyen ret " + e.mesaj);
  }
  try {
    (void)tamsayi(v);
  } catch (const Hata& e) {
    sart(e.kod == 400 && e.mesaj.rfind("Geçersiz değer: ", 0) == 0, "tamsayi: beklenmeyen ret " + e.mesaj);
  }
  try {
    if (auto t = tarih_al(v)) {
      sart(_tarih_bicimi(*t), "tarih_al biçim dışı: " + *t);
      sart(tarih_al(Json(*t)) == t, "tarih_al kendi sonucunu okuyamadı: " + *t);
    }
  } catch (const Hata& e) {
    sart(e.kod == 400 && e.mesaj.rfind("Geçersiz tarih: ", 0) == 0, "tarih_al: beklenmeyen ret " + e.mesaj);
  }
  try {
    const double p = para(v);
    sart(std::isfinite(p), "para sonlu olmayan bir sonuç verdi: " + ad);
    sart(para(p) == p, "para iki kez yuvarlayınca değişti: " + ad);
  } catch (const std::invalid_argument&) {
  } catch (const Hata& e) {
    // a number that is not finite
    sart(e.kod == 422 && v.is_number_float() && !std::isfinite(v.get<double>()), "para: beklenmeyen ret " + e.mesaj);
  }
  const std::string k = trlow(v);
  if (v.is_string() && utf8_gecerli(v.get_ref<const std::string&>()))
    sart(utf8_gecerli(k), "trlow geçerli metinden geçersiz UTF-8 yaptı: " + ad);
  // Every answer is written through the JSON writer: it must stay valid.
  const std::string yazi = json_metni(Json{{"a", v}, {"k", k}});
  sart(utf8_gecerli(yazi), "json_metni geçersiz UTF-8 yazdı");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  const std::string s(reinterpret_cast<const char*>(veri), boyut);
  _dene(Json(s));
  (void)trlow(std::string_view(s));
  (void)kirp(s);
  sart(karakter_sayisi(kes(s, 5)) <= 5, "kes sınırı aştı");
  try {
    const Json j = govde_coz(s);
    _dene(j);
    if (j.is_structured())
      for (const auto& e : j) _dene(e);
  } catch (const Hata&) {
  }
  return 0;
}
