// Large bodies against the built program as a process of its own, whose
// memory is read from /proc: bodies without a session are refused from
// their head, whatever their number and address, and the memory a burst of
// signed-in bodies took is given back afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "istek/ayarlar.h"
#include "server/isleyici.h"
#include "ortak/bellek.h"
#include "ortak/gecici.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "program_sureci.h"
#include "storage/json.h"

using namespace program_testi;

namespace {

// A line of the program's status in /proc, in kB.
long durum_kb(pid_t pid, const std::string& ad) { return surec_durumu_kb(std::to_string(pid), ad); }

std::string basi(const std::string& satir, uint64_t uzunluk, const std::string& ek = "") {
  return satir + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + YAZMA_BASLIGI + ": 1\r\n" + ek +
         "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(uzunluk) +
         "\r\n\r\n";
}

// The status code of the answer in `c`, 0 when there is none.
int kod(const std::string& c) { return c.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(c.substr(9, 3)) : 0; }

// Sends the head, then the body in pieces for as long as the server takes
// them, and answers what came back.
std::string gonder(uint16_t port, const char* kaynak, const std::string& bas, const std::string& govde) {
  Soket k = Soket::baglan(port, kaynak);
  if (!k.gecerli()) return "";
  k.gonder(bas);
  for (size_t i = 0; i < govde.size(); i += 1 << 20)
    if (!k.gonder(std::string_view(govde).substr(i, 1 << 20))) break;
  return hepsini_oku(k, 20000);
}

class DusmancaGovde : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KURULU) GTEST_SKIP() << "konsol kipi yalnızca geliştirme derlemesinde";
    port = bos_port();
    p.emplace(gecici.yol(), std::vector<std::string>{"--port", std::to_string(port), "--veri",
                                                     (gecici.yol() / "veri" / "halvoren.db").string(),
                                                     "--tarayici-acma"});
    ASSERT_TRUE(p->bekle_metin("Ctrl+C).", 30000)) << p->cikti() << p->hata();
  }
  GeciciKlasor gecici;
  int port = 0;
  std::optional<ProgramSureci> p;
};

}  // namespace

TEST_F(DusmancaGovde, OturumsuzBuyukGovdelerBellegeGirmez) {
  {
    Soket d = Soket::baglan(static_cast<uint16_t>(port), "127.0.0.4");
    if (!d.gecerli()) GTEST_SKIP() << "127.0.0.4 bağlanamıyor";
  }
  const pid_t pid = p->pid();
  const long bas_kb = durum_kb(pid, "VmRSS");
  ASSERT_GT(bas_kb, 0);

  // 999,999 distinct keys: 13 MB of text, over a hundred MB as a tree.
  std::string govde = "{";
  govde.reserve(14'000'000);
  for (int i = 0; i < 999'999; ++i) govde += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  govde += "}";

  // Sixteen at once from four addresses, to the two routes open to all.
  const char* const ADRESLER[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
  std::vector<int> kodlar(16, 0);
  std::vector<std::thread> isler;
  for (int i = 0; i < 16; ++i)
    isler.emplace_back([&, i] {
      const std::string satir = i % 2 ? "POST /api/giris" : "POST /api/kurulum";
      kodlar[size_t(i)] = kod(gonder(static_cast<uint16_t>(port), ADRESLER[i % 4], basi(satir, govde.size()), govde));
    });
  for (std::thread& t : isler) t.join();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kodlar[size_t(i)], 413) << i;
  const long tepe_kb = durum_kb(pid, "VmHWM");
  EXPECT_LT((tepe_kb - bas_kb) / 1024, 200) << "VmHWM " << tepe_kb << " kB, başta VmRSS " << bas_kb << " kB";

  // The set-up, once made, refuses a body from its head: the answer comes
  // without any of it sent.
  Istemci kur(static_cast<uint16_t>(port));
  const Json form = {{"unvan", "Deneme Ltd"}, {"ad", "Ayşe"}, {"kullanici_adi", "ayse"}, {"sifre", "1234"}};
  ASSERT_EQ(kur.istek("POST", "/api/kurulum", form.dump(), {{YAZMA_BASLIGI, "1"}}).durum, 200);
  for (uint64_t uzunluk : {uint64_t{2'000'000}, uint64_t{1000}}) {
    Soket k = Soket::baglan(static_cast<uint16_t>(port));
    k.gonder(basi("POST /api/kurulum", uzunluk));
    const std::string c = hepsini_oku(k, 5000);
    EXPECT_EQ(kod(c), 403) << c;
    EXPECT_NE(c.find("Kurulum zaten yapılmış"), std::string::npos) << c;
  }
}

TEST_F(DusmancaGovde, BuyukIsteklerdenSonraBellekGeriVerilir) {
  Istemci k(static_cast<uint16_t>(port));
  const Json form = {{"unvan", "Deneme Ltd"}, {"ad", "Ayşe"}, {"kullanici_adi", "ayse"}, {"sifre", "1234"}};
  const Cevap kurulum = k.istek("POST", "/api/kurulum", form.dump(), {{YAZMA_BASLIGI, "1"}});
  ASSERT_EQ(kurulum.durum, 200);
  const std::optional<std::string> tok = kurulum.cerez();
  ASSERT_TRUE(tok);
  const std::string cerez = std::string(CEREZ) + "=" + *tok;
  const pid_t pid = p->pid();
  const long bas_kb = durum_kb(pid, "VmRSS");

  // A signed-in body of many small values: a tree of a hundred MB or more,
  // built and freed by each request.
  std::string govde = "{\"unvan\": \"Deneme Ltd\"";
  for (int i = 0; i < 400'000; ++i) govde += ",\"a" + std::to_string(i) + "\":[1,\"x\"]";
  govde += "}";
  ASSERT_LE(2 * govde.size(), AYRISTIRMA_BUTCESI);
  // Two at a time, as many as the budget of bodies parsed at once takes
  // together (a third would wait for room), twice.
  for (int tur = 0; tur < 2; ++tur) {
    std::vector<std::thread> isler;
    for (int i = 0; i < 2; ++i)
      isler.emplace_back([&] {
        const std::string c = gonder(static_cast<uint16_t>(port), nullptr,
                                     basi("PUT /api/firmalar/1", govde.size(), "Cookie: " + cerez + "\r\n"), govde);
        EXPECT_EQ(kod(c), 200) << c.substr(0, 300);
      });
    for (std::thread& t : isler) t.join();
  }
  const long tepe_kb = durum_kb(pid, "VmHWM");
  // At rest the process is back near where it began.
  long simdi_kb = 0;
  for (int i = 0; i < 50; ++i) {
    simdi_kb = durum_kb(pid, "VmRSS");
    if ((simdi_kb - bas_kb) / 1024 < 60) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("büyük gövdeler: başta %ld MB, tepe %ld MB, sonra %ld MB\n", bas_kb / 1024, tepe_kb / 1024,
              simdi_kb / 1024);
#ifndef PV_SANITIZER
  EXPECT_GT((tepe_kb - bas_kb) / 1024, 100) << "the bodies took less than they should: the test shows nothing";
  EXPECT_LT((simdi_kb - bas_kb) / 1024, 60) << "VmRSS " << simdi_kb << " kB, başta " << bas_kb << " kB";
#endif
}
