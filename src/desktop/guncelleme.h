#pragma once
// The last result of the update check, shared by the update thread (the
// only writer, which replaces it as a whole) and the status answer; and the
// addresses the check and the update notice may point to.
#include <memory>
#include <string>
#include <vector>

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

// The manifest address of the installed program, a build setting
// (PV_GUNCELLEME_MANIFEST).
extern const char* const GUNCELLEME_ADRESI;
// The host names that update addresses may point to, lower case and
// matched exactly: a build setting (PV_GUNCELLEME_IZINLI).
const std::vector<std::string>& guncelleme_izinli();
// The trusted origins as "scheme://host": https to each allowed host, and
// in a development run also http to 127.0.0.1 and localhost. The update
// check and the update notice of the page test an address against these.
std::vector<std::string> guncelleme_kokleri();
