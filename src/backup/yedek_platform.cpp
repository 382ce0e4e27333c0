// The backups' platform of the process, and the tests' substitute for it.
#include "backup/yedek_platform.h"

#include <atomic>

namespace {

std::atomic<YedekPlatform*> _etkin{nullptr};

}  // namespace

YedekPlatform& yedek_platformu() {
  YedekPlatform* p = _etkin.load();
  return p ? *p : sistem_yedek_platformu();
}

YedekPlatform* yedek_platformu_degistir(YedekPlatform* yeni) {
  YedekPlatform* eski = _etkin.exchange(yeni);
  return eski ? eski : &sistem_yedek_platformu();
}
