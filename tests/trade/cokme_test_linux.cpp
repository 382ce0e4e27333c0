// Crash safety of writes: the real program, as a child process, takes a
// stream of document saves and card updates over HTTP from several
// keep-alive clients while the test kills it with SIGKILL at random
// moments, many times. After each kill the program starts again on the
// same file, and then:
//   - PRAGMA integrity_check answers "ok";
//   - every save that was answered 200 is there, with all its lines as sent
//     and the totals that its lines give;
//   - no document exists without lines, and every stored document's totals
//     are those of its stored lines (no half-written document);
//   - every card holds its last answered update, or one sent after it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "istek/ayarlar.h"
#include "ortak/sunucu.h"
#include "server/program_sureci.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

namespace {

namespace fs = std::filesystem;
using namespace program_testi;

constexpr int OLDURME = 50;      // kills per run
constexpr int YAZICI = 4;        // client threads
constexpr const char* TOPLAMLAR[] = {"ara_toplam", "iskonto_toplam", "kdv_toplam",
                                     "genel_toplam", "tevkifat_tutar", "odenecek"};

struct Kayit {
  Json satirlar;  // the lines as sent (miktar, fiyat, iskonto_oran, kdv_oran)
  bool kdv_dahil = false;
};

struct Ortak {
  std::mutex mu;
  std::map<int64_t, Kayit> belgeler;  // answered saves, by document id
  // Per card: the last answered update's number, and the last one sent.
  std::map<int64_t, std::pair<int64_t, int64_t>> kartlar;
  int64_t cevaplanan = 0;
};

// Started program on the file; waits until it listens.
std::unique_ptr<ProgramSureci> baslat(const fs::path& klasor, const std::string& db, int& port, int n) {
  for (int deneme = 0; deneme < 5; ++deneme) {
    port = bos_port();
    auto p = std::make_unique<ProgramSureci>(
        klasor, std::vector<std::string>{"--port", std::to_string(port), "--veri", db, "--tarayici-acma"},
        std::map<std::string, std::optional<std::string>>{}, "p" + std::to_string(n) + "_" + std::to_string(deneme));
    if (p->bekle_metin("Adres : http://127.0.0.1:" + std::to_string(port), 20000)) return p;
  }
  return nullptr;
}

void yazici(int t, uint16_t port, const std::string& tok, const std::vector<int64_t>& cariler, int64_t stok,
            int64_t kart, Ortak& o, std::atomic<bool>& dur) {
  std::mt19937_64 r(std::random_device{}() ^ (static_cast<uint64_t>(t) << 32));
  const Basliklar b = {{YAZMA_BASLIGI, YAZMA_DEGERI},
                       {"Cookie", std::string(CEREZ) + "=" + tok},
                       {"Content-Type", "application/json"}};
  try {
    Istemci ist(port);
    while (!dur) {
      if (r() % 4 != 0) {
        Json sat = Json::array();
        const int n = 1 + static_cast<int>(r() % 5);
        for (int i = 0; i < n; ++i)
          sat.push_back({{"stok_id", r() % 2 ? Json(stok) : Json(nullptr)},
                         {"aciklama", "satır " + std::to_string(i)},
                         {"miktar", static_cast<double>(1 + r() % 1000) / 4},
                         {"fiyat", static_cast<double>(r() % 100000) / 100},
                         {"iskonto_oran", static_cast<double>(r() % 4) * 5},
                         {"kdv_oran", std::vector<double>{0, 1, 10, 20}[r() % 4]}});
        const bool dahil = r() % 2;
        const Json g = {{"tur", r() % 3 ? "fatura" : "irsaliye"}, {"yon", r() % 2 ? "satis" : "alis"},
                        {"cari_id", cariler[r() % cariler.size()]}, {"kdv_dahil", dahil ? 1 : 0},
                        {"satirlar", sat}};
        Cevap c = ist.istek("POST", "/api/belge", g.dump(), b);
        if (c.durum != 200) {
          ADD_FAILURE() << "belge kaydı " << c.durum << " " << c.govde;
          return;
        }
        std::lock_guard<std::mutex> k(o.mu);
        o.belgeler[c.json()["id"].get<int64_t>()] = Kayit{sat, dahil};
        ++o.cevaplanan;
      } else {
        int64_t sira;
        {
          std::lock_guard<std::mutex> k(o.mu);
          sira = ++o.kartlar[kart].second;
        }
        const Json g = {{"unvan", "Cari " + std::to_string(sira)}, {"tel", std::to_string(sira)}};
        Cevap c = ist.istek("PUT", "/api/k/cari/" + std::to_string(kart), g.dump(), b);
        if (c.durum != 200) {
          ADD_FAILURE() << "kart güncellemesi " << c.durum << " " << c.govde;
          return;
        }
        std::lock_guard<std::mutex> k(o.mu);
        o.kartlar[kart].first = sira;
        ++o.cevaplanan;
      }
    }
  } catch (const std::exception&) {
    // the program was killed under this request
  }
}

// Everything the file must hold after a crash; answers the number of
// answered saves found whole.
int64_t denetle(const std::string& db, Ortak& o) {
  Baglanti con = Baglanti::ac(db, 20000);
  EXPECT_EQ(tek(con, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge b WHERE NOT EXISTS "
                     "(SELECT 1 FROM belge_satir s WHERE s.belge_id=b.id)"),
            0)
      << "satırsız belge var";
  // Every stored document: its totals are those of its stored lines.
  std::map<int64_t, Json> satirlar;
  {
    Sorgu q = con.calistir("SELECT belge_id, miktar, fiyat, iskonto_oran, kdv_oran, tutar, kdv_tutar "
                           "FROM belge_satir ORDER BY belge_id, sira");
    while (auto s = q.satir()) satirlar[(*s)["belge_id"].get<int64_t>()].push_back(*s);
  }
  std::map<int64_t, Json> basliklar;
  {
    Sorgu q = con.calistir("SELECT * FROM belge");
    while (auto s = q.satir()) basliklar[(*s)["id"].get<int64_t>()] = *s;
  }
  for (auto& [id, b] : basliklar) {
    Json sat = satirlar[id];
    Json hesap = sat;
    const Json t = belge_hesapla(hesap, b["kdv_dahil"].get<int64_t>() != 0, b["tevkifat_pay"].get<int64_t>(),
                                 b["tevkifat_payda"].get<int64_t>());
    for (const char* ad : TOPLAMLAR) EXPECT_EQ(b[ad].get<double>(), t[ad].get<double>()) << "belge " << id << " " << ad;
    for (size_t i = 0; i < sat.size(); ++i)
      EXPECT_EQ(sat[i]["tutar"].get<double>(), hesap[i]["tutar"].get<double>()) << "belge " << id;
  }
  std::lock_guard<std::mutex> k(o.mu);
  int64_t tamam = 0;
  for (const auto& [id, kayit] : o.belgeler) {
    auto it = basliklar.find(id);
    if (it == basliklar.end()) {
      ADD_FAILURE() << "cevaplanmış belge " << id << " yok";
      continue;
    }
    const Json& sat = satirlar[id];
    if (sat.size() != kayit.satirlar.size()) {
      ADD_FAILURE() << "belge " << id << " satır sayısı " << sat.size() << ", gönderilen " << kayit.satirlar.size();
      continue;
    }
    bool ayni = it->second["kdv_dahil"].get<int64_t>() == (kayit.kdv_dahil ? 1 : 0);
    for (size_t i = 0; i < sat.size(); ++i)
      for (const char* ad : {"miktar", "fiyat", "iskonto_oran", "kdv_oran"})
        ayni = ayni && sat[i][ad].get<double>() == kayit.satirlar[i][ad].get<double>();
    EXPECT_TRUE(ayni) << "belge " << id << " gönderilenden farklı";
    tamam += ayni;
  }
  for (const auto& [kart, sira] : o.kartlar) {
    const std::string unvan = tek(con, "SELECT unvan FROM cari WHERE id=?", Json::array({kart})).get<std::string>();
    const int64_t n = unvan.rfind("Cari ", 0) == 0 ? std::stoll(unvan.substr(5)) : 0;
    EXPECT_GE(n, sira.first) << "kart " << kart << " cevaplanmış güncellemeyi kaybetti";
    EXPECT_LE(n, sira.second) << "kart " << kart;
  }
  return tamam;
}

TEST(CokmeGuvenligi, OldurmeVeYenidenBaslatma) {
  // A company, a user and a session, made through the test server and
  // copied to a file of our own for the program.
  const fs::path klasor = test_klasoru_yap();
  const std::string db = (klasor / "halvoren.db").string();
  std::string tok;
  std::vector<int64_t> cariler, kartlar;
  int64_t stok = 0;
  {
    TestSunucu s;
    tok = s.oturum_hazirla();
    for (int i = 0; i < 3; ++i) cariler.push_back(s.post("/api/k/cari", {{"unvan", "Alıcı " + std::to_string(i)}}, tok).json()["id"].get<int64_t>());
    for (int i = 0; i < YAZICI; ++i) kartlar.push_back(s.post("/api/k/cari", {{"unvan", "Cari 0"}}, tok).json()["id"].get<int64_t>());
    stok = s.post("/api/k/stok", {{"ad", "Vida"}}, tok).json()["id"].get<int64_t>();
    Baglanti con = s.baglan();
    con.calistir("VACUUM INTO ?", Json::array({db}));
  }
  Ortak o;
  for (int64_t k : kartlar) o.kartlar[k] = {0, 0};
  std::mt19937 r(std::random_device{}());
  int olduruldu = 0;
  const auto bas = std::chrono::steady_clock::now();
  for (int tur = 0; tur < OLDURME; ++tur) {
    int port = 0;
    auto p = baslat(klasor, db, port, tur);
    ASSERT_TRUE(p) << "program başlamadı";
    if (tur > 0) denetle(db, o);  // the restarted program opened the file
    std::atomic<bool> dur{false};
    std::vector<std::thread> is;
    for (int t = 0; t < YAZICI; ++t)
      is.emplace_back(yazici, t, static_cast<uint16_t>(port), tok, std::cref(cariler), stok, kartlar[t], std::ref(o),
                      std::ref(dur));
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + r() % 300));
    p->sinyal(SIGKILL);
    EXPECT_EQ(p->bitis(10000), 128 + SIGKILL);
    ++olduruldu;
    dur = true;
    for (auto& t : is) t.join();
    if (HasFailure()) break;
  }
  int port = 0;
  auto p = baslat(klasor, db, port, OLDURME);
  ASSERT_TRUE(p);
  const int64_t tamam = denetle(db, o);
  const double sn = std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
  std::printf("Öldürme: %d, cevaplanan kayıt: %lld, denetlenen belge: %lld, süre: %.1f s\n", olduruldu,
              static_cast<long long>(o.cevaplanan), static_cast<long long>(tamam), sn);
  EXPECT_EQ(olduruldu, OLDURME);
  EXPECT_GT(tamam, 0);
  p->sinyal(SIGTERM);
  p->bitis(10000);
  std::error_code ec;
  fs::remove_all(klasor, ec);
}

}  // namespace
