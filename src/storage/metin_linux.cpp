// Default lower-casing through ICU's root case map.
#include <unicode/ucasemap.h>

#include <stdexcept>

#include "storage/metin.h"

std::string kucuk_harf(std::string_view s) {
  if (s.empty()) return {};
  struct Harita {
    UCaseMap* h = nullptr;
    Harita() {
      UErrorCode e = U_ZERO_ERROR;
      h = ucasemap_open("", 0, &e);
    }
    ~Harita() { ucasemap_close(h); }
  };
  // One map per thread, opened at that thread's first non-empty call and closed when the thread
  // ends.
  static thread_local Harita tutucu;
  UCaseMap* harita = tutucu.h;
  if (!harita) throw std::runtime_error("ICU büyük/küçük harf haritası açılamadı");
  // Lower-casing can lengthen the text: "İ" grows from two bytes to three, so 16 of them just fit
  // in 32 + 16 bytes, while 17 need 51 where 50 are given.
  std::string out(s.size() + 16, '\0');
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = ucasemap_utf8ToLower(harita, out.data(), static_cast<int32_t>(out.size()), s.data(),
                                   static_cast<int32_t>(s.size()), &e);
  if (e == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n), '\0');
    // ICU does nothing when handed a failed code, so it is cleared before the retry with the
    // length `n` that the first call reported.
    e = U_ZERO_ERROR;
    n = ucasemap_utf8ToLower(harita, out.data(), n, s.data(), static_cast<int32_t>(s.size()), &e);
  }
  if (U_FAILURE(e)) throw std::runtime_error(std::string("ICU küçük harf hatası: ") + u_errorName(e));
  out.resize(static_cast<size_t>(n));
  return out;
}
