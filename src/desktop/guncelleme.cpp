/*
 * Keeps the latest update-check result as an immutable shared snapshot: a reader copies the
 * pointer under the mutex and keeps its state alive while a writer swaps in another. It also
 * splits the comma-separated host setting once and builds the list of allowed origins from it on
 * each call.
 */
#include "desktop/guncelleme.h"

#include <mutex>

#include "istek/ayarlar.h"

namespace {
std::mutex _kilit;
std::shared_ptr<const GuncellemeSonucu> _sonuc = std::make_shared<const GuncellemeSonucu>(
    GuncellemeSonucu{nullptr, nullptr, nullptr});
}  // namespace

std::shared_ptr<const GuncellemeSonucu> guncelleme_oku() {
  std::lock_guard<std::mutex> k(_kilit);
  return _sonuc;
}

void guncelleme_yaz(GuncellemeSonucu yeni) {
  auto p = std::make_shared<const GuncellemeSonucu>(std::move(yeni));
  std::lock_guard<std::mutex> k(_kilit);
  _sonuc = std::move(p);
}

const char* const GUNCELLEME_ADRESI = PV_GUNCELLEME_MANIFEST;

const std::vector<std::string>& guncelleme_izinli() {
  static const std::vector<std::string> liste = [] {
    std::vector<std::string> l;
    std::string metin = PV_GUNCELLEME_IZINLI;
    // With "a,,b" the parts start at 0, 2 and 3; the empty one at 2 is dropped.
    for (size_t bas = 0; bas <= metin.size();) {
      size_t son = metin.find(',', bas);
      if (son == std::string::npos) son = metin.size();
      if (son > bas) l.push_back(metin.substr(bas, son - bas));
      bas = son + 1;
    }
    return l;
  }();
  return liste;
}

std::vector<std::string> guncelleme_kokleri() {
  std::vector<std::string> kokler;
  for (const auto& makine : guncelleme_izinli()) kokler.push_back("https://" + makine);
  if (!KURULU) {
    kokler.push_back("http://127.0.0.1");
    kokler.push_back("http://localhost");
  }
  return kokler;
}
