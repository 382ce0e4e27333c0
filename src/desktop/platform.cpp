// What the platform layer offers alike on every system, built on its calls.
#include "desktop/platform.h"

std::optional<std::string> dolu_ortam(const Platform& p, const std::string& ad) {
  auto d = p.ortam(ad);
  if (!d || d->empty()) return std::nullopt;
  return d;
}
