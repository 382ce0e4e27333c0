#pragma once
// Helpers shared by the files of this folder only.
#include <cstdint>
#include <string>

#include "istek/baglam.h"
#include "storage/hata.h"
#include "storage/json.h"
#include "storage/yardimci.h"

namespace isb {

// A body member counts as set when it is there and is not empty in the
// sense of bos_mu (null, false, 0, "", [] or {}).
inline bool ayarli(const Json& g, const char* ad) {
  auto it = g.find(ad);
  return it != g.end() && !bos_mu(*it);
}

// A text member: the empty text when it is not set, else the text trimmed
// at both ends. A set value that is not text is refused with 400.
inline std::string metin(const Json& g, const char* ad) {
  auto it = g.find(ad);
  if (it == g.end() || bos_mu(*it)) return "";
  if (!it->is_string()) throw Hata("Geçersiz değer: " + metni(*it));
  return kirp(it->get_ref<const std::string&>());
}

// The digits of a path group as an id; none when too large to name any row.
inline std::optional<int64_t> yol_id(const Baglam& c) { return yol_sayisi(c.m.at(0)); }

}  // namespace isb
