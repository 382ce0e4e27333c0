/*
 * Publishes an immutable result through a mutex-guarded shared pointer, which readers copy and a
 * write replaces.
 */
#include "server/guncelleme.h"

#include <mutex>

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
  // The new result is already built here, so readers wait only for the swap.
  std::lock_guard<std::mutex> k(_kilit);
  _sonuc = std::move(p);
}
