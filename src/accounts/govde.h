#pragma once
// Reading the request bodies of the account routes (used inside accounts/ only).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "storage/hata.h"
#include "storage/json.h"
#include "storage/yardimci.h"

namespace hesap {

// The text of body member `ad`: the empty text when it is absent or empty
// (null, false, 0, "", [] or {}), else the text itself, trimmed at both
// ends when `kirpilsin`. A value that is neither text nor empty is not
// converted: Hata "Geçersiz veri" (400), as for card and document bodies.
inline std::string metin(const Json& g, const char* ad, bool kirpilsin) {
  if (!g.is_object()) return "";
  auto it = g.find(ad);
  if (it == g.end() || bos_mu(*it)) return "";
  if (!it->is_string()) throw Hata("Geçersiz veri");
  const std::string& s = it->get_ref<const std::string&>();
  return kirpilsin ? kirp(s) : s;
}

// The id in a path group of digits; none when it does not fit in 64 bits
// (no row can have such an id).
inline std::optional<int64_t> yol_kimligi(const std::string& rakamlar) {
  try {
    size_t n = 0;
    long long v = std::stoll(rakamlar, &n, 10);
    if (n != rakamlar.size()) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace hesap
