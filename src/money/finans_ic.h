#pragma once
// Helpers shared by the files of this folder only.
#include <cstdint>
#include <string>

#include "istek/baglam.h"
#include "storage/hata.h"
#include "storage/json.h"
#include "storage/yardimci.h"

namespace para_ic {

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
