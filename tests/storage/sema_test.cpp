// The schema script's parser, the completion of older tables and the
// one-time migrations.
#include "storage/sema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "ortak/gecici.h"
#include "storage/yardimci.h"

namespace {

// Entries come back trimmed and blank ones are dropped, so " a , , b " gives two parts, not three.
// The splitter tracks bracket depth: in "f(a, (b, c)), d" the commas stand at depths 1, 2 and 0,
// and only the last one cuts.
TEST(UstVirgulBol, Tablo) {
  struct {
    const char* metin;
    std::vector<std::string> parcalar;
  } tablo[] = {
      {"a INT, UNIQUE(x, y), b TEXT", {"a INT", "UNIQUE(x, y)", "b TEXT"}},
      {"   ", {}},
      {"", {}},
      {" a , , b ", {"a", "b"}},
      {"f(a, (b, c)), d", {"f(a, (b, c))", "d"}},
      {"a), b, (c", {"a), b, (c"}},  // below zero no comma is top-level
  };
  for (const auto& t : tablo) EXPECT_EQ(_ust_virgul_bol(t.metin), t.parcalar) << t.metin;
}

// The counts are exact on purpose: a table or column added to the schema changes the 19 and the
// 204 here, and the same two numbers in veritabani_test.cpp, where they are read from a real file.
TEST(SemaTablolari, SemaninKendisi) {
  std::vector<SemaTablosu> t = sema_tablolari();
  ASSERT_EQ(t.size(), 19u);
  size_t sutun = 0;
  for (const auto& tablo : t) sutun += tablo.sutunlar.size();
  EXPECT_EQ(sutun, 204u);
  EXPECT_EQ(t[0].ad, "meta");
  // A column is kept as a pair, its bare name and its whole definition with the name repeated at
  // the front.
  EXPECT_EQ(t[0].sutunlar[0], (std::pair<std::string, std::string>{"anahtar", "anahtar TEXT PRIMARY KEY"}));
  EXPECT_EQ(t[2].sutunlar[2].second, "kullanici_adi TEXT NOT NULL UNIQUE COLLATE NOCASE");
  EXPECT_EQ(t[5].ad, "cari");
  EXPECT_EQ(t[5].sutunlar.back().first, "olusturma");  // UNIQUE(firma_id, kod) is passed over
  EXPECT_EQ(t.back().ad, "sohbet_okundu");
  EXPECT_EQ(t.back().sutunlar.size(), 3u);
  // The statements: 19 tables and 9 indexes, each with IF NOT EXISTS.
  size_t ifade = 0, tablo = 0, indeks = 0;
  // The text is scanned at each position; 27 is the length of both "CREATE TABLE IF NOT EXISTS "
  // and "CREATE INDEX IF NOT EXISTS ". Near the end compare() takes the shorter rest, which simply
  // does not match.
  for (size_t i = 0; i < SEMA.size(); ++i) {
    if (SEMA[i] == ';') ++ifade;
    if (SEMA.compare(i, 27, "CREATE TABLE IF NOT EXISTS ") == 0) ++tablo;
    if (SEMA.compare(i, 27, "CREATE INDEX IF NOT EXISTS ") == 0) ++indeks;
  }
  EXPECT_EQ(tablo, 19u);
  EXPECT_GE(indeks, 9u);  // the nine base indexes, and those later added after their tables
  // One semicolon per table or index. A statement of another kind, one without IF NOT EXISTS, or a
  // semicolon inside a literal or remark would break this equality.
  EXPECT_EQ(ifade, tablo + indeks);
  for (const char* ix : {"ix_stok_barkod", "ix_belge", "ix_belge_cari", "ix_satir_belge", "ix_satir_stok",
                         "ix_finans_cari", "ix_finans_hesap", "ix_hatirlatma", "ix_sohbet_alici"})
    EXPECT_NE(SEMA.find(std::string("CREATE INDEX IF NOT EXISTS ") + ix + " ON "), std::string::npos) << ix;
}

TEST(SemaTablolari, KendiMetni) {
  // Runs of blanks and line breaks inside a definition shrink to one space, and table constraints
  // such as PRIMARY KEY(x) give no column.
  auto t = sema_tablolari(
      "CREATE TABLE IF NOT EXISTS a (x INTEGER  NOT\n NULL, PRIMARY KEY(x), y TEXT DEFAULT 'a,b');"
      "create table if not exists b (z);"  // letter case matters
      "CREATE TABLE IF NOT EXISTS c(\n  check_ INT CHECK(check_ > 0),\n  CHECK(1), CONSTRAINT k UNIQUE(check_)\n);");
  // Three statements but two tables: the lower-case one is not matched.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].ad, "a");
  // Quotes are not recognised: the comma inside 'a,b' cuts the entry.
  ASSERT_EQ(t[0].sutunlar.size(), 3u);
  EXPECT_EQ(t[0].sutunlar[0].second, "x INTEGER NOT NULL");
  EXPECT_EQ(t[1].ad, "c");
  ASSERT_EQ(t[1].sutunlar.size(), 1u);
  // Constraint words are matched as whole words: check_ is a column although it begins like CHECK,
  // while CHECK(1) and CONSTRAINT k are passed over. The CHECK inside the column's own definition
  // does not disqualify it.
  EXPECT_EQ(t[1].sutunlar[0].first, "check_");
}

// Member order matters: the path needs the folder and the connection needs the path. Destruction
// runs backwards, so the connection is closed before the folder object goes.
class Tamamlama : public ::testing::Test {
 protected:
  GeciciKlasor k;
  std::string yol = k.dosya("eski.db");
  Baglanti con = Baglanti::ac(yol, 1000);
  // SQLite keeps the CREATE text of a table and ALTER TABLE ADD COLUMN appends to it, so this text
  // shows exactly which definition was used for an added column.
  std::string tablo_sql(const std::string& ad) {
    return tek(con, "SELECT sql FROM sqlite_master WHERE name=?", Json::array({ad})).get<std::string>();
  }
};

TEST_F(Tamamlama, IndirgenmisTanimlar) {
  // These tables lack columns whose full definitions SQLite will not take in ADD COLUMN: a PRIMARY
  // KEY, a UNIQUE, a NOT NULL without a default, a CURRENT_TIMESTAMP default. The rows are there
  // to show what existing data receives.
  con.betik(R"(
    CREATE TABLE meta (deger TEXT);
    CREATE TABLE kullanici (id INTEGER PRIMARY KEY, ad TEXT);
    INSERT INTO kullanici(ad) VALUES('a');
    CREATE TABLE oturum (bitis REAL);
    CREATE TABLE belge_satir (id INTEGER PRIMARY KEY);
    CREATE TABLE cek (id INTEGER PRIMARY KEY);
    INSERT INTO cek(id) VALUES(7);
  )");
  std::vector<std::string> rapor = sema_uygula(con);
  EXPECT_FALSE(con.islem_acik());  // the second run committed the back-fill
  // The report names added columns as table.column in schema order, and meta is the schema's first
  // table.
  EXPECT_EQ(rapor.front(), "meta.anahtar");
  EXPECT_NE(std::find(rapor.begin(), rapor.end(), "cek.olusturma"), rapor.end());
  std::string meta = tablo_sql("meta"), kul = tablo_sql("kullanici"), ot = tablo_sql("oturum"),
              satir = tablo_sql("belge_satir"), cek = tablo_sql("cek");
  EXPECT_NE(meta.find(", anahtar TEXT)"), std::string::npos) << meta;
  // From "TEXT NOT NULL UNIQUE COLLATE NOCASE" only the type is left; rol below keeps its NOT NULL
  // because a constant default comes with it.
  EXPECT_NE(kul.find(", kullanici_adi TEXT,"), std::string::npos) << kul;
  EXPECT_NE(kul.find(", rol TEXT NOT NULL DEFAULT 'kullanici',"), std::string::npos) << kul;
  EXPECT_NE(kul.find(", sifre_hash TEXT,"), std::string::npos) << kul;
  EXPECT_NE(ot.find(", token TEXT,"), std::string::npos) << ot;
  EXPECT_NE(ot.find(", kullanici_id INTEGER REFERENCES kullanici(id) ON DELETE CASCADE,"), std::string::npos) << ot;
  EXPECT_NE(satir.find(", belge_id INTEGER REFERENCES belge(id) ON DELETE CASCADE,"), std::string::npos) << satir;
  EXPECT_NE(satir.find(", kdv_oran REAL DEFAULT 20,"), std::string::npos) << satir;
  EXPECT_NE(cek.find(", olusturma TEXT)"), std::string::npos) << cek;
  EXPECT_EQ(cek.find("CURRENT_TIMESTAMP"), std::string::npos) << cek;
  // Existing rows: the back-filled stamp, the kept default; later rows get no stamp.
  Baglanti diger = Baglanti::ac(yol, 1000);
  // tek gives 0 for a NULL value, so "not 0" means that the row was stamped.
  EXPECT_NE(tek(diger, "SELECT olusturma FROM cek WHERE id=7"), Json(0));
  EXPECT_EQ(tek(diger, "SELECT rol FROM kullanici"), "kullanici");
  diger.calistir("INSERT INTO cek(firma_id, tur, yon, vade, tutar) VALUES(1, 'cek', 'alinan', '2024-01-01', 5)");
  EXPECT_EQ(tek(diger, "SELECT olusturma FROM cek WHERE id<>7"), Json(0));
  // The indexes over added columns exist after the second run.
  int64_t indeks = 0;
  // Counted from the script rather than written as a number, so a new index needs no change here.
  for (size_t p = SEMA.find("CREATE INDEX"); p != std::string::npos; p = SEMA.find("CREATE INDEX", p + 1)) ++indeks;
  EXPECT_EQ(tek(diger, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ix_%'"), Json(indeks));
  EXPECT_EQ(sema_uygula(con), std::vector<std::string>{});
}

// SQLite compares column names without regard to ASCII case. If the completion compared them
// exactly, it would try to add firma_id beside FIRMA_ID and fail on a duplicate column.
TEST_F(Tamamlama, BuyukHarfliSutunVarSayilir) {
  con.betik("CREATE TABLE grup (ID INTEGER PRIMARY KEY, FIRMA_ID INTEGER, Tur TEXT, AD TEXT);");
  EXPECT_EQ(sema_uygula(con), std::vector<std::string>{});
}

TEST_F(Tamamlama, Gocler) {
  // The schema must be in place first: the migrations write to firma and their markers go into
  // meta.
  sema_uygula(con);
  int calisma = 0;
  std::vector<Goc> gocler = {
      {"bir", [&](Baglanti& c) {
         ++calisma;
         c.calistir("INSERT INTO firma(unvan) VALUES('göç')");
       }},
      {"iki", [&](Baglanti&) { ++calisma; }},
  };
  // Migrations run in list order and are reported as "goc:" plus the name, while the marker key in
  // meta is "goc_" plus the name.
  EXPECT_EQ(sema_tamamla(con, gocler), (std::vector<std::string>{"goc:bir", "goc:iki"}));
  EXPECT_EQ(calisma, 2);
  EXPECT_TRUE(con.islem_acik());  // nothing committed here
  std::string damga = meta_al(con, "goc_bir");
  // The stamp has the form YYYY-MM-DDTHH:MM:SS, 19 characters with the T at index 10, unlike the
  // blank that CURRENT_TIMESTAMP puts there.
  EXPECT_EQ(damga.size(), 19u);
  EXPECT_EQ(damga[10], 'T');
  con.commit();
  // A marker that exists passes the migration over, whatever it does now.
  std::vector<Goc> sonra = {{"bir", [](Baglanti&) { throw std::runtime_error("çalışmamalıydı"); }}};
  EXPECT_EQ(sema_tamamla(con, sonra), std::vector<std::string>{});
  EXPECT_EQ(calisma, 2);
}

TEST_F(Tamamlama, BasarisizGocIzBirakmaz) {
  sema_uygula(con);
  bool ucuncu = false;
  // The first migration succeeds and writes, the second throws, and the third must not be reached.
  std::vector<Goc> gocler = {
      {"yazan", [](Baglanti& c) { c.calistir("INSERT INTO firma(unvan) VALUES('x')"); }},
      {"bozuk", [](Baglanti&) { throw std::runtime_error("göç bozuk"); }},
      {"sonraki", [&](Baglanti&) { ucuncu = true; }},
  };
  EXPECT_THROW(sema_tamamla(con, gocler), std::runtime_error);
  EXPECT_FALSE(ucuncu);
  con.kapat();  // the caller closes without a commit: the first marker goes too
  Baglanti yeni = Baglanti::ac(yol, 1000);
  // Read over a new connection, so that only committed rows count: the first migration's row and
  // its marker shared one transaction and vanish together.
  EXPECT_EQ(tek(yeni, "SELECT COUNT(*) FROM meta WHERE anahtar LIKE 'goc_%'"), Json(0));
  EXPECT_EQ(tek(yeni, "SELECT COUNT(*) FROM firma"), Json(0));
}

}  // namespace
