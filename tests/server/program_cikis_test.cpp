// The built program as a process that ends by itself: the exit statuses of
// the command line and of a start that cannot be made (every port taken, a
// file that is no database, another program's database), with the files
// left as they were. Each test runs its own copy with its own data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "ortak/soket.h"
#include "ortak/surec.h"
#include "storage/baglanti.h"

namespace fs = std::filesystem;

namespace {

void dosya_yaz(const fs::path& yol, const std::string& icerik) {
  std::ofstream c(yol, std::ios::binary | std::ios::trunc);
  c << icerik;
}

std::string dosya_oku(const fs::path& yol) {
  std::ifstream g(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(g), std::istreambuf_iterator<char>());
}

// Ten consecutive ports, each held by a bound socket of ours: the first
// port and the sockets (empty when none was found).
std::pair<int, std::vector<Soket>> on_port_tut() {
  std::mt19937 r(std::random_device{}());
  for (int deneme = 0; deneme < 200; ++deneme) {
    const int ilk = 20000 + static_cast<int>(r() % 40000);
    std::vector<Soket> s;
    for (int p = ilk; p < ilk + 10; ++p) {
      Soket k = Soket::dinleyici(static_cast<uint16_t>(p), false);
      if (!k.gecerli()) break;
      s.push_back(std::move(k));
    }
    if (s.size() == 10) return {ilk, std::move(s)};
  }
  return {0, std::vector<Soket>()};
}

class ProgramCikis : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KURULU) GTEST_SKIP() << "konsol kipi yalnızca geliştirme derlemesinde";
    klasor = gecici.yol();
    veri = (klasor / "veri" / "halvoren.db").string();
  }
  // The program with `arg`, on its own lock folder and without a display;
  // answers its exit status within `ms` (-1: still running).
  int calistir(const std::vector<std::string>& arg, int ms = 20000) {
    const fs::path out = klasor / "p.out", err = klasor / "p.err";
    Surec p(PV_TEST_PROGRAM, arg, out, err,
            {{"XDG_RUNTIME_DIR", klasor.string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    const int kod = p.bitis(ms);
    cikti = cikti_oku(out);
    hata = cikti_oku(err);
    return kod;
  }
  std::vector<std::string> arg(int port) {
    return {"--port", std::to_string(port), "--veri", veri, "--tarayici-acma"};
  }
  GeciciKlasor gecici;
  fs::path klasor;
  std::string veri, cikti, hata;
};

}  // namespace

TEST_F(ProgramCikis, OnPortDoluysaBir) {
  auto [ilk, soketler] = on_port_tut();
  ASSERT_EQ(soketler.size(), 10u);
  EXPECT_EQ(calistir(arg(ilk)), 1);
  std::string beklenen = "Uygun port bulunamadı (" + std::to_string(ilk) + "-" + std::to_string(ilk + 9) +
                         " arası portlar kullanımda).";
  EXPECT_NE(hata.find("RuntimeError: " + beklenen), std::string::npos) << hata;
  EXPECT_EQ(cikti, "");
}

// The line of the start-up failure that the user reads.
std::string _baslatma_satiri(const std::string& hata) {
  const size_t i = hata.find("Program başlatılamadı: ");
  if (i == std::string::npos) return "";
  return hata.substr(i, hata.find('\n', i) - i);
}

TEST_F(ProgramCikis, VeritabaniOlmayanDosyaBirVeDokunulmaz) {
  fs::create_directories(fs::path(veri).parent_path());
  std::string icerik = "Bu bir veritabanı değil.\n" + std::string(5000, 'x');
  dosya_yaz(veri, icerik);
  EXPECT_EQ(calistir(arg(serbest_port())), 1);
  // A sentence of ours; the library's words only in the log line before it.
  EXPECT_EQ(_baslatma_satiri(hata), "Program başlatılamadı: Hata: '" + veri +
                                        "' bir veritabanı dosyası değil; dosyaya dokunulmadı. Polvarine'i kendi veri "
                                        "dosyasıyla başlatın (--veri).")
      << hata;
  EXPECT_NE(hata.find("Veritabanı açılamadı (" + veri + "): file is not a database"), std::string::npos) << hata;
  EXPECT_EQ(dosya_oku(veri), icerik);
  EXPECT_EQ(cikti, "");
  std::vector<std::string> kalan;
  for (const auto& d : fs::directory_iterator(fs::path(veri).parent_path()))
    kalan.push_back(d.path().filename().string());
  EXPECT_EQ(kalan, std::vector<std::string>{"halvoren.db"});
}

TEST_F(ProgramCikis, KlasorVeriOlarakBir) {
  fs::create_directories(veri);  // a folder where the file should be
  EXPECT_EQ(calistir(arg(serbest_port())), 1);
  EXPECT_EQ(_baslatma_satiri(hata), "Program başlatılamadı: Hata: '" + veri +
                                        "' bir klasör, veritabanı dosyası değil. --veri ile bir dosyanın yolunu verin.")
      << hata;
  EXPECT_TRUE(fs::is_empty(veri));
  EXPECT_EQ(cikti, "");
}

TEST_F(ProgramCikis, BaskaPrograminVeritabaniBirVeDokunulmaz) {
  const std::pair<const char*, const char*> DOSYALAR[] = {
      {"tablolarımız yok", "CREATE TABLE musteriler (no INTEGER PRIMARY KEY, ad TEXT, bakiye REAL);"
                           "INSERT INTO musteriler(ad, bakiye) VALUES('Ayşe', 12.5), ('Mehmet', 0);"
                           "CREATE TABLE stok (kod TEXT, adet INTEGER);"},
      // "meta" and "firma" are ordinary names: their columns are not ours.
      {"aynı adlı tablolar", "CREATE TABLE meta(k,v); CREATE TABLE firma(x); CREATE TABLE orders(id);"},
      {"aynı adlı tablolar, WAL kipinde",
       "PRAGMA journal_mode=WAL; CREATE TABLE meta(k,v); CREATE TABLE firma(x); CREATE TABLE orders(id);"
       "INSERT INTO orders VALUES(7);"},
      // Not empty either: a schema object of another kind, or a mark in
      // the header.
      {"yalnız bir görünüm", "CREATE VIEW v AS SELECT 1 AS x;"},
      {"yalnız user_version", "PRAGMA user_version=7;"},
      {"yalnız application_id", "PRAGMA application_id=1234;"},
  };
  for (const auto& [ne, sql] : DOSYALAR) {
    SCOPED_TRACE(ne);
    fs::remove_all(fs::path(veri).parent_path());
    fs::create_directories(fs::path(veri).parent_path());
    {
      Baglanti c = Baglanti::ac(veri, 1000);
      c.betik(sql);
    }
    const std::string once = dosya_oku(veri);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(calistir(arg(serbest_port())), 1);
    EXPECT_NE(hata.find("Program başlatılamadı: Hata: '" + veri + "' başka bir programın veritabanı"),
              std::string::npos)
        << hata;
    EXPECT_EQ(cikti, "");
    // Byte for byte as it was, and nothing beside it.
    EXPECT_EQ(dosya_oku(veri), once);
    std::vector<std::string> kalan;
    for (const auto& d : fs::directory_iterator(fs::path(veri).parent_path()))
      kalan.push_back(d.path().filename().string());
    EXPECT_EQ(kalan, std::vector<std::string>{"halvoren.db"});
  }
}

TEST_F(ProgramCikis, HataliKomutSatiriIkiYardimSifir) {
  struct Durum {
    std::vector<std::string> arg;
    int kod;
  };
  const std::vector<Durum> durumlar = {
      {{"--help"}, 0}, {{"--bilinmeyen"}, 2}, {{"--port", "x"}, 2}, {{"--port", "70000"}, 2}, {{"--port"}, 2},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.arg[0]);
    EXPECT_EQ(calistir(d.arg, 10000), d.kod);
    if (d.kod == 0) {
      EXPECT_NE(cikti.find("Polvarine sunucusu"), std::string::npos);
    } else {
      EXPECT_NE(hata.find("Polvarine sunucusu"), std::string::npos) << hata;
    }
    EXPECT_FALSE(fs::exists(veri));
  }
}
