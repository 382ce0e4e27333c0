#pragma once
// The last result of the update check, shared by the update thread (the
// only writer, which replaces it as a whole) and the status answer.
#include <memory>

#include "storage/json.h"

struct GuncellemeSonucu {
  // null until a check succeeds; else {surum, tarih, notlar, indir, yeni}.
  Json veri;
  Json hata;   // the last failure's text, or null
  Json zaman;  // the time of the last check, or null
};

// The current result (never null; all members null before the first check).
std::shared_ptr<const GuncellemeSonucu> guncelleme_oku();
// Replaces the result as a whole.
void guncelleme_yaz(GuncellemeSonucu yeni);
