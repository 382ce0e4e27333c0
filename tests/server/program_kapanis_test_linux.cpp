// The orderly end of the real program: on every road out (Ctrl+C, SIGTERM
// and SIGHUP in console mode; in tray mode the loop's own end, which the
// menu's "Kapat" and SIGINT share, and the end of the desktop session by
// SIGTERM or SIGHUP), while several clients keep saving, the program
// answers the saves under way, closes every database connection and ends
// with status 0; then halvoren.db alone, copied without anything beside
// it, holds every save that was answered, and no -wal or -shm is left.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "istek/ayarlar.h"
#include "istek/oturum.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "server/program_sureci.h"
#include "storage/yardimci.h"

namespace {

namespace fs = std::filesystem;
using namespace program_testi;

constexpr int YAZICI = 4;

struct Yol {
  const char* ad;
  bool tepsi;
  int sinyal;
};

const Yol YOLLAR[] = {
    {"konsol Ctrl+C", false, SIGINT},
    {"konsol SIGTERM", false, SIGTERM},
    {"konsol SIGHUP", false, SIGHUP},
    // The tray loop ends here as after the menu's "Kapat": the same shutdown runs after it.
    {"tepsi döngü sonu (Kapat / Ctrl+C)", true, SIGINT},
    {"tepsi oturum sonu SIGTERM", true, SIGTERM},
    {"tepsi oturum sonu SIGHUP", true, SIGHUP},
};

// A data file with a company and a signed-in manager; answers the token.
std::string hazirla(const std::string& veri) {
  Veritabani db(veri);
  Baglanti con = db.baglan();
  const int64_t firma = con.calistir("INSERT INTO firma(unvan) VALUES('Kapanış Ltd')").son_id();
  const int64_t kul = con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol, aktif) "
                                   "VALUES('Y', 'y', 'x', 'y', 'yonetici', 1)")
                          .son_id();
  const std::string tok = yeni_token();
  con.calistir("INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?, ?, ?, ?)",
               Json::array({oturum_ozeti(tok), kul, firma, unix_simdi() + 3600}));
  con.commit();
  return tok;
}

}  // namespace

TEST(ProgramKapanis, HerYoldaKayitlarVeriDosyasinda) {
  if (KURULU) GTEST_SKIP() << "konsol kipi yalnızca geliştirme derlemesinde";
  for (const Yol& y : YOLLAR) {
    SCOPED_TRACE(y.ad);
    GeciciKlasor k;
    const std::string veri = k.dosya("veri/halvoren.db");
    const std::string tok = hazirla(veri);
    const int port = bos_port();
    std::vector<std::string> arg = {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"};
    if (y.tepsi) arg.push_back("--tepsi");
    ProgramSureci p(k.yol(), arg);
    ASSERT_TRUE(p.bekle_metin("Adres : http://127.0.0.1:" + std::to_string(port), 20000)) << p.hata();

    std::mutex mu;
    std::map<int64_t, std::string> cevaplanan;  // id -> unvan of every save answered 200
    std::atomic<int> hata{0};
    std::vector<std::thread> t;
    for (int w = 0; w < YAZICI; ++w)
      t.emplace_back([&, w] {
        const Basliklar b = {{YAZMA_BASLIGI, YAZMA_DEGERI},
                             {"Cookie", std::string(CEREZ) + "=" + tok},
                             {"Content-Type", "application/json"}};
        try {
          Istemci ist(static_cast<uint16_t>(port));
          for (int i = 0;; ++i) {
            const std::string unvan = "Cari " + std::to_string(w) + "-" + std::to_string(i);
            Cevap c = ist.istek("POST", "/api/k/cari", Json{{"unvan", unvan}}.dump(), b);
            if (c.durum != 200) {
              ++hata;
              return;
            }
            std::lock_guard<std::mutex> l(mu);
            cevaplanan[c.json()["id"].get<int64_t>()] = unvan;
          }
        } catch (const std::exception&) {
          // the program stopped taking connections
        }
      });
    // The signal comes while saves keep arriving.
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      {
        std::lock_guard<std::mutex> l(mu);
        if (cevaplanan.size() >= 40) break;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), son) << p.hata();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    p.sinyal(y.sinyal);
    EXPECT_EQ(p.bitis(15000), 0) << p.hata();
    for (auto& th : t) th.join();
    EXPECT_EQ(hata, 0);

    EXPECT_FALSE(fs::exists(veri + "-wal"));
    EXPECT_FALSE(fs::exists(veri + "-shm"));
    // The file alone, as a copy made by hand after closing the program.
    fs::create_directories(k.yol() / "kopya");
    const fs::path kopya = k.yol() / "kopya" / "halvoren.db";
    fs::copy_file(veri, kopya);
    Baglanti con = Baglanti::ac(kopya.string(), 5000);
    std::map<int64_t, std::string> bulunan;
    Sorgu q = con.calistir("SELECT id, unvan FROM cari");
    while (auto s = q.satir()) bulunan[(*s)["id"].get<int64_t>()] = (*s)["unvan"].get<std::string>();
    for (const auto& [id, unvan] : cevaplanan) EXPECT_EQ(bulunan[id], unvan) << id;
    EXPECT_GE(cevaplanan.size(), 40u);
  }
}
