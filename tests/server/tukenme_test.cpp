// Clients that try to exhaust the server through its request bodies: a
// body of a great many keys, a huge upload before any session is shown,
// and one address holding connections mid-body. Each against the real
// server on a loopback port.
#include <gtest/gtest.h>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "ortak/bellek.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "server/sunucu.h"
#include "storage/hata.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

#ifdef PV_SANITIZER
constexpr double YAVASLIK = 6;  // the sanitizer builds run several times slower
#else
constexpr double YAVASLIK = 1;
#endif

using saat = std::chrono::steady_clock;
using std::chrono::milliseconds;

double _sn(saat::time_point t0) { return std::chrono::duration<double>(saat::now() - t0).count(); }

// One whole answer (header and its Content-Length of body), read within
// `ms`; what arrived when the time is up.
std::string _cevap(Soket& s, int ms) {
  std::string o;
  const auto son = saat::now() + milliseconds(ms);
  char b[4096];
  while (saat::now() < son) {
    const size_t bas = o.find("\r\n\r\n");
    if (bas != std::string::npos) {
      const size_t u = o.find("Content-Length: ");
      if (u != std::string::npos && o.size() >= bas + 4 + std::stoul(o.substr(u + 16))) break;
    }
    if (!s.bekle(20)) continue;
    const long n = s.al(b, sizeof b);
    if (n <= 0) break;
    o.append(b, static_cast<size_t>(n));
  }
  return o;
}

std::string _durum_satiri(const std::string& c) { return c.substr(0, c.find("\r\n")); }

// One object of `n` distinct keys.
std::string _anahtarli(size_t n) {
  std::string g = "{";
  g.reserve(n * 24);
  for (size_t i = 0; i < n; ++i) {
    if (i) g += ',';
    g += "\"anahtar_" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return g + "}";
}

std::string _istek_basi(const std::string& satir, uint64_t uzunluk, const std::string& tok = "") {
  std::string b = satir + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + YAZMA_BASLIGI + ": 1\r\n";
  if (!tok.empty()) b += "Cookie: " + std::string(CEREZ) + "=" + tok + "\r\n";
  return b + "Content-Length: " + std::to_string(uzunluk) + "\r\n\r\n";
}

Yanit r_yaz(Baglam& c) {
  meta_yaz(c.con, "deneme", c.govde.value("deger", "x"));
  return Json{{"tamam", true}};
}
Yanit r_sira(Baglam& c) {
  Json o = Json::array();
  for (auto& [k, v] : c.govde.items()) o.push_back(Json::array({k, v}));
  return o;
}

// The parse of a body grows no faster than n log n: a body of 100,000
// distinct keys took seconds and one of a million did not end, while the
// member order and the repeated-key rule stay as they were.
TEST(Tukenme, CokAnahtarliGovdeHizlaCozulur) {
  // The larger one is just inside the limit of two million values (its
  // keys, its values and itself).
  for (const size_t n : {size_t(100'000), size_t(999'999)}) {
    const std::string g = _anahtarli(n);
    const auto t0 = saat::now();
    const Json j = govde_coz(g);
    const double sn = _sn(t0);
    std::printf("%zu anahtar (%.1f MB): %.3f s\n", n, static_cast<double>(g.size()) / 1e6, sn);
    ASSERT_EQ(j.size(), n);
    EXPECT_EQ(j.begin().key(), "anahtar_0");
    EXPECT_EQ((--j.end()).key(), "anahtar_" + std::to_string(n - 1));
    EXPECT_EQ(j["anahtar_" + std::to_string(n / 2)], n / 2);
    EXPECT_LT(sn, (n > 100'000 ? 10.0 : 1.5) * YAVASLIK);
  }
  // A repeated key keeps the first one's place with the last value, in a
  // small object and in one past the size where the index is used.
  for (const int n : {3, 40}) {
    std::string g = "{\"z\":0";
    for (int i = 1; i < n; ++i) g += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    g += ",\"z\":{\"ic\":[1,{\"z\":1,\"z\":2}]},\"k1\":\"son\"}";
    const Json j = govde_coz(g);
    ASSERT_EQ(j.size(), static_cast<size_t>(n)) << g;
    EXPECT_EQ(adlar(j).front(), "z");
    EXPECT_EQ(adlar(j)[1], "k1");
    EXPECT_EQ(j["z"], Json::parse("{\"ic\":[1,{\"z\":2}]}"));
    EXPECT_EQ(j["k1"], "son");
    EXPECT_EQ(json_metni(j), json_metni(Json::parse(g)));
  }
}

// A parse runs with no lock held: while big bodies are parsed, a
// signed-in writer is served at once; the member order reaches the
// handler as sent.
TEST(Tukenme, BuyukGovdeYazaniBekletmez) {
  TestSunucu s({}, {test_rota("POST", "/api/deneme/yaz", Yetki::giris, r_yaz),
                    test_rota("POST", "/api/deneme/sira", Yetki::acik, r_sira)});
  const std::string tok = s.oturum_hazirla();
  const Cevap sira = s.istek("POST", "/api/deneme/sira", "{\"b\":1,\"a\":2,\"c\":3}", {{YAZMA_BASLIGI, "1"}});
  EXPECT_EQ(sira.json(), Json::parse("[[\"b\",1],[\"a\",2],[\"c\",3]]"));

  const std::string govde = _anahtarli(999'999);
  std::atomic<int> bitti{0};
  std::vector<std::thread> dusmanlar;
  std::vector<std::string> cevaplar(3);
  std::vector<double> sureler(3);
  for (size_t i = 0; i < cevaplar.size(); ++i)
    dusmanlar.emplace_back([&, i] {
      Soket k = Soket::baglan(s.port());
      k.gonder(_istek_basi("POST /api/giris", govde.size()));
      k.gonder(govde);
      const auto t0 = saat::now();
      cevaplar[i] = _cevap(k, static_cast<int>(60000 * YAVASLIK));
      sureler[i] = _sn(t0);
      ++bitti;
    });
  double en_uzun = 0;
  int yazilan = 0;
  Istemci yazan(s.port());
  while (bitti < static_cast<int>(dusmanlar.size())) {
    const auto t0 = saat::now();
    const Cevap c = yazan.istek("POST", "/api/deneme/yaz", "{\"deger\":\"" + std::to_string(yazilan) + "\"}",
                                {{YAZMA_BASLIGI, "1"}, {"Cookie", std::string(CEREZ) + "=" + tok}});
    en_uzun = std::max(en_uzun, _sn(t0));
    ASSERT_EQ(c.durum, 200) << c.govde;
    ++yazilan;
    std::this_thread::sleep_for(milliseconds(20));
  }
  for (auto& t : dusmanlar) t.join();
  for (size_t i = 0; i < cevaplar.size(); ++i) {
    std::printf("1M anahtarlı giriş: %.2f s içinde %s\n", sureler[i], _durum_satiri(cevaplar[i]).c_str());
    EXPECT_EQ(cevaplar[i].rfind("HTTP/1.1 4", 0), 0u) << cevaplar[i].substr(0, 300);
  }
  std::printf("yazan: %d istek, en uzunu %.3f s\n", yazilan, en_uzun);
  EXPECT_LT(en_uzun, 1.0 * YAVASLIK);
}

// A body for a route that wants a session is refused from the header
// alone when the Cookie header gives no such session: nothing of it is
// read, so that ten anonymous restore uploads of 200 MiB cost nothing. An
// upload that may go ahead is written to a temporary file, not kept.
TEST(Tukenme, OturumsuzYuklemeOkunmadanReddedilir) {
#ifndef _WIN32
  // The uploads' temporary files go to a folder of this test.
  const std::filesystem::path gecici = test_klasoru_yap();
  const char* eski = std::getenv("TMPDIR");
  const std::string eski_tmp = eski ? eski : "";
  ::setenv("TMPDIR", gecici.c_str(), 1);
#endif
  {
    TestSunucu s;
    const std::string yonetici = s.oturum_hazirla();
    const std::string kasiyer = s.oturum_hazirla("kasiyer");
    const std::string kullanici = s.oturum_hazirla("kullanici");
    struct Durum {
      const char* satir;
      std::string tok;
      uint64_t uzunluk;
      int kod;
    };
    const std::vector<Durum> durumlar = {
        {"POST /api/geri-yukle", "", EN_BUYUK_GOVDE, 401},
        {"POST /api/geri-yukle", "uydurma", EN_BUYUK_GOVDE, 401},
        {"POST /api/geri-yukle", kasiyer, EN_BUYUK_GOVDE, 403},
        {"POST /api/geri-yukle", kullanici, EN_BUYUK_GOVDE, 403},
        {"PUT /api/firmalar/1", "", EN_BUYUK_JSON, 401},
        {"POST /api/firmalar", kullanici, EN_BUYUK_JSON, 403},
        {"GET /api/kullanicilar", "", EN_BUYUK_JSON, 401},
    };
    for (const Durum& d : durumlar) {
      SCOPED_TRACE(std::string(d.satir) + " " + d.tok);
      Soket k = Soket::baglan(s.port());
      const auto t0 = saat::now();
      k.gonder(_istek_basi(d.satir, d.uzunluk, d.tok));
      const std::string c = _cevap(k, 5000);
      EXPECT_EQ(c.rfind("HTTP/1.1 " + std::to_string(d.kod) + " ", 0), 0u) << c.substr(0, 300);
      EXPECT_NE(c.find("Connection: close"), std::string::npos);
      EXPECT_LT(_sn(t0), 2.0 * YAVASLIK) << "the answer waited for a body";
    }

    // Ten anonymous uploads at full speed, in parallel.
    const long once = rss_kb();
    const std::string parca(1u << 20, 'x');
    std::vector<std::thread> yukleyenler;
    std::atomic<uint64_t> giden{0};
    std::atomic<int> reddedilen{0};
    const auto t0 = saat::now();
    for (int i = 0; i < 10; ++i)
      yukleyenler.emplace_back([&] {
        Soket k = Soket::baglan(s.port());
        k.gonder(_istek_basi("POST /api/geri-yukle", EN_BUYUK_GOVDE));
        if (_cevap(k, 5000).rfind("HTTP/1.1 401 ", 0) == 0) ++reddedilen;
        // The client sends its body all the same.
        for (int m = 0; m < 200 && k.gonder(parca); ++m) giden += parca.size();
      });
    for (auto& t : yukleyenler) t.join();
    const long artis_mb = (rss_kb() - once) / 1024;
    std::printf("10 oturumsuz 200 MiB yükleme: %.2f s, %llu MB gönderilebildi, bellek artışı %ld MB\n", _sn(t0),
                static_cast<unsigned long long>(giden.load() >> 20), artis_mb);
    EXPECT_EQ(reddedilen, 10);
    EXPECT_LT(artis_mb, 40 * static_cast<long>(YAVASLIK));

    // An administrator's upload goes to disk as it arrives.
    const long once2 = rss_kb();
    Soket k = Soket::baglan(s.port());
    const uint64_t boy = 96ull << 20;
    k.gonder(_istek_basi("POST /api/geri-yukle", boy, yonetici));
    for (uint64_t g = 0; g < boy; g += parca.size()) ASSERT_TRUE(k.gonder(parca));
    const std::string c = _cevap(k, static_cast<int>(20000 * YAVASLIK));
    EXPECT_EQ(c.rfind("HTTP/1.1 400 ", 0), 0u) << c.substr(0, 300);
    EXPECT_NE(c.find("Seçilen dosya geçerli bir Polvarine yedeği değil"), std::string::npos) << c;
    const long artis2_mb = (rss_kb() - once2) / 1024;
    std::printf("yöneticinin 96 MiB yüklemesi: bellek artışı %ld MB\n", artis2_mb);
    EXPECT_LT(artis2_mb, 40 * static_cast<long>(YAVASLIK));
  }
#ifndef _WIN32
  // Every temporary file is gone with its request.
  EXPECT_TRUE(std::filesystem::is_empty(gecici));
  if (eski)
    ::setenv("TMPDIR", eski_tmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::filesystem::remove_all(gecici);
#endif
}

// One address holding connections mid-body holds only its share: past it
// a request is answered 503 at once, another address is served at once,
// and so is a signed-in user of the same address.
TEST(Tukenme, BirAdresPayiniAsamaz) {
  SunucuAyar a;
  a.en_cok_baglanti = ADRES_ANONIM_PAYI + 16;
  a.baslik_suresi = milliseconds(static_cast<int>(8000 * YAVASLIK));
  a.en_az_hiz = 1;  // the slow bodies keep their connections for the test
  TestSunucu s(a, {test_rota("POST", "/api/deneme/yaz", Yetki::giris, r_yaz)});
  const std::string tok = s.oturum_hazirla();
  const char* const SALDIRAN = "127.0.0.2";
  {
    Soket dene = Soket::baglan(s.port(), SALDIRAN);
    if (!dene.gecerli()) GTEST_SKIP() << "127.0.0.2 bağlanamıyor";
  }
  // Anonymous bodies that never come, of unknown length (chunked) and small.
  // A declared length past the anonymous limit is refused from its head.
  {
    Soket k = Soket::baglan(s.port(), SALDIRAN);
    k.gonder(_istek_basi("POST /api/giris", ANONIM_GOVDE_SINIRI + 1));
    EXPECT_EQ(_durum_satiri(_cevap(k, 3000)), "HTTP/1.1 413 Payload Too Large");
  }
  auto gonder = [&](std::optional<uint64_t> uzunluk, int adet) {
    std::vector<Soket> v;
    for (int i = 0; i < adet; ++i) {
      v.push_back(Soket::baglan(s.port(), SALDIRAN));
      if (uzunluk)
        v.back().gonder(_istek_basi("POST /api/giris", *uzunluk) + "{");
      else
        v.back().gonder(std::string("POST /api/giris HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI +
                        ": 1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n");
    }
    return v;
  };
  // Counts the connections answered 503 (closed) and keeps the others.
  auto reddedilen = [&](std::vector<Soket>& v) {
    int n = 0;
    for (Soket& k : v) {
      const std::string c = hepsini_oku(k, 150);
      if (c.empty()) continue;
      EXPECT_EQ(_durum_satiri(c), "HTTP/1.1 503 Service Unavailable");
      EXPECT_NE(c.find("Sunucu şu an çok meşgul"), std::string::npos) << c;
      ++n;
    }
    return n;
  };
  std::vector<Soket> buyukler = gonder(std::nullopt, ADRES_ANONIM_BUYUK_PAYI + 3);
  EXPECT_EQ(reddedilen(buyukler), 3);
  std::vector<Soket> kucukler = gonder(100, ADRES_ANONIM_PAYI - ADRES_ANONIM_BUYUK_PAYI + 5);
  EXPECT_EQ(reddedilen(kucukler), 5);
  // The rest of the slots with headers that never end: they are the ones
  // closed for a newcomer.
  std::vector<Soket> yarim;
  for (int i = 0; i < 20; ++i) {
    yarim.push_back(Soket::baglan(s.port(), SALDIRAN));
    yarim.back().gonder("GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Uzun: ");
  }

  // Another address, and a signed-in user of the attacking one.
  double en_uzun = 0;
  for (int tur = 0; tur < 5; ++tur) {
    for (const char* kaynak : {"127.0.0.1", SALDIRAN}) {
      SCOPED_TRACE(kaynak);
      const auto t0 = saat::now();
      Soket k = Soket::baglan(s.port(), kaynak);
      const std::string g = "{\"deger\":\"x\"}";
      k.gonder(_istek_basi("POST /api/deneme/yaz", g.size(), tok) + g);
      const std::string c = _cevap(k, 3000);
      en_uzun = std::max(en_uzun, _sn(t0));
      EXPECT_EQ(_durum_satiri(c), "HTTP/1.1 200 OK") << c;
    }
    const auto t0 = saat::now();
    Soket k = Soket::baglan(s.port());
    k.gonder("GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(_durum_satiri(_cevap(k, 3000)), "HTTP/1.1 200 OK");
    en_uzun = std::max(en_uzun, _sn(t0));
  }
  std::printf("payını dolduran adres varken öteki istemcinin en uzun beklemesi: %.3f s\n", en_uzun);
  EXPECT_LT(en_uzun, 1.0 * YAVASLIK);
}

}  // namespace

// The bodies parsed at once share one budget of bytes across every client:
// past it a request waits for room, and gets 503 when none comes in time.
TEST(Tukenme, AyristirmaButcesiniAsamaz) {
  SunucuAyar a;
  a.ayristirma_butcesi = 1000;
  a.butce_beklemesi = milliseconds(400);
  TestSunucu s(a, {test_rota("POST", "/api/deneme/yaz", Yetki::giris, r_yaz)});
  const std::string tok = s.oturum_hazirla();
  const std::string govde = "{\"deger\":\"" + std::string(700, 'x') + "\"}";
  // One body holds 712 bytes of the budget while it arrives.
  Soket ilk = Soket::baglan(s.port());
  ilk.gonder(_istek_basi("POST /api/deneme/yaz", govde.size(), tok) + govde.substr(0, 10));
  std::this_thread::sleep_for(milliseconds(100));  // let the server read the head and take its share
  {
    Soket k = Soket::baglan(s.port());
    const auto t0 = saat::now();
    k.gonder(_istek_basi("POST /api/deneme/yaz", govde.size(), tok) + govde);
    const std::string c = _cevap(k, 3000);
    EXPECT_EQ(_durum_satiri(c), "HTTP/1.1 503 Service Unavailable") << c;
    EXPECT_NE(c.find("Sunucu şu an çok meşgul"), std::string::npos) << c;
    EXPECT_GE(_sn(t0), 0.3);  // it waited for room first
  }
  // A small one fits beside it; once the first is in, a large one fits too.
  {
    Soket k = Soket::baglan(s.port());
    const std::string g = "{\"deger\":\"y\"}";
    k.gonder(_istek_basi("POST /api/deneme/yaz", g.size(), tok) + g);
    EXPECT_EQ(_durum_satiri(_cevap(k, 3000)), "HTTP/1.1 200 OK");
  }
  ilk.gonder(govde.substr(10));
  EXPECT_EQ(_durum_satiri(_cevap(ilk, 3000)), "HTTP/1.1 200 OK");
  Soket k = Soket::baglan(s.port());
  k.gonder(_istek_basi("POST /api/deneme/yaz", govde.size(), tok) + govde);
  EXPECT_EQ(_durum_satiri(_cevap(k, 3000)), "HTTP/1.1 200 OK");
}
