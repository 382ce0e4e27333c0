#pragma once
// Helpers shared by the files of this folder only.
#include <cstdint>
#include <string>

#include "server/baglam.h"
#include "storage/hata.h"
#include "storage/json.h"
#include "storage/yardimci.h"

namespace para_ic {

inline const Json& uye(const Json& g, const char* ad) {
  static const Json BOS = nullptr;
  if (!g.is_object()) return BOS;
  auto it = g.find(ad);
  return it == g.end() ? BOS : *it;
}

// A text member of a body, trimmed: empty values give the empty text; any
// other value that is not text is refused "Geçersiz veri" (400).
inline std::string metin(const Json& g, const char* ad) {
  const Json& v = uye(g, ad);
  if (bos_mu(v)) return "";
  if (!v.is_string()) throw Hata("Geçersiz veri");
  return kirp(v.get_ref<const std::string&>());
}

// A text or null, as a column value: the empty text is stored as null.
inline Json bos_ise_null(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

// The id of the path's first group; an id beyond 64 bits names no row.
inline std::optional<int64_t> yol_id(const Baglam& c) { return c.m.empty() ? std::nullopt : yol_sayisi(c.m[0]); }

inline Json tamam() {
  Json j = Json::object();
  j["tamam"] = true;
  return j;
}

}  // namespace para_ic
