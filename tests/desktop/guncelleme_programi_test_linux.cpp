// The program starts its background update checks only where there is an
// address to ask.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "server/program_sureci.h"

namespace fs = std::filesystem;
using namespace program_testi;

namespace {

// The names of the process's threads.
std::vector<std::string> _is_parcaciklari(pid_t pid) {
  std::vector<std::string> adlar;
  std::error_code e;
  // With the error code passed in, a process that has already ended gives an empty list here, not
  // an exception from opening the directory.
  for (const auto& g : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", e)) {
    // The kernel ends `comm` with a line break, which has to go before a name can be compared with
    // a plain string.
    std::string ad = dosya_oku(g.path() / "comm");
    while (!ad.empty() && ad.back() == '\n') ad.pop_back();
    adlar.push_back(ad);
  }
  return adlar;
}

}  // namespace

TEST(GuncellemeProgrami, AdresVarsaIsParcacigi) {
  if (KURULU) GTEST_SKIP() << "adres geliştirme derlemesinde ortamdan gelir";
  struct Durum {
    std::optional<std::string> adres;
    bool is_parcacigi;
  };
  // Nothing has to answer at the first address, since the thread's presence is tested and not its
  // result. An empty address must count as none.
  for (const Durum& d : {Durum{"http://127.0.0.1:9/m.json", true}, Durum{"", false}, Durum{std::nullopt, false}}) {
    SCOPED_TRACE(d.adres.value_or("(yok)"));
    GeciciKlasor k;
    int port = bos_port();
    ProgramSureci p(k.yol(), {"--port", std::to_string(port), "--veri", k.dosya("halvoren.db"), "--tarayici-acma"},
                    {{"PV_GUNCELLEME_ADRESI", d.adres}});
    // Waiting for the closing rule of the start-up text comes first: a list read earlier could
    // miss a thread that was still to start.
    ASSERT_TRUE(p.bekle_metin(std::string(60, '=') + "\n", 20000) &&
                p.bekle_metin("Ctrl+C).\n" + std::string(60, '=') + "\n", 20000))
        << p.cikti() << p.hata();
    auto adlar = _is_parcaciklari(p.pid());
    EXPECT_EQ(std::count(adlar.begin(), adlar.end(), "guncelleme"), d.is_parcacigi ? 1 : 0);
    p.sinyal(SIGINT);
    EXPECT_EQ(p.bitis(10000), 0);
  }
}
