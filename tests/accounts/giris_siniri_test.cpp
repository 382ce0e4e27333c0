// The sign-in attempt limiter on a controlled clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "accounts/hesaplar.h"

namespace {

class SiniriTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.saat_ayarla([this] { return zaman.load(); });
  }
  void ilerle(double sn) { zaman = zaman.load() + sn; }

  std::atomic<double> zaman{1'800'000'000.0};
  GirisSiniri s;
};

TEST_F(SiniriTest, DortHataKalanHakkiSayarBesincisiKilitler) {
  std::vector<int> hak;
  for (int i = 0; i < 5; ++i) {
    hak.push_back(s.hata("10.0.0.1", "ahmet"));
    ilerle(1);
  }
  EXPECT_EQ(hak, (std::vector<int>{4, 3, 2, 1, 0}));
  ilerle(-1);  // back to the instant of the fifth failure
  EXPECT_EQ(s.kalan("10.0.0.1", "ahmet"), 301);  // the clock has not moved at all
  ilerle(0.4);
  EXPECT_EQ(s.kalan("10.0.0.1", "ahmet"), 300);
  EXPECT_EQ(s.kalan("10.0.0.2", "ahmet"), 0);
  EXPECT_EQ(s.kalan("10.0.0.1", "mehmet"), 0);
  ilerle(299.4);  // 0.2 s of the lock left
  EXPECT_EQ(s.kalan("10.0.0.1", "ahmet"), 1);
  ilerle(0.2);  // the lock ends exactly now
  EXPECT_EQ(s.kalan("10.0.0.1", "ahmet"), 0);
  // The lock emptied the list: the whole allowance is back.
  EXPECT_EQ(s.hata("10.0.0.1", "ahmet"), 4);
}

TEST_F(SiniriTest, PencereDisindakiHatalarSayilmaz) {
  s.hata("ip", "a");
  s.hata("ip", "a");
  ilerle(899.9);
  EXPECT_EQ(s.hata("ip", "a"), 2);  // both earlier ones still count
  ilerle(0.1);                      // the first two are exactly 900 s old now
  EXPECT_EQ(s.hata("ip", "a"), 3);
  ilerle(900);
  EXPECT_EQ(s.hata("ip", "a"), 4);
}

TEST_F(SiniriTest, BasariliCiftiUnuturAdresSaymayaDevamEder) {
  for (int i = 0; i < 3; ++i) s.hata("ip", "ayse");
  s.basarili("ip", "ayse");
  s.basarili("ip", "yok");  // nothing to forget
  EXPECT_EQ(s.hata("ip", "ayse"), 4);
  // The address has counted four; sixteen more under other names lock it.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(s.hata("ip", "ad" + std::to_string(i)), 4);
  EXPECT_EQ(s.kalan("ip", "kimse"), 0);
  EXPECT_EQ(s.hata("ip", "son"), 4);  // the twentieth reports its pair's attempts
  ilerle(0.5);
  EXPECT_EQ(s.kalan("ip", "kimse"), 900);
  EXPECT_EQ(s.kalan("ip", "ayse"), 900);
  EXPECT_EQ(s.kalan("baska", "ayse"), 0);
}

TEST_F(SiniriTest, AyniHataHemCiftiHemAdresiKilitlerseUzunBekleme) {
  for (int i = 0; i < 15; ++i) s.hata("ip", "x" + std::to_string(i));
  for (int i = 0; i < 4; ++i) s.hata("ip", "veli");
  EXPECT_EQ(s.hata("ip", "veli"), 0);  // 5th of the pair, 20th of the address
  ilerle(0.5);
  EXPECT_EQ(s.kalan("ip", "veli"), 900);
  ilerle(400);  // the pair's lock is over, the address's is not
  EXPECT_EQ(s.kalan("ip", "veli"), 500);
}

TEST_F(SiniriTest, GorulmemisAnahtarKayitYaratmaz) {
  EXPECT_EQ(s.kalan("1.2.3.4", "kim"), 0);
  s.basarili("1.2.3.4", "kim");
  EXPECT_EQ(s.kayit_sayisi(), 0u);
  s.hata("1.2.3.4", "kim");
  EXPECT_EQ(s.kayit_sayisi(), 2u);  // the pair and the address
}

// A record is dead when its lock is over (or never was) and its newest
// failure has left the window. Dead records go once a minute has passed
// since the last sweep, and at once above 5000 records.
TEST_F(SiniriTest, OluKayitlarDakikadaBirVeBesBinUstundeAtilir) {
  for (int i = 0; i < 5; ++i) s.hata("c", "kilitli");  // locked for 300 s
  for (int i = 0; i < 4; ++i) s.hata("a", "n0");
  for (int i = 0; i < 4997; ++i) s.hata("a", "n" + std::to_string(i));
  ASSERT_EQ(s.kayit_sayisi(), 5000u);
  ilerle(30);  // within the minute and at 5000: nothing is dropped
  s.hata("a", "yeni");
  ASSERT_EQ(s.kayit_sayisi(), 5001u);
  // Above 5000: only the dead go, and none is dead yet.
  s.hata("b", "x");
  ASSERT_EQ(s.kayit_sayisi(), 5003u);
  ilerle(1000);  // every window and lock is over but the locked pair's restart below
  for (int i = 0; i < 5; ++i) s.hata("c", "kilitli");
  // Left: the locked pair "c" and its address.
  EXPECT_EQ(s.kayit_sayisi(), 2u);
  EXPECT_EQ(s.kalan("c", "kilitli"), 301);
  EXPECT_EQ(s.hata("a", "n0"), 4);
  // A few records and a quiet hour: the next failure sweeps them.
  ilerle(3600);
  s.hata("d", "tek");
  EXPECT_EQ(s.kayit_sayisi(), 2u);
}

// Huge names are kept by a digest of fixed size and still counted apart.
TEST_F(SiniriTest, UzunAdlarSinirliAnahtarlaSayilir) {
  const std::string uzun1(1 << 20, 'x'), uzun2 = std::string(1 << 20, 'x') + "y";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.hata("1.1.1.1", uzun1), 4 - i);
  EXPECT_EQ(s.hata("1.1.1.1", uzun2), 4);
  EXPECT_EQ(s.hata("1.1.1.1", uzun1), 0);  // the fifth failure locks this name only
  EXPECT_EQ(s.kalan("1.1.1.1", uzun1), 301);
  EXPECT_EQ(s.kalan("1.1.1.1", uzun2), 0);
  EXPECT_LT(s.anahtar_baytlari(), 1000u);
  s.basarili("1.1.1.1", uzun2);
  EXPECT_EQ(s.hata("1.1.1.1", uzun2), 4);
  // A name of exactly 256 bytes is kept as it is.
  s.hata("2.2.2.2", std::string(256, 'z'));
  EXPECT_GE(s.anahtar_baytlari(), 256u);
}

TEST(SureMetni, Tablo) {
  const std::pair<double, const char*> durumlar[] = {
      {0, "1 saniye"},    {0.7, "1 saniye"},   {-5, "1 saniye"},   {59.9, "59 saniye"}, {45, "45 saniye"},
      {60, "1 dakika"},   {61, "2 dakika"},    {120.5, "2 dakika"}, {300, "5 dakika"},  {900, "15 dakika"},
      {301, "6 dakika"},  {899.4, "15 dakika"},
  };
  for (const auto& [sn, metin] : durumlar) EXPECT_EQ(GirisSiniri::_sure_metni(sn), metin) << sn;
}

// Turns of one address never overlap; turns of two addresses do.
TEST(SiniriSira, BirAdresinDenemeleriSirayla) {
  GirisSiniri s;
  std::atomic<int> icerde{0}, en_fazla{0};
  auto is = [&](const std::string& ip) {
    for (int i = 0; i < 20; ++i) {
      GirisSiniri::Sira sira(s, ip);
      int n = ++icerde;
      int e = en_fazla.load();
      while (n > e && !en_fazla.compare_exchange_weak(e, n)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      --icerde;
    }
  };
  {
    std::vector<std::thread> t;
    for (int i = 0; i < 4; ++i) t.emplace_back(is, "127.0.0.1");
    for (auto& x : t) x.join();
  }
  EXPECT_EQ(en_fazla.load(), 1);

  // Two addresses: one turn of each at the same time.
  std::atomic<bool> ikinci_girdi{false};
  GirisSiniri::Sira a(s, "10.0.0.1");
  std::thread t([&] {
    GirisSiniri::Sira b(s, "10.0.0.2");
    ikinci_girdi = true;
  });
  t.join();
  EXPECT_TRUE(ikinci_girdi.load());
}

}  // namespace
