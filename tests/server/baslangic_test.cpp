// The pieces of start-up: the command line, the port choice, the wait for
// a running copy, the probe, the addresses, the log file, the first-run
// marker and the failure text (the single-instance lock of Linux: in
// baslangic_test_linux.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "server/baslangic.h"
#include "server/kurulum.h"
#include "server/rota.h"
#include "storage/baglanti.h"
#include "storage/veritabani.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as an empty string, the same as an empty file.
std::string dosya_oku(const fs::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  std::ostringstream s;
  s << g.rdbuf();
  return s.str();
}

// Replaces any earlier content. The stream closes on return, so the bytes are in the file before
// the code under test opens it.
void dosya_yaz(const fs::path& yol, const std::string& icerik) {
  std::ofstream c(yol, std::ios::binary | std::ios::trunc);
  c << icerik;
}

KomutSatiri oku(std::vector<std::string> a) {
  // The program name takes the place of argv[0]. It is inserted before the pointers are collected,
  // because an insertion moves the strings and would leave earlier pointers dangling.
  a.insert(a.begin(), "polvarine");
  std::vector<const char*> v;
  for (auto& s : a) v.push_back(s.c_str());
  return komut_satirini_oku(static_cast<int>(v.size()), v.data(), "/uygulama/veri/halvoren.db");
}

// A loopback server that answers each connection once with `cevap`.
class SahteHttp {
 public:
  explicit SahteHttp(std::string cevap) : cevap_(std::move(cevap)) {
    // Port 0 lets the system pick a free port. Listening starts before the thread does, so a
    // client can connect as soon as the constructor returns.
    s_ = Soket::dinleyici(0);
    port_ = s_.port();
    is_ = std::thread([this] {
      for (;;) {
        // Waits in steps, so that the end does not hang on accept.
        if (!s_.bekle(20)) {
          if (dur_) return;
          continue;
        }
        Soket c = s_.kabul();
        if (!c.gecerli() || dur_) return;
        char tampon[4096];
        std::string istek;
        // Reads up to the blank line that ends the request head, however many pieces it arrives
        // in. A client that closes early, or a read error, ends the loop with what has come so
        // far.
        while (istek.find("\r\n\r\n") == std::string::npos) {
          const long n = c.al(tampon, sizeof tampon);
          if (n <= 0) break;
          istek.append(tampon, static_cast<size_t>(n));
        }
        // Stored before the answer is sent, so a test that has received the answer finds the
        // request here.
        son_istek = istek;
        c.gonder(cevap_);
      }
    });
  }
  ~SahteHttp() {
    // The flag must be set before the join: the accept loop looks at it after each wait, and
    // without it the join would hang.
    dur_ = true;
    is_.join();
  }
  int port() const { return port_; }
  std::string son_istek;

 private:
  std::string cevap_;
  Soket s_;
  int port_ = 0;
  // Written by the destructor's thread and read by the server thread, hence atomic.
  std::atomic<bool> dur_{false};
  std::thread is_;
};

// Builds a whole response. An empty `sunucu` leaves the Server header out altogether, and
// Content-Length counts bytes, so bodies with non-ASCII or invalid bytes are still framed
// correctly.
std::string http(int kod, const std::string& sunucu, const std::string& govde) {
  std::string c = "HTTP/1.1 " + std::to_string(kod) + " X\r\n";
  if (!sunucu.empty()) c += "Server: " + sunucu + "\r\n";
  c += "Content-Type: application/json\r\nContent-Length: " + std::to_string(govde.size()) +
       "\r\nConnection: close\r\n\r\n" + govde;
  return c;
}

}  // namespace

TEST(KomutSatiri, Varsayilanlar) {
  KomutSatiri k = oku({});
  ASSERT_TRUE(k.secenekler);
  EXPECT_EQ(k.secenekler->port, 8765);
  // The default path handed to the parser comes back unchanged when --veri is absent.
  EXPECT_EQ(k.secenekler->veri, "/uygulama/veri/halvoren.db");
  EXPECT_FALSE(k.secenekler->lan || k.secenekler->tarayici_acma || k.secenekler->ayrintili ||
               k.secenekler->tepsi);
}

TEST(KomutSatiri, HepsiVerilince) {
  KomutSatiri k = oku({"--port", "9000", "--veri", "goreli/d.db", "--lan", "--tarayici-acma",
                       "--ayrintili", "--tepsi"});
  ASSERT_TRUE(k.secenekler);
  EXPECT_EQ(k.secenekler->port, 9000);
  EXPECT_EQ(k.secenekler->veri, "goreli/d.db");
  EXPECT_TRUE(k.secenekler->lan && k.secenekler->tarayici_acma && k.secenekler->ayrintili &&
              k.secenekler->tepsi);
  // The form with an equals sign is accepted as well, and a space inside the value stays part of
  // it. Ports 1 and 65535 are the two ends of the allowed range.
  k = oku({"--port=1", "--veri=/x y/z.db"});
  ASSERT_TRUE(k.secenekler);
  EXPECT_EQ(k.secenekler->port, 1);
  EXPECT_EQ(k.secenekler->veri, "/x y/z.db");
  EXPECT_EQ(oku({"--port", "65535"}).secenekler->port, 65535);
  // Decimal, whatever the leading zeros.
  EXPECT_EQ(oku({"--port", "010"}).secenekler->port, 10);
  // An octal reading would stop at the digit 8; 010 above would become 8.
  EXPECT_EQ(oku({"--port", "08765"}).secenekler->port, 8765);
  EXPECT_EQ(oku({"--port", "+9000"}).secenekler->port, 9000);
}

TEST(KomutSatiri, YardimSifirGizliSecenekYok) {
  for (const char* y : {"--help", "-h"}) {
    KomutSatiri k = oku({y});
    // Help yields no options either, so the caller tells it from a fault by the exit code: 0 here,
    // 2 for a bad line. The text is also in `cikti` rather than `hata`.
    EXPECT_FALSE(k.secenekler);
    EXPECT_EQ(k.cikis, 0);
    EXPECT_NE(k.cikti.find("Polvarine sunucusu"), std::string::npos) << k.cikti;
    EXPECT_NE(k.cikti.find("Ağdaki diğer bilgisayarların erişimine aç"), std::string::npos);
    EXPECT_NE(k.cikti.find("--tarayici-acma"), std::string::npos);
    // The parser accepts --tepsi, but the help keeps quiet about it.
    EXPECT_EQ(k.cikti.find("--tepsi"), std::string::npos) << k.cikti;
  }
}

TEST(KomutSatiri, HataliSatirKullanimVeIki) {
  // Covers unknown and surplus arguments, missing and empty values, a value given to a flag, and
  // ports just outside 1 to 65535. The twenty-digit port exceeds 64 bits and must be refused, not
  // wrapped into range.
  const std::vector<std::vector<std::string>> hatalar = {
      {"--bilinmeyen"}, {"--port"},         {"--port", "abc"}, {"--port", "80.5"},
      {"--port", "0"},  {"--port", "65536"}, {"--port", "-1"},  {"--veri"},
      {"--veri", ""},   {"fazla"},           {"--lan=belki"},    {"--port", "0x10"},
      {"--port", "1e3"}, {"--port", "99999999999999999999"}, {"--port", ""},
  };
  for (const auto& h : hatalar) {
    SCOPED_TRACE(h[0] + (h.size() > 1 ? " " + h[1] : ""));
    KomutSatiri k = oku(h);
    EXPECT_FALSE(k.secenekler);
    EXPECT_EQ(k.cikis, 2);
    // The fault and the usage.
    EXPECT_NE(k.hata.find("--port"), std::string::npos) << k.hata;
    EXPECT_NE(k.hata.find("Polvarine sunucusu"), std::string::npos) << k.hata;
  }
}

TEST(PortSecimi, IlkBasariliPort) {
  std::vector<int> denenen;
  // The callback stands for the bind: returning means the port was taken, a system_error means try
  // the next one. Here 9000 to 9002 fail and 9003 is the answer.
  int p = port_sec(9000, [&](uint16_t port) {
    denenen.push_back(port);
    if (port < 9003) throw std::system_error(EADDRINUSE, std::generic_category(), "bind");
  });
  EXPECT_EQ(p, 9003);
  EXPECT_EQ(denenen, (std::vector<int>{9000, 9001, 9002, 9003}));
}

TEST(PortSecimi, OnuDoluysaHataMetni) {
  std::vector<int> denenen;
  try {
    port_sec(8765, [&](uint16_t port) {
      denenen.push_back(port);
      // A port refused for lack of permission is passed over just like one in use.
      throw std::system_error(EACCES, std::generic_category(), "bind");
    });
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Uygun port bulunamadı (8765-8774 arası portlar kullanımda).");
    EXPECT_EQ(hata_turu(e), "RuntimeError");
  }
  // Ten tries, from 8765 to 8765 + 9 = 8774, the same range the message names.
  EXPECT_EQ(denenen.size(), 10u);
  EXPECT_EQ(denenen.back(), 8774);
  // No port beyond the last TCP port.
  denenen.clear();
  // Ten tries from 65530 would run to 65539. The search ends at 65535 after six, as 65536 would
  // wrap to 0 in a uint16_t.
  EXPECT_THROW(port_sec(65530, [&](uint16_t port) {
                 denenen.push_back(port);
                 throw std::system_error(EADDRINUSE, std::generic_category(), "bind");
               }),
               std::runtime_error);
  EXPECT_EQ(denenen, (std::vector<int>{65530, 65531, 65532, 65533, 65534, 65535}));
}

TEST(PortSecimi, BaskaHataHemenCagirana) {
  int deneme = 0;
  EXPECT_THROW(port_sec(9000,
                        [&](uint16_t) {
                          ++deneme;
                          // A logic_error says nothing about the port, so it must reach the caller
                          // after the first try instead of being hidden by further ones.
                          throw std::logic_error("program hatası");
                        }),
               std::logic_error);
  EXPECT_EQ(deneme, 1);
}

TEST(CalisaniBekle, KilitBizdeyseBeklemeYok) {
  int yoklama = 0, uyku = 0;
  // The probe and the sleep are passed in, so the waiting is counted without real time going by.
  // Even with the lock held there is one probe.
  auto z = calisani_bekle(true, [&] { ++yoklama; return std::optional<std::string>(); },
                          [&](std::chrono::milliseconds) { ++uyku; });
  EXPECT_FALSE(z);
  EXPECT_EQ(yoklama, 1);
  EXPECT_EQ(uyku, 0);
}

TEST(CalisaniBekle, IlkYoklamaCevaplarsaBeklemeYok) {
  int uyku = 0;
  auto z = calisani_bekle(false, [] { return std::optional<std::string>("1.0.0"); },
                          [&](std::chrono::milliseconds) { ++uyku; });
  EXPECT_EQ(z, "1.0.0");
  EXPECT_EQ(uyku, 0);
}

TEST(CalisaniBekle, OtuzKezYarimSaniye) {
  int yoklama = 0;
  std::vector<std::chrono::milliseconds> uykular;
  auto z = calisani_bekle(false, [&] { ++yoklama; return std::optional<std::string>(); },
                          [&](std::chrono::milliseconds m) { uykular.push_back(m); });
  EXPECT_FALSE(z);
  // One probe at once and one after each of the 30 sleeps make 31; the whole wait is 30 x 500 ms =
  // 15 seconds.
  EXPECT_EQ(yoklama, 31);
  ASSERT_EQ(uykular.size(), 30u);
  for (auto m : uykular) EXPECT_EQ(m, std::chrono::milliseconds(500));
}

TEST(CalisaniBekle, CevapGelinceDurur) {
  int yoklama = 0, uyku = 0;
  auto z = calisani_bekle(false,
                          [&] {
                            ++yoklama;
                            // The text "?" is what the probe gives for a running copy of unknown
                            // version, so it must end the wait like a version does. Four sleeps
                            // lie between five probes.
                            return yoklama == 5 ? std::optional<std::string>("?") : std::nullopt;
                          },
                          [&](std::chrono::milliseconds) { ++uyku; });
  EXPECT_EQ(z, "?");
  EXPECT_EQ(yoklama, 5);
  EXPECT_EQ(uyku, 4);
}

TEST(CalisanSunucu, Cevaplar) {
  struct Durum {
    std::string cevap;
    std::optional<std::string> beklenen;
  };
  // A copy is recognised by status 200, a Server header containing Polvarine in that exact case,
  // and a body that is a JSON object. The version comes from the body, not the header: the third
  // case gives 9. A missing, empty, null, zero or false `surum` still counts as running and gives
  // "?", while invalid UTF-8 or a byte order mark spoils the body.
  const std::vector<Durum> durumlar = {
      {http(200, "Polvarine/1.0.0", "{\"kurulu\": false, \"surum\": \"1.0.0\"}"), "1.0.0"},
      {http(200, "Polvarine/2.1.0", "{\"surum\": \"2.1.0\"}"), "2.1.0"},
      {http(200, "Bu Polvarine degil", "{\"surum\": \"9\"}"), "9"},
      {http(200, "Polvarine/1.0.0", "{\"kurulu\": true}"), "?"},
      {http(200, "Polvarine/1.0.0", "{\"surum\": \"\"}"), "?"},
      {http(200, "Polvarine/1.0.0", "{\"surum\": null}"), "?"},
      {http(200, "Polvarine/1.0.0", "{\"surum\": 0}"), "?"},
      {http(200, "Polvarine/1.0.0", "{\"surum\": false}"), "?"},
      {http(200, "polvarine/1.0.0", "{\"surum\": \"1.0.0\"}"), std::nullopt},
      {http(200, "nginx", "{\"surum\": \"1.0.0\"}"), std::nullopt},
      {http(200, "", "{\"surum\": \"1.0.0\"}"), std::nullopt},
      {http(500, "Polvarine/1.0.0", "{\"hata\": \"x\"}"), std::nullopt},
      {http(404, "Polvarine/1.0.0", "{\"surum\": \"1.0.0\"}"), std::nullopt},
      {http(200, "Polvarine/1.0.0", "<html></html>"), std::nullopt},
      {http(200, "Polvarine/1.0.0", "[\"1.0.0\"]"), std::nullopt},
      {http(200, "Polvarine/1.0.0", "{\"surum\": \"\xFF\"}"), std::nullopt},
      {http(200, "Polvarine/1.0.0", "\xEF\xBB\xBF{\"surum\": \"1.0.0\"}"), std::nullopt},
      {"bozuk yanıt\r\n\r\n", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.cevap);
    SahteHttp h(d.cevap);
    EXPECT_EQ(calisan_sunucu(h.port()), d.beklenen);
    // A search limited to position 0 is a starts-with test. It holds for the refused answers too,
    // so each case did send its request.
    EXPECT_EQ(h.son_istek.rfind("GET /api/durum HTTP/1.1\r\n", 0), 0u) << h.son_istek;
  }
}

TEST(CalisanSunucu, KapaliPortHemenSusanPortSureSonunda) {
  auto bas = std::chrono::steady_clock::now();
  EXPECT_FALSE(calisan_sunucu(serbest_port()));
  EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::milliseconds(500));

  Soket s = Soket::dinleyici(0);  // listens, never answers
  bas = std::chrono::steady_clock::now();
  // The system completes the connection for a listening socket without any accept, so the probe
  // connects and then waits for an answer until its 300 ms run out. The lower bound leaves 20 ms
  // for timer differences.
  EXPECT_FALSE(calisan_sunucu(s.port(), 300));
  auto sure = std::chrono::steady_clock::now() - bas;
  EXPECT_GE(sure, std::chrono::milliseconds(280));
  EXPECT_LT(sure, std::chrono::milliseconds(1500));
  s.kapat();
  EXPECT_FALSE(calisan_sunucu(0));
  // Cut to 16 bits, 70000 would become port 4464, so the range has to be checked before the number
  // is narrowed.
  EXPECT_FALSE(calisan_sunucu(70000));
}

TEST(CalisanSunucu, PrograminKendisi) {
  TestSunucu s;
  // Ties the probe to the real server: its header and status answer must keep the form the probe
  // looks for.
  EXPECT_EQ(calisan_sunucu(s.port()), VERSION);
}

TEST(YerelIpler, BirlesimSiraliTekrarsiz) {
  EXPECT_EQ(ip_listesi("192.168.1.20", {"192.168.1.100", "127.0.1.1", "192.168.1.20", "10.0.0.5"}),
            (std::vector<std::string>{"10.0.0.5", "192.168.1.100", "192.168.1.20"}));
  EXPECT_EQ(ip_listesi(std::nullopt, {"127.0.0.1"}), std::vector<std::string>{});
  // The interface's own address is taken as it is.
  EXPECT_EQ(ip_listesi("127.0.0.1", {}), std::vector<std::string>{"127.0.0.1"});
}

TEST(YerelIpler, GercekListeBicimli) {
  // The addresses depend on the machine, so just the form is checked, and an empty list passes.
  // Looking at neighbours finds every duplicate only because the list is sorted.
  auto l = yerel_ipler();
  EXPECT_TRUE(std::is_sorted(l.begin(), l.end()));
  EXPECT_EQ(std::adjacent_find(l.begin(), l.end()), l.end());
  std::regex ip(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
  for (const auto& a : l) EXPECT_TRUE(std::regex_match(a, ip)) << a;
}

TEST(Gunluk, DevirSinirdaVeBasIsareti) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol() / "yeni" / "alt";
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 2;
  // Lets mktime work out daylight saving itself, so that the mark shows the same local hour,
  // 09:05:02.
  t.tm_isdst = -1;
  std::time_t an = std::mktime(&t);
  const std::string isaret = "\n----- 2024-03-14 09:05:02 -----\n";

  // A missing folder is made; a new log begins with the mark.
  close(gunluk_ac(k.string(), an));
  EXPECT_EQ(dosya_oku(k / "program.log"), isaret);

  // Exactly at the limit: kept and appended to.
  std::string tam(GUNLUK_SINIRI, 'a');
  dosya_yaz(k / "program.log", tam);
  int fd = gunluk_ac(k.string(), an);
  // Seven bytes for six characters, as the dotless i takes two in UTF-8. The descriptor belongs to
  // the caller, who writes to it and closes it.
  ASSERT_EQ(write(fd, "satır\n", 7), 7);
  close(fd);
  // The size is judged before the mark is added: the file ends up over the limit and is still not
  // moved aside.
  EXPECT_EQ(dosya_oku(k / "program.log"), tam + isaret + "satır\n");
  EXPECT_FALSE(fs::exists(k / "program.log.1"));

  // One byte over: moved aside, replacing an older generation.
  dosya_yaz(k / "program.log.1", "eski");
  std::string buyuk(GUNLUK_SINIRI + 1, 'b');
  dosya_yaz(k / "program.log", buyuk);
  close(gunluk_ac(k.string(), an));
  EXPECT_EQ(dosya_oku(k / "program.log.1"), buyuk);
  EXPECT_EQ(dosya_oku(k / "program.log"), isaret);
}

TEST(Gunluk, KlasorYapilamazsaHata) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  // A plain file stands where a parent folder is needed, so making the folder fails whatever
  // rights the test runs with.
  dosya_yaz(k / "dosya", "x");
  EXPECT_ANY_THROW(gunluk_ac((k / "dosya" / "alt").string(), std::time(nullptr)));
}

TEST(IlkTepsiCalismasi, YalnizcaIlkinde) {
  GeciciKlasor gecici;
  fs::path k = gecici.yol();
  std::string yol = (k / "halvoren.db").string();
  { Veritabani db(yol); }
  EXPECT_TRUE(ilk_tepsi_calismasi(yol));
  // The first call left its marker in the database, so the second one answers false.
  EXPECT_FALSE(ilk_tepsi_calismasi(yol));
  {
    Baglanti con = Baglanti::ac(yol, 1000);
    EXPECT_EQ(meta_al(con, "tepsi_bilgi"), "1");
    // An empty marker counts as not set. The commit makes it visible to the next call, which comes
    // after this connection's scope has ended.
    meta_yaz(con, "tepsi_bilgi", "");
    con.commit();
  }
  EXPECT_TRUE(ilk_tepsi_calismasi(yol));
  // No database to read: no balloon, no error.
  dosya_yaz(k / "bozuk.db", std::string(4096, 'x'));
  EXPECT_FALSE(ilk_tepsi_calismasi((k / "bozuk.db").string()));
}

TEST(BaslatmaHatasi, KutuMetni) {
  std::runtime_error e(port_hatasi(9000, 9009));
  EXPECT_EQ(baslatma_hatasi_metni(e),
            "Program bir hata nedeniyle başlatılamadı:\n\nRuntimeError: Uygun port bulunamadı "
            "(9000-9009 arası portlar kullanımda).\n\nAyrıntı veri klasöründeki program.log dosyasındadır.");
  // system_error derives from runtime_error, so it has to be recognised first or it would be named
  // RuntimeError.
  EXPECT_EQ(hata_turu(std::system_error(EACCES, std::generic_category())), "OSError");
  EXPECT_EQ(hata_turu(std::logic_error("x")), "std::logic_error");
}

TEST(Kurulum, Klasorler) {
  // Fills the global folders and the route table that the checks below read, so it must come
  // first.
  kurulum();
  fs::path beklenen;
  if (KURULU)
    beklenen = fs::canonical("/proc/self/exe").parent_path();
  else
    beklenen = fs::canonical(fs::path(PV_KAYNAK_KOK) / "src" / "server");
  EXPECT_EQ(APP_DIR, beklenen.string());
  EXPECT_EQ(VERI_DIR, (beklenen / "veri").string());
  if (KURULU) {
    EXPECT_EQ(WEB_DIR, (beklenen / "web").string());
  } else {
    // The served files as the build joined them from src/web.
    EXPECT_EQ(WEB_DIR, fs::canonical(fs::path(PV_WEB_KAYNAGI)).string());
  }
  // The folder holds the front-end, so that a build without the package
  // serves it: the shell page and the pages joined into one script.
  if (!KURULU) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(WEB_DIR) / "index.html")) << WEB_DIR;
    EXPECT_TRUE(fs::is_regular_file(fs::path(WEB_DIR) / "sayfalar.js")) << WEB_DIR;
    // The separate page sources must be absent, since they are served joined in sayfalar.js.
    EXPECT_FALSE(fs::exists(fs::path(WEB_DIR) / "sayfalar")) << WEB_DIR;
  }
  // Set-up alone leaves the options, the tray and the database unset.
  EXPECT_FALSE(ARGS);
  EXPECT_FALSE(TEPSI);
  EXPECT_EQ(DB, nullptr);
  EXPECT_FALSE(ROTALAR.empty());
  // The status route, the one the probe for a running copy asks, stands first in the table.
  EXPECT_EQ(ROTALAR.front().desen_metni, "/api/durum");
}
