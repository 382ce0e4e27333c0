// The edges of HTTP that a client controls: the Host it names, an empty
// Content-Length, transfer codings, and which refusal a head that fails
// several checks gets.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "istek/ayarlar.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "server/isleyici.h"
#include "server/sunucu.h"

namespace {

Yanit r_yanki(Baglam& c) { return Json{{"govde", c.govde}}; }

TEST(HostBasligi, Tablo) {
  const std::vector<std::string> adlar = {"kasa-pc", "kasa-pc.local", "kasa-pc.dukkan.lan"};
  struct Durum {
    const char* host;
    bool yerel;  // served in local mode
    bool lan;    // served with "--lan"
  };
  const Durum durumlar[] = {
      {"127.0.0.1", true, true},
      {"127.0.0.1:8765", true, true},
      {"localhost", true, true},
      {"LocalHost:8765", true, true},
      {"[::1]", true, true},
      {"[::1]:8765", true, true},
      {"localhost:", true, true},
      {"[::1]evil.com", false, false},
      {"localhost:evil.com", false, false},
      {" localhost", false, false},
      {"localhost ", false, false},
      {"127.0.0.1.evil.com", false, false},
      {"localhost.evil.com", false, false},
      {"evil.com", false, false},
      {"", false, false},
      {"192.168.1.20", false, true},
      {"192.168.1.20:8765", false, true},
      {"[fe80::1]:8765", false, true},
      {"[fe80::zz]", false, false},
      {"192.168.1", false, false},
      {"192.168.1.300", false, false},
      {"kasa-pc", false, true},
      {"KASA-PC.local:8765", false, true},
      {"kasa-pc.dukkan.lan", false, true},
      {"kasa-pc.evil.com", false, false},
      {"kasa-pc:80:80", false, false},
      {"127.0.0.1:65535", true, true},
      {"127.0.0.1:65536", false, false},
      {"127.0.0.1:99999999999999999999", false, false},
      {"[::1]:99999999999999999999", false, false},
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(Isleyici::host_uygun(std::string(d.host), false, adlar), d.yerel) << "'" << d.host << "'";
    EXPECT_EQ(Isleyici::host_uygun(std::string(d.host), true, adlar), d.lan) << "'" << d.host << "' --lan";
  }
  EXPECT_FALSE(Isleyici::host_uygun(std::nullopt, false, adlar));
  EXPECT_FALSE(Isleyici::host_uygun(std::nullopt, true, adlar));
}

// In LAN mode the server takes this computer's own names from the system.
TEST(HostBasligi, LanKipindeMakineninAdlari) {
  char ad[256] = {};
  soket_hazirla();
  ASSERT_EQ(::gethostname(ad, sizeof ad - 1), 0);
  const std::vector<std::string> adlar = makine_adlari();
  std::string kucuk = ad;
  for (char& c : kucuk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_FALSE(adlar.empty());
  EXPECT_EQ(adlar[0], kucuk);
  EXPECT_NE(std::find(adlar.begin(), adlar.end(), kucuk + ".local"), adlar.end());

  SunucuAyar lan;
  lan.lan = true;
  TestSunucu s(lan);
  for (const std::string& h : {std::string(ad), std::string(ad) + ".local:" + std::to_string(s.port()),
                               std::string("10.0.0.7:8765"), std::string("[::1]")})
    EXPECT_EQ(s.istek("GET", "/api/durum", "", {{"Host", h}}).durum, 200) << h;
  for (const char* h : {"evil.example", "rebind.evil.example:8765"}) {
    Cevap c = s.istek("GET", "/api/durum", "", {{"Host", h}});
    EXPECT_EQ(c.durum, 403) << h;
    EXPECT_EQ(c.json(), (Json{{"hata", "Geçersiz istek"}}));
    EXPECT_TRUE(c.kapandi);
  }
  // Without a Host at all (HTTP/1.0), too.
  Istemci i(s.port());
  const std::string ham = i.ham("GET /api/durum HTTP/1.0\r\n\r\n", 1000);
  EXPECT_EQ(ham.rfind("HTTP/1.1 403 ", 0), 0u) << ham;
}

TEST(HostBasligi, YerelKipteTamEslesme) {
  TestSunucu s;
  for (const char* h : {"[::1]evil.com", "localhost:evil.com", "127.0.0.1:80x"}) {
    Cevap c = s.istek("GET", "/", "", {{"Host", h}});
    EXPECT_EQ(c.durum, 403) << h;
  }
  EXPECT_EQ(s.istek("GET", "/api/durum", "", {{"Host", "localhost:1"}}).durum, 200);
}

// A request with more than one Host, or a port that cannot be, is
// malformed: 400, and the connection ends.
TEST(HostBasligi, IkiHostVeyaTasanPort400) {
  TestSunucu s;
  struct Durum {
    const char* basliklar;
    const char* durum;  // status line start
  };
  const Durum durumlar[] = {
      {"Host: 127.0.0.1\r\nHost: evil.com\r\n", "HTTP/1.1 400 "},
      {"Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", "HTTP/1.1 400 "},
      {"Host: evil.com\r\nX-Ara: 1\r\nhost: 127.0.0.1\r\n", "HTTP/1.1 400 "},
      {"Host: 127.0.0.1:99999999999999999999\r\n", "HTTP/1.1 400 "},
      {"Host: 127.0.0.1:65536\r\n", "HTTP/1.1 400 "},
      {"Host: [::1]:99999999999999999999\r\n", "HTTP/1.1 400 "},
      {"Host: 127.0.0.1:65535\r\n", "HTTP/1.1 200 "},
      {"Host: 127.0.0.1:00080\r\n", "HTTP/1.1 200 "},
  };
  for (const Durum& d : durumlar) {
    for (const char* yol : {"GET /api/durum", "GET /"}) {
      Istemci i(s.port());
      const std::string ham = i.ham(std::string(yol) + " HTTP/1.1\r\n" + d.basliklar + "\r\n", 500);
      EXPECT_EQ(ham.rfind(d.durum, 0), 0u) << yol << " " << d.basliklar << ": " << ham;
      if (std::string(d.durum) == "HTTP/1.1 400 ") {
        EXPECT_TRUE(i.kapandi(500)) << d.basliklar;
      }
    }
  }
}

class GovdeCercevesi : public ::testing::Test {
 protected:
  TestSunucu s{{}, {test_rota("POST", "/api/t/yanki", Yetki::acik, r_yanki)}};
  std::string bas(const std::string& ek) {
    return std::string("POST /api/t/yanki HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI + ": 1\r\n" + ek +
           "\r\n";
  }
};

// An empty Content-Length is a body of none; the connection stays in step.
TEST_F(GovdeCercevesi, BosUzunlukSifirdir) {
  for (const char* deger : {"", " ", "\t"}) {
    Istemci i(s.port());
    const std::string ham = i.ham(bas(std::string("Content-Length:") + deger + "\r\n"), 500);
    EXPECT_EQ(ham.rfind("HTTP/1.1 200 ", 0), 0u) << "'" << deger << "': " << ham;
    EXPECT_NE(ham.find("{\"govde\": {}}"), std::string::npos) << ham;
    EXPECT_FALSE(i.kapandi(100));
    EXPECT_EQ(i.istek("POST", "/api/t/yanki", "{\"a\": 1}", {{YAZMA_BASLIGI, "1"}}).json(),
              (Json{{"govde", {{"a", 1}}}}));
  }
}

TEST_F(GovdeCercevesi, AktarimKodlamasi) {
  struct Durum {
    const char* basliklar;
    const char* govde;
    const char* durum;  // status line start
    bool kapanir;
  };
  const Durum durumlar[] = {
      {"Transfer-Encoding: chunked\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n", "HTTP/1.1 200 ", false},
      {"Transfer-Encoding: Chunked\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n", "HTTP/1.1 200 ", false},
      {"Transfer-Encoding: gzip\r\n", "{\"a\": 1}", "HTTP/1.1 501 ", true},
      {"Transfer-Encoding: identity\r\n", "{\"a\": 1}", "HTTP/1.1 501 ", true},
      {"Transfer-Encoding: gzip, chunked\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n", "HTTP/1.1 501 ", true},
      {"Transfer-Encoding: chunked, chunked\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n", "HTTP/1.1 501 ", true},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n",
       "HTTP/1.1 400 ", true},  // the parser refuses this one itself
      {"Transfer-Encoding: chunked\r\nContent-Length: 8\r\n", "8\r\n{\"a\": 1}\r\n0\r\n\r\n", "HTTP/1.1 400 ",
       true},
      {"Content-Length: 8\r\nContent-Length: 9\r\n", "{\"a\": 1}", "HTTP/1.1 400 ", true},
      {"Content-Length: -1\r\n", "", "HTTP/1.1 400 ", true},
  };
  for (const Durum& d : durumlar) {
    Istemci i(s.port());
    const std::string ham = i.ham(bas(d.basliklar) + d.govde, 500);
    EXPECT_EQ(ham.rfind(d.durum, 0), 0u) << d.basliklar << ": " << ham;
    EXPECT_EQ(i.kapandi(500), d.kapanir) << d.basliklar;
  }
}

// The head is checked in one order, and the first check that fails gives
// the answer: the method, then the body's framing, then the Host, then the
// route's own checks before any body.
TEST_F(GovdeCercevesi, IlkTutmayanDenetimYanitlar) {
  const std::string iki_host = "Host: 127.0.0.1\r\nHost: evil.com\r\n";
  struct Durum {
    std::string istek;
    const char* durum;  // status line start
  };
  const Durum durumlar[] = {
      // An unknown method with a bad framing and two Hosts.
      {"PATCH /api/t/yanki HTTP/1.1\r\n" + iki_host + "Transfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 "},
      // A bad framing and two Hosts.
      {"POST /api/t/yanki HTTP/1.1\r\n" + iki_host + "Transfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 "},
      // Two Hosts, and neither the write-guard header nor a size the
      // route's check would let in.
      {"POST /api/t/yanki HTTP/1.1\r\n" + iki_host + "Content-Length: 99999999\r\n\r\n", "HTTP/1.1 400 "},
      // The route's check: no write-guard header, a body past the limit.
      {"POST /api/t/yanki HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999\r\n\r\n", "HTTP/1.1 403 "},
  };
  for (const Durum& d : durumlar) {
    Istemci i(s.port());
    const std::string ham = i.ham(d.istek, 500);
    EXPECT_EQ(ham.rfind(d.durum, 0), 0u) << d.istek << ": " << ham;
    EXPECT_TRUE(i.kapandi(500)) << d.istek;
  }
}

}  // namespace
