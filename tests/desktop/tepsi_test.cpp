// Tray mode's loop: it ends on `kapat` from any thread, also one that came
// first, and on the end of the desktop session, which runs `kapanis` once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "desktop/masaustu.h"


TEST(Tepsi, AlanlariSaklar) {
  Tepsi t("http://127.0.0.1:8766", {"http://192.168.1.5:8766"}, "/ev/veri", true);
  EXPECT_EQ(t.url, "http://127.0.0.1:8766");
  EXPECT_EQ(t.ag, std::vector<std::string>{"http://192.168.1.5:8766"});
  EXPECT_EQ(t.klasor, "/ev/veri");
  EXPECT_TRUE(t.bilgi);
  EXPECT_FALSE(t.kapanis);
  EXPECT_FALSE(t.kapatildi);
}

TEST(Tepsi, OncedenGelenKapatKaybolmaz) {
  Tepsi t("u", {}, "k", false);
  int kapanis = 0;
  t.kapanis = [&] { ++kapanis; };
  // The request comes before the loop starts and must be remembered; if it were lost, `calistir`
  // would wait here with nothing left to end it.
  t.kapat();
  t.calistir();
  EXPECT_TRUE(t.kapatildi);
  EXPECT_EQ(kapanis, 0);
}

TEST(Tepsi, BaskaIsParcacigindanKapat) {
  Tepsi t("u", {}, "k", false);
  // Taken before the thread starts, so the measured time covers its whole 100 ms sleep and a loop
  // that ends early fails.
  auto bas = std::chrono::steady_clock::now();
  std::thread is([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.kapat();
  });
  t.calistir();
  is.join();
  EXPECT_GE(std::chrono::steady_clock::now() - bas, std::chrono::milliseconds(100));
  EXPECT_TRUE(t.kapatildi);
  // Once the loop has ended a further request has no effect.
  t.kapat();
}

TEST(Tepsi, OturumSonuKapanisiCalistirir) {
  for (int sinyal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sinyal);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sinyal);
    // Blocked first, so the signal stays pending until `calistir` takes it; unblocked, its default
    // action would end the test process.
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    Tepsi t("u", {}, "k", false);
    int kapanis = 0;
    bool kapatildi_once = false;
    t.kapanis = [&] {
      ++kapanis;
      // Read inside the callback, because after the loop the flag no longer shows whether it was
      // set before `kapanis` ran.
      kapatildi_once = t.kapatildi;
    };
    pthread_kill(pthread_self(), sinyal);
    t.calistir();
    EXPECT_EQ(kapanis, 1);
    EXPECT_TRUE(kapatildi_once);
    EXPECT_TRUE(t.kapatildi);
  }
}

TEST(Tepsi, KapanisHatasiDonguyuBitirirYazilir) {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  Tepsi t("u", {}, "k", false);
  // The exception must stay inside `calistir`, which still returns; only the text on stderr,
  // matched as a substring, tells of the failure.
  t.kapanis = [] { throw std::runtime_error("durdurulamadı"); };
  pthread_kill(pthread_self(), SIGTERM);
  testing::internal::CaptureStderr();
  t.calistir();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("durdurulamadı"), std::string::npos);
}
