// Clients that try to hold the server: each case runs against the real
// server with short deadlines, and after each a normal client must still
// be served promptly while the process's memory stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accounts/hesaplar.h"
#include "istek/ayarlar.h"
#include "ortak/bellek.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "server/sunucu.h"

namespace {

// What the hostile clients may add to the process's memory; the sanitizer
// builds shadow every byte, and AddressSanitizer holds freed memory in
// quarantine.
#ifdef PV_SANITIZER
constexpr long BELLEK_SINIRI_MB = 700;
#else
constexpr long BELLEK_SINIRI_MB = 200;
#endif

using saat = std::chrono::steady_clock;
using std::chrono::milliseconds;


// Whether the server ends the connection within `ms` (data it sends on
// the way is dropped).
bool _kapanir(Soket& s, int ms) {
  const auto son = saat::now() + milliseconds(ms);
  char b[4096];
  while (saat::now() < son) {
    const int kalan = static_cast<int>(std::chrono::duration_cast<milliseconds>(son - saat::now()).count());
    if (!s.bekle(std::max(kalan, 1))) continue;
    if (s.al(b, sizeof b) <= 0) return true;
  }
  return false;
}

// A normal client's request: the status line it got within `ms`, or "".
std::string _normal(uint16_t port, int ms = 2000) {
  Soket s = Soket::baglan(port);
  if (!s.gecerli()) return "";
  s.gonder("GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  const std::string c = hepsini_oku(s, ms);
  return c.substr(0, c.find("\r\n"));
}

SunucuAyar _kisa_sureler() {
  SunucuAyar a;
  a.baslik_suresi = milliseconds(400);
  a.bosta_suresi = milliseconds(600);
  a.en_az_hiz = 256 * 1024;
  a.en_cok_baglanti = 24;
  return a;
}

const std::string BASLIK_YARISI = "GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Uzun: ";

struct Dusman {
  const char* ad;
  // Opens its connections, does its harm; the connections it answers are
  // those the server must end by itself within a bound.
  std::function<std::vector<Soket>(uint16_t port)> saldir;
};

// Half headers on more connections than the server keeps.
std::vector<Soket> _yarim_basliklar(uint16_t p) {
  std::vector<Soket> v;
  for (int i = 0; i < 40; ++i) {
    v.push_back(Soket::baglan(p));
    v.back().gonder(BASLIK_YARISI);
  }
  return v;
}

// More idle connections than the server keeps.
std::vector<Soket> _bosta_baglantilar(uint16_t p) {
  std::vector<Soket> v;
  for (int i = 0; i < 60; ++i) v.push_back(Soket::baglan(p));
  return v;
}

// A header a byte at a time, until the server cuts it off.
std::vector<Soket> _damla_damla_baslik(uint16_t p) {
  // A byte every 50 ms keeps every single read alive; the header as
  // a whole is still late.
  std::vector<Soket> v;
  v.push_back(Soket::baglan(p));
  v.back().gonder(BASLIK_YARISI);
  const auto son = saat::now() + milliseconds(3000);
  while (saat::now() < son && v.back().gonder("a"))
    std::this_thread::sleep_for(milliseconds(50));
  EXPECT_LT(saat::now(), son) << "the trickling client was never cut off";
  return v;
}

// A kept-alive connection that sends nothing after its answer.
std::vector<Soket> _cevaptan_sonra_bosta(uint16_t p) {
  std::vector<Soket> v;
  v.push_back(Soket::baglan(p));
  v.back().gonder("GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  return v;
}

// Bodies announced large and sent far below the least rate.
std::vector<Soket> _yavas_govde(uint16_t p) {
  std::vector<Soket> v;
  for (int i = 0; i < 4; ++i) {
    v.push_back(Soket::baglan(p));
    v.back().gonder(std::string("POST /api/giris HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI +
                    ": 1\r\nContent-Length: 1000000\r\n\r\n[" + std::string(1000, ' '));
  }
  return v;
}

// The large array `dizi` as the body of every method, then a chunked body
// past the JSON limit; checks each answer and leaves no connection open.
std::vector<Soket> _buyuk_govdeler(uint16_t p, const std::string& dizi, const std::string& tok) {
  for (const char* m : {"GET /api/durum", "POST /api/giris", "PUT /api/firmalar/1", "DELETE /api/k/cari/1"}) {
    Soket k = Soket::baglan(p);
    k.gonder(std::string(m) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + YAZMA_BASLIGI +
             ": 1\r\nCookie: " + CEREZ + "=" + tok + "\r\nContent-Length: " + std::to_string(dizi.size()) +
             "\r\n\r\n");
    k.gonder(dizi);
    const std::string c = hepsini_oku(k, 30000);  // the server closes after its answer
    // The GET's body is read past; every other is refused as too big
    // before a tree of it outgrows memory.
    if (std::string(m).rfind("GET", 0) == 0) {
      EXPECT_EQ(c.rfind("HTTP/1.1 200 ", 0), 0u) << c.substr(0, 300);
    } else {
      EXPECT_EQ(c.rfind("HTTP/1.1 413 ", 0), 0u) << m << ": " << c.substr(0, 300);
      EXPECT_NE(c.find("İstek çok büyük"), std::string::npos) << c.substr(0, 300);
    }
  }
  // Past the JSON limit, also in chunks.
  Soket k = Soket::baglan(p);
  k.gonder(std::string("POST /api/giris HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI +
           ": 1\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string parca = std::string(1u << 20, ' ');
  char boy[32];
  std::snprintf(boy, sizeof boy, "%zx\r\n", parca.size());
  for (int i = 0; i < 40 && k.gonder(std::string(boy) + parca + "\r\n"); ++i) {
  }
  EXPECT_EQ(hepsini_oku(k, 3000).rfind("HTTP/1.1 413 ", 0), 0u);
  return std::vector<Soket>{};
}

// Login attempts with long user names; checks the answers and that the
// login limiter keeps little of them.
std::vector<Soket> _uzun_kullanici_adlari(uint16_t p) {
  // As long as a body without a session may be: the limiter keeps
  // no more of a name than it needs. Past that, the body is refused.
  for (int i = 0; i < 10; ++i) {
    Istemci k(p);
    const Json g = {{"kullanici_adi", std::string(60u << 10, static_cast<char>('a' + i))}, {"sifre", "x"}};
    const int kod = k.istek("POST", "/api/giris", g.dump(), {{YAZMA_BASLIGI, "1"}}).durum;
    EXPECT_TRUE(kod == 401 || kod == 429) << kod;
  }
  {
    Istemci k(p);
    const Json g = {{"kullanici_adi", std::string(2u << 20, 'z')}, {"sifre", "x"}};
    EXPECT_EQ(k.istek("POST", "/api/giris", g.dump(), {{YAZMA_BASLIGI, "1"}}).durum, 413);
  }
  EXPECT_LT(GIRIS_SINIRI.anahtar_baytlari(), 4096u);
  return std::vector<Soket>{};
}

TEST(DusmancaIstemci, SunucuHepHizmetVerirBellekSinirli) {
  GIRIS_SINIRI.bekleme_ayarla([](double) {});
  TestSunucu s(_kisa_sureler());
  const uint16_t port = s.port();
  ASSERT_EQ(_normal(port), "HTTP/1.1 200 OK");
  const std::string tok = s.oturum_hazirla();
  const long baslangic = rss_kb();

  // Under the JSON limit, but fifteen million values: as a tree, several
  // hundred MB.
  std::string dizi = "[";
  dizi.reserve(30'000'010);
  for (int i = 0; i < 15'000'000; ++i) dizi += "0,";
  dizi += "0]";

  const Dusman dusmanlar[] = {
      {"yarım başlıklar, sınırın ötesinde", _yarim_basliklar},
      {"boşta bağlantılar, sınırın ötesinde", _bosta_baglantilar},
      {"damla damla başlık", _damla_damla_baslik},
      {"cevaptan sonra boşta kalan", _cevaptan_sonra_bosta},
      {"yavaş gövde", _yavas_govde},
      {"her yöntemde büyük gövde", [&dizi, &tok](uint16_t p) { return _buyuk_govdeler(p, dizi, tok); }},
      {"uzun kullanıcı adları", _uzun_kullanici_adlari},
  };
  for (const Dusman& d : dusmanlar) {
    SCOPED_TRACE(d.ad);
    std::vector<Soket> baglantilar = d.saldir(port);
    const auto t0 = saat::now();
    EXPECT_EQ(_normal(port), "HTTP/1.1 200 OK");
    EXPECT_LT(saat::now() - t0, milliseconds(1500));
    // The deadlines end every hostile connection (header 400 ms, idle
    // 600 ms, the rate after the grace).
    int acik = 0;
    for (Soket& b : baglantilar)
      if (!_kapanir(b, 3000)) ++acik;
    EXPECT_EQ(acik, 0);
    const long artis_mb = (rss_kb() - baslangic) / 1024;
    EXPECT_LT(artis_mb, BELLEK_SINIRI_MB) << "VmRSS grew by " << artis_mb << " MB";
  }
  GIRIS_SINIRI.bekleme_ayarla(nullptr);
}

// The shipped limits, as stated.
TEST(DusmancaIstemci, VarsayilanSinirlar) {
  const SunucuAyar a;
  EXPECT_EQ(a.baslik_suresi, milliseconds(30000));
  EXPECT_EQ(a.bosta_suresi, milliseconds(60000));
  EXPECT_EQ(a.en_cok_baglanti, 256);
  EXPECT_EQ(a.adres_oturumlu_payi, 128);
  EXPECT_EQ(a.adres_anonim_payi, 32);
  EXPECT_EQ(a.adres_anonim_buyuk_payi, 4);
  EXPECT_EQ(ANONIM_BUYUK_GOVDE, 64u * 1024);
  EXPECT_EQ(EN_BUYUK_JSON, 32u << 20);
  EXPECT_EQ(EN_BUYUK_GOVDE, 209715200u);
}

// Past the cap with every connection in the middle of a request, a
// newcomer is told so at once instead of waiting.
TEST(DusmancaIstemci, HerkesMesgulseYeniGelene503) {
  SunucuAyar a = _kisa_sureler();
  a.en_cok_baglanti = 4;
  a.baslik_suresi = milliseconds(3000);
  a.en_az_hiz = 1;  // the slow bodies keep their connections for a while
  TestSunucu s(a);
  auto mesgul_ac = [&] {
    Soket b = Soket::baglan(s.port());
    b.gonder(std::string("POST /api/giris HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI +
             ": 1\r\nContent-Length: 100\r\n\r\n{");
    return b;
  };
  std::vector<Soket> mesgul;
  for (int i = 0; i < 4; ++i) mesgul.push_back(mesgul_ac());
  // Each busy connection is past its header once the server reads it; a
  // newcomer then finds no idle one to make room. One whose header the
  // server had not read yet still counts as waiting and is closed for the
  // newcomer (a slow machine shows it): it is opened again, and the
  // server given a moment to read it.
  std::string c;
  const auto son = saat::now() + milliseconds(2500);
  for (;;) {
    c = _normal(s.port(), 500);
    if (c == "HTTP/1.1 503 Service Unavailable" || saat::now() >= son) break;
    for (Soket& b : mesgul)
      if (_kapanir(b, 20)) b = mesgul_ac();
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(c, "HTTP/1.1 503 Service Unavailable");
  mesgul.clear();
  // Once they are gone, the server serves again.
  const auto son2 = saat::now() + milliseconds(3000);
  do c = _normal(s.port(), 500);
  while (c != "HTTP/1.1 200 OK" && saat::now() < son2);
  EXPECT_EQ(c, "HTTP/1.1 200 OK");
}

}  // namespace
