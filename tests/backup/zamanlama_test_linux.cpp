// The timer's thread as the system lists it (/proc/self/task).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "yedek_ortak.h"

// The thread is named "yedek" and is gone once the timer is stopped.
TEST(YedekZamanlayici, IsParcacigiAdliDurduruncaBiter) {
  const auto bas = std::chrono::steady_clock::now();
  {
    YedekZamanlayici z(std::chrono::minutes(30), [] {});
    auto adli_var = [] {
      for (const auto& e : fs::directory_iterator("/proc/self/task"))
        if (dosya_oku(e.path() / "comm") == "yedek\n") return true;
      return false;
    };
    bool bulundu = false;
    for (int i = 0; i < 200 && !(bulundu = adli_var()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(bulundu);
    z.durdur();
    EXPECT_FALSE(adli_var());
    z.durdur();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::seconds(5));
}
