// Concurrent load: 32 client threads over keep-alive connections mix card
// reads, document saves on one shared and on separate current accounts,
// document list reads and single reads for a bounded time. Afterwards
// every answered save is stored exactly once, with the totals its lines
// give; document numbers are unique per kind, direction and number;
// each current account's balance equals the sum of its saved invoices;
// and no request failed or waited longer than the busy time-out. A second
// load does the same over the money writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "istek/ayarlar.h"
#include "ortak/sunucu.h"
#include "storage/yardimci.h"

namespace {

constexpr int ISTEMCI = 32;
constexpr auto SURE = std::chrono::seconds(8);
constexpr double MESGUL_SURE = 20.0;  // the connections' busy time-out, in seconds

struct Kaydedilen {
  int64_t id;
  std::string imza;  // unique `aciklama`
  int64_t cari;
  std::string yon;
  double odenecek;  // as the lines give it, worked out by satir_kurusu
};

// What one line of an invoice without VAT in its prices adds to the amount
// due, in kuruş, worked out by hand in whole numbers: the net is quantity
// times price less the discount, the VAT 20 % of the net rounded to the
// kuruş. The load draws prices in steps of 40 kuruş, so that every net is
// a whole number of kuruş (half quantities, 0, 5 or 10 % off); a fifth of
// a whole number never ends in a half kuruş, so no rounding is in doubt.
int64_t satir_kurusu(int64_t yarim_miktar, int64_t fiyat_kurus, int64_t iskonto_yuzde) {
  const int64_t pay = yarim_miktar * fiyat_kurus * (100 - iskonto_yuzde);
  EXPECT_EQ(pay % 200, 0) << "satır tutarı tam kuruş değil";
  const int64_t net = pay / 200;
  const int64_t kdv = (net * 2 + 5) / 10;  // net / 5, to the nearest kuruş
  return net + kdv;
}

// What the clients of the mixed load share: the cards they use and the
// deadline, and what they count and record (the map and the list under `mu`).
struct KarisikYuk {
  std::string tok;
  uint16_t port = 0;
  std::vector<int64_t> cariler;
  int64_t stok = 0;
  std::chrono::steady_clock::time_point bitis;
  std::mutex mu;
  std::map<std::string, std::pair<int, double>> tur_sure;  // kind -> requests, seconds
  std::vector<Kaydedilen> kayitlar;
  std::atomic<int64_t> istek{0}, hata{0};
  std::atomic<int64_t> en_uzun_us{0};
  std::atomic<int64_t> son_belge{0};
};

// Draws an invoice of one to four lines for client `t`; answers its body in
// `govde` and the save it should become (id still 0). `n` counts the
// client's invoices, for a unique `aciklama`.
Kaydedilen _fatura_cek(std::mt19937_64& r, const KarisikYuk& y, int t, int& n, std::string& govde) {
  // Half on the shared account, the rest spread over the others.
  const int64_t cari = r() % 2 ? y.cariler[0] : y.cariler[1 + r() % (y.cariler.size() - 1)];
  const std::string yon = r() % 3 ? "satis" : "alis";
  Json sat = Json::array();
  int64_t kurus = 0;
  for (int i = 0, k = 1 + static_cast<int>(r() % 4); i < k; ++i) {
    const int64_t yarim = 1 + static_cast<int64_t>(r() % 40);        // quantity in halves
    const int64_t fiyat = 40 * static_cast<int64_t>(r() % 1250);     // price in kuruş
    const int64_t iskonto = 5 * static_cast<int64_t>(r() % 3);       // percent
    sat.push_back({{"stok_id", y.stok},
                   {"miktar", static_cast<double>(yarim) / 2},
                   {"fiyat", static_cast<double>(fiyat) / 100},
                   {"iskonto_oran", static_cast<double>(iskonto)},
                   {"kdv_oran", 20}});
    kurus += satir_kurusu(yarim, fiyat, iskonto);
  }
  const std::string imza = "e-" + std::to_string(t) + "-" + std::to_string(++n);
  govde = Json{{"tur", "fatura"}, {"yon", yon}, {"cari_id", cari}, {"aciklama", imza}, {"satirlar", sat}}.dump();
  return Kaydedilen{0, imza, cari, yon, static_cast<double>(kurus) / 100};
}

// One client of the mixed load until the deadline: card reads, invoice
// saves, document lists and single reads; counts every request, fails on
// any error and records every answered save.
void _karisik_istemci(KarisikYuk& y, int t) {
  std::mt19937_64 r(static_cast<uint64_t>(t) * 7919 + 17);
  const Basliklar oku = {{"Cookie", std::string(CEREZ) + "=" + y.tok}};
  const Basliklar yaz = {{YAZMA_BASLIGI, YAZMA_DEGERI},
                         {"Cookie", std::string(CEREZ) + "=" + y.tok},
                         {"Content-Type", "application/json"}};
  Istemci ist(y.port);
  int n = 0;
  while (std::chrono::steady_clock::now() < y.bitis) {
    const int secim = static_cast<int>(r() % 10);
    std::string metod = "GET", hedef, govde;
    std::optional<Kaydedilen> yeni;
    if (secim < 3) {
      hedef = r() % 2 ? "/api/k/cari" : "/api/k/cari/" + std::to_string(y.cariler[r() % y.cariler.size()]);
    } else if (secim < 7) {
      yeni = _fatura_cek(r, y, t, n, govde);
      metod = "POST";
      hedef = "/api/belge";
    } else if (secim < 9) {
      hedef = "/api/belge?limit=50" + std::string(r() % 2 ? "&cari_id=" + std::to_string(y.cariler[0]) : "");
    } else {
      const int64_t b = y.son_belge.load();
      if (b == 0) continue;
      hedef = "/api/belge/" + std::to_string(1 + static_cast<int64_t>(r() % static_cast<uint64_t>(b)));
    }
    const auto t0 = std::chrono::steady_clock::now();
    Cevap c;
    try {
      c = ist.istek(metod, hedef, govde, metod == "GET" ? oku : yaz);
    } catch (const std::exception& e) {
      ++y.hata;
      ADD_FAILURE() << metod << " " << hedef << ": " << e.what();
      return;
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    int64_t eski = y.en_uzun_us.load();
    while (us > eski && !y.en_uzun_us.compare_exchange_weak(eski, us)) {
    }
    ++y.istek;
    {
      std::lock_guard<std::mutex> k(y.mu);
      auto& tt = y.tur_sure[secim < 3 ? "kart okuma" : secim < 7 ? "belge kaydı" : secim < 9 ? "belge listesi" : "belge okuma"];
      tt.first += 1;
      tt.second += static_cast<double>(us) / 1e6;
    }
    if (c.durum != 200) {
      ++y.hata;
      ADD_FAILURE() << metod << " " << hedef << ": " << c.durum << " " << c.govde.substr(0, 300);
      continue;
    }
    if (yeni) {
      yeni->id = c.json()["id"].get<int64_t>();
      int64_t e = y.son_belge.load();
      while (yeni->id > e && !y.son_belge.compare_exchange_weak(e, yeni->id)) {
      }
      std::lock_guard<std::mutex> k(y.mu);
      y.kayitlar.push_back(*yeni);
    }
  }
}

// After the mixed load: every answered save stored once with its amount,
// no document without lines, no number twice, and each account's balance
// as the card route answers it equal to its saved invoices.
void _kayitlari_denetle(TestSunucu& s, const KarisikYuk& y) {
  Baglanti con = s.baglan();
  // Every answered save exactly once, under the id it was answered with.
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge").get<int64_t>(), static_cast<int64_t>(y.kayitlar.size()));
  std::map<int64_t, double> bakiye;
  for (const auto& k : y.kayitlar) {
    Json satir = con.calistir("SELECT id, count(*) AS n, max(odenecek) AS odenecek FROM belge WHERE aciklama=?",
                              Json::array({k.imza}))
                     .hepsi()[0];
    EXPECT_EQ(satir["n"].get<int64_t>(), 1) << k.imza;
    EXPECT_EQ(satir["id"], k.id) << k.imza;
    EXPECT_EQ(satir["odenecek"].get<double>(), k.odenecek) << k.imza;
    bakiye[k.cari] += k.yon == "satis" ? k.odenecek : -k.odenecek;
  }
  EXPECT_EQ(tek(con, "SELECT count(*) FROM belge b WHERE NOT EXISTS (SELECT 1 FROM belge_satir s WHERE s.belge_id=b.id)"), 0);
  // Drawn numbers never repeat within a kind and direction.
  EXPECT_EQ(tek(con, "SELECT count(*) FROM (SELECT 1 FROM belge GROUP BY firma_id, tur, yon, no HAVING count(*) > 1)"), 0);
  // Balances as the card route answers them.
  for (int64_t cari : y.cariler) {
    Cevap c = s.get("/api/k/cari/" + std::to_string(cari), y.tok);
    ASSERT_EQ(c.durum, 200);
    EXPECT_NEAR(c.json()["bakiye"].get<double>(), bakiye[cari], 0.0051) << "cari " << cari;
  }
}

TEST(Eszamanli, KarisikYukAltindaKayitlarTamVeTek) {
  TestSunucu s;
  KarisikYuk y;
  y.tok = s.oturum_hazirla();
  y.port = s.port();
  for (int i = 0; i < 9; ++i)
    y.cariler.push_back(s.post("/api/k/cari", {{"unvan", "Cari " + std::to_string(i)}}, y.tok).json()["id"].get<int64_t>());
  y.stok = s.post("/api/k/stok", {{"ad", "Vida"}}, y.tok).json()["id"].get<int64_t>();

  y.bitis = std::chrono::steady_clock::now() + SURE;
  const auto bas = std::chrono::steady_clock::now();
  std::vector<std::thread> is;
  for (int t = 0; t < ISTEMCI; ++t) is.emplace_back(_karisik_istemci, std::ref(y), t);
  for (auto& t : is) t.join();
  const double sn = std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
  const double en_uzun = static_cast<double>(y.en_uzun_us.load()) / 1e6;
  std::printf("%d istemci, %.1f s: %lld istek (%.0f istek/s), %zu belge kaydı, en uzun bekleme %.3f s\n", ISTEMCI,
              sn, static_cast<long long>(y.istek.load()), static_cast<double>(y.istek.load()) / sn, y.kayitlar.size(),
              en_uzun);
  for (auto& [k, v] : y.tur_sure) std::printf("  %s: %d istek, ortalama %.4f s\n", k.c_str(), v.first, v.second / v.first);
  EXPECT_EQ(y.hata.load(), 0);
  EXPECT_LT(en_uzun, MESGUL_SURE);
  ASSERT_GT(y.kayitlar.size(), 50u);
  _kayitlari_denetle(s, y);
}

// The money writes under the same load: 32 keep-alive clients mix
// invoices, collections into a cash box, payments from a bank account,
// transfers between them, stock counts and report reads. Afterwards every
// current account's statement closes on its list balance and on the sum of
// what was answered; every cash box and bank account's list balance equals
// its statement and the answered movements; numbers are unique; and no
// request was answered 500.
// What the clients of the money load share: the cards and the deadline,
// and under `mu` what the answered requests should have moved.
struct ParaYuku {
  std::string tok;
  uint16_t port = 0;
  std::vector<int64_t> cariler, stoklar;
  int64_t kasa = 0, banka = 0;
  std::chrono::steady_clock::time_point bitis;
  std::mutex mu;
  std::map<int64_t, double> cari_bek;   // the answered movements' sum, per account
  double kasa_bek = 0, banka_bek = 0;
  std::map<std::string, int> sayi;      // answered requests per kind
  std::atomic<int64_t> bes_yuz{0}, reddedilen{0};
};

// One request of the money load for choice `secim`: its kind in `tur`, its
// method, target and body; reports draw their kind from `r`.
void _para_istegi(std::mt19937_64& r, const ParaYuku& y, int secim, int64_t cari, double tutar,
                  std::string& metod, std::string& hedef, std::string& tur, Json& g) {
  switch (secim) {
    case 0:
      tur = "fatura";
      hedef = "/api/belge";
      g = {{"tur", "fatura"}, {"yon", "satis"}, {"tarih", "2025-03-15"}, {"cari_id", cari},
           {"satirlar", {{{"stok_id", y.stoklar[r() % y.stoklar.size()]}, {"miktar", 1}, {"fiyat", tutar}, {"kdv_oran", 0}}}}};
      break;
    case 1:
      tur = "tahsilat";
      hedef = "/api/finans";
      g = {{"tur", "tahsilat"}, {"tarih", "2025-03-15"}, {"tutar", tutar}, {"cari_id", cari}, {"hesap_tur", "kasa"}, {"hesap_id", y.kasa}};
      break;
    case 2:
      tur = "odeme";
      hedef = "/api/finans";
      g = {{"tur", "odeme"}, {"tarih", "2025-03-15"}, {"tutar", tutar}, {"cari_id", cari}, {"hesap_tur", "banka"}, {"hesap_id", y.banka}};
      break;
    case 3:
      tur = "virman";
      hedef = "/api/finans";
      g = {{"tur", "virman"}, {"tarih", "2025-03-15"}, {"tutar", tutar}, {"hesap_tur", "kasa"}, {"hesap_id", y.kasa},
           {"hedef_tur", "banka"}, {"hedef_id", y.banka}};
      break;
    case 4:
      tur = "sayim";
      hedef = "/api/stokhareket";
      g = {{"stok_id", y.stoklar[r() % y.stoklar.size()]}, {"tur", "sayim"}, {"miktar", static_cast<double>(r() % 50)}};
      break;
    default: {
      metod = "GET";
      tur = "rapor";
      const int k = static_cast<int>(r() % 4);
      hedef = k == 0   ? "/api/rapor/cari_ekstre?bas=2000-01-01&bit=2099-12-31&cari_id=" + std::to_string(cari)
              : k == 1 ? "/api/rapor/hesap_ekstre?bas=2000-01-01&bit=2099-12-31&hesap_tur=kasa&hesap_id=" +
                             std::to_string(y.kasa)
              : k == 2 ? std::string("/api/rapor/cari_bakiye")
                       : std::string("/api/rapor/ozet");
    }
  }
}

// One client of the money load, at most EN_COK requests until the
// deadline; fails on any 500 and on any refusal but a count's, and adds
// what each answered request moved.
void _para_istemci(ParaYuku& y, int t) {
  constexpr int EN_COK = 400;  // requests per client at most
  std::mt19937_64 r(static_cast<uint64_t>(t) * 104729 + 3);
  const Basliklar oku = {{"Cookie", std::string(CEREZ) + "=" + y.tok}};
  const Basliklar yaz = {{YAZMA_BASLIGI, YAZMA_DEGERI},
                         {"Cookie", std::string(CEREZ) + "=" + y.tok},
                         {"Content-Type", "application/json"}};
  Istemci ist(y.port);
  for (int n = 0; n < EN_COK && std::chrono::steady_clock::now() < y.bitis; ++n) {
    const int secim = static_cast<int>(r() % 6);
    const int64_t cari = y.cariler[r() % y.cariler.size()];
    const double tutar = static_cast<double>(1 + r() % 20000) / 100;
    std::string metod = "POST", hedef, tur;
    Json g;
    _para_istegi(r, y, secim, cari, tutar, metod, hedef, tur, g);
    Cevap c;
    try {
      c = ist.istek(metod, hedef, metod == "GET" ? "" : g.dump(), metod == "GET" ? oku : yaz);
    } catch (const std::exception& e) {
      ADD_FAILURE() << metod << " " << hedef << ": " << e.what();
      return;
    }
    if (c.durum >= 500) {
      ++y.bes_yuz;
      ADD_FAILURE() << metod << " " << hedef << ": " << c.durum << " " << c.govde.substr(0, 300);
      continue;
    }
    if (c.durum != 200) {
      // A count that finds the quantity already right writes nothing.
      ++y.reddedilen;
      EXPECT_EQ(tur, "sayim") << hedef << " " << g.dump() << ": " << c.govde.substr(0, 300);
      continue;
    }
    std::lock_guard<std::mutex> k(y.mu);
    ++y.sayi[tur];
    if (tur == "fatura") y.cari_bek[cari] += tutar;
    if (tur == "tahsilat") y.cari_bek[cari] -= tutar, y.kasa_bek += tutar;
    if (tur == "odeme") y.cari_bek[cari] += tutar, y.banka_bek -= tutar;
    if (tur == "virman") y.kasa_bek -= tutar, y.banka_bek += tutar;
  }
}

// After the money load: every account's, cash box's and bank account's
// list balance equals its statement and the answered sum, numbers are
// unique, and stock quantities equal their movements.
void _bakiyeleri_denetle(TestSunucu& s, ParaYuku& y) {
  const std::string& tok = y.tok;
  const std::string donem = "bas=2000-01-01&bit=2099-12-31";
  // Current accounts: list balance, statement closing and answered sum agree.
  const Json liste = s.get("/api/k/cari", tok).json();
  ASSERT_TRUE(liste.is_array());
  for (const Json& row : liste) {
    const int64_t id = row["id"].get<int64_t>();
    Cevap e = s.get("/api/rapor/cari_ekstre?" + donem + "&cari_id=" + std::to_string(id), tok);
    ASSERT_EQ(e.durum, 200) << e.govde;
    EXPECT_NEAR(e.json()["bakiye"].get<double>(), row["bakiye"].get<double>(), 0.0051) << "cari " << id;
    EXPECT_NEAR(row["bakiye"].get<double>(), y.cari_bek[id], 0.0051) << "cari " << id;
  }
  // Cash box and bank account likewise.
  for (const auto& [tur, id, bek] : {std::tuple{std::string("kasa"), y.kasa, y.kasa_bek}, std::tuple{std::string("banka"), y.banka, y.banka_bek}}) {
    const Json l = s.get("/api/k/" + tur, tok).json();
    ASSERT_EQ(l.size(), 1u);
    Cevap e = s.get("/api/rapor/hesap_ekstre?" + donem + "&hesap_tur=" + tur + "&hesap_id=" + std::to_string(id), tok);
    ASSERT_EQ(e.durum, 200) << e.govde;
    EXPECT_NEAR(e.json()["bakiye"].get<double>(), l[0]["bakiye"].get<double>(), 0.0051) << tur;
    EXPECT_NEAR(l[0]["bakiye"].get<double>(), bek, 0.0051) << tur;
  }
  Baglanti con = s.baglan();
  EXPECT_EQ(tek(con, "SELECT count(*) FROM (SELECT 1 FROM belge GROUP BY firma_id, tur, yon, no HAVING count(*) > 1)"), 0);
  EXPECT_EQ(tek(con, "SELECT count(*) FROM (SELECT 1 FROM finans WHERE belge_no IS NOT NULL AND belge_no<>'' "
                     "GROUP BY firma_id, tur, belge_no HAVING count(*) > 1)"),
            0);
  // Stock quantities as the list answers them equal the movements' sum.
  for (const Json& row : s.get("/api/k/stok", tok).json()) {
    const double m = tek(con, "SELECT coalesce(sum(giris-cikis),0) FROM v_stok_hareket WHERE stok_id=?",
                         Json::array({row["id"]}))
                         .get<double>();
    EXPECT_NEAR(row["miktar"].get<double>(), m, 1e-9) << row.dump();
  }
}

TEST(Eszamanli, ParaYazilariAltindaBakiyelerTutar) {
  TestSunucu s;
  ParaYuku y;
  y.tok = s.oturum_hazirla();
  y.port = s.port();
  for (int i = 0; i < 6; ++i)
    y.cariler.push_back(s.post("/api/k/cari", {{"unvan", "Cari " + std::to_string(i)}}, y.tok).json()["id"].get<int64_t>());
  for (int i = 0; i < 3; ++i)
    y.stoklar.push_back(s.post("/api/k/stok", {{"ad", "Ürün " + std::to_string(i)}}, y.tok).json()["id"].get<int64_t>());
  y.kasa = s.post("/api/k/kasa", {{"ad", "Merkez Kasa"}}, y.tok).json()["id"].get<int64_t>();
  y.banka = s.post("/api/k/banka", {{"ad", "Ziraat"}}, y.tok).json()["id"].get<int64_t>();
  ASSERT_GT(y.kasa, 0);
  ASSERT_GT(y.banka, 0);

  y.bitis = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  std::vector<std::thread> is;
  for (int t = 0; t < ISTEMCI; ++t) is.emplace_back(_para_istemci, std::ref(y), t);
  for (auto& t : is) t.join();
  for (auto& [k, v] : y.sayi) std::printf("  %s: %d cevap\n", k.c_str(), v);
  EXPECT_EQ(y.bes_yuz.load(), 0);
  for (const char* k : {"fatura", "tahsilat", "odeme", "virman", "sayim", "rapor"}) EXPECT_GT(y.sayi[k], 10) << k;
  _bakiyeleri_denetle(s, y);
}

}  // namespace
