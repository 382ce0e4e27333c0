#pragma once
// Helpers shared by the document files of this folder only.
#include <cstdint>

#include "istek/baglam.h"
#include "storage/json.h"

// The label of a (kind, direction) pair, or null for a pair without one.
Json etiket_al(const Json& tur, const Json& yon);
// The document id of the path's first group. A number too large for any id
// is answered 404 "Belge bulunamadı".
int64_t yol_belge_id(const Baglam& c);
