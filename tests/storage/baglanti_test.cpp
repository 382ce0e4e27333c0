// The connection wrapper: the transaction rule, parameters, values and the
// error classes, on real files.
#include "storage/baglanti.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ortak/gecici.h"
#include "storage/yardimci.h"

namespace {

// Gives each test its own folder, database file and open connection. The members are built in the
// order declared, because the path needs the folder and the connection needs the path. They go in
// reverse, so the connection is closed before the folder object is destroyed.
class BaglantiTest : public ::testing::Test {
 protected:
  GeciciKlasor k;
  std::string yol = k.dosya("t.db");
  Baglanti con = Baglanti::ac(yol, 2000);
  // betik() leaves no transaction open, so each test starts with islem_acik() false. The UNIQUE
  // and NOT NULL rules on ad are what later tests break on purpose.
  void SetUp() override { con.betik("CREATE TABLE t(id INTEGER PRIMARY KEY, ad TEXT NOT NULL UNIQUE, r REAL);"); }
  // Counts the rows through a second connection opened for this one call. A count on con would
  // include its own pending rows and could not tell a commit from a write still open.
  int64_t say() {
    Baglanti diger = Baglanti::ac(yol, 2000);  // sees only what was committed
    return tek(diger, "SELECT COUNT(*) FROM t").get<int64_t>();
  }
};

TEST_F(BaglantiTest, YazmaKomutlariIslemAcar) {
  // The first word decides, whatever its case and whatever blanks or comments stand before it. The
  // DELETE matches no row and still has to open a transaction, so the number of changed rows plays
  // no part.
  const char* tablo[] = {"INSERT INTO t(ad) VALUES('a')",
                         "  \n insert into t(ad) values('b')",
                         "-- yorum\n/* blok */ UPDATE t SET r=1",
                         "Delete FROM t WHERE ad='zz'",
                         "REPLACE INTO t(ad) VALUES('c')"};
  for (const char* sql : tablo) {
    con.calistir(sql);
    EXPECT_TRUE(con.islem_acik()) << sql;
    // Ends the transaction in every round; otherwise the next command would find one already open
    // and its check would prove nothing.
    con.commit();
    EXPECT_FALSE(con.islem_acik());
  }
}

TEST_F(BaglantiTest, HazirlanamayanYazmaIslemAcmaz) {
  // The missing table makes the prepare step fail. The unbound "?" further down belongs to a
  // statement that prepares well but lacks its value. Neither may leave a transaction behind,
  // since no write has begun.
  EXPECT_THROW(con.calistir("INSERT INTO yok VALUES(1)"), VeritabaniHatasi);
  EXPECT_FALSE(con.islem_acik());
  EXPECT_THROW(con.calistir("INSERT INTO t(ad) VALUES(?)"), VeritabaniHatasi);  // no value for "?"
  EXPECT_FALSE(con.islem_acik());
  // A write that fails while it runs keeps its transaction, as any other statement of it would.
  con.calistir("INSERT INTO t(ad) VALUES('a')");
  // Without this commit the transaction of the first insert would still be open, and the check
  // after the failing duplicate would pass for the wrong reason.
  con.commit();
  EXPECT_THROW(con.calistir("INSERT INTO t(ad) VALUES('a')"), VeritabaniHatasi);
  EXPECT_TRUE(con.islem_acik());
  con.rollback();
}

TEST_F(BaglantiTest, DigerKomutlarIslemAcmaz) {
  // The order matters: u is created, indexed, altered and then dropped, each step needing the one
  // before. The WITH entry ends in a SELECT and counts as a read.
  const char* tablo[] = {"SELECT * FROM t", "PRAGMA user_version", "CREATE TABLE u(x)",
                         "CREATE INDEX ix_u ON u(x)", "ALTER TABLE u ADD COLUMN y", "DROP TABLE u",
                         "WITH q AS (SELECT 1) SELECT * FROM q"};
  for (const char* sql : tablo) {
    con.calistir(sql);
    EXPECT_FALSE(con.islem_acik()) << sql;
  }
}

TEST_F(BaglantiTest, KapatmakAcikIslemiAtar) {
  con.calistir("INSERT INTO t(ad) VALUES('a')");
  con.commit();
  con.calistir("INSERT INTO t(ad) VALUES('b')");
  con.calistir("CREATE TABLE u(x)");  // inside the open transaction: discarded too
  // Row 'b' is still pending, so an outside reader counts only 'a'. The same count after kapat()
  // shows that closing throws the open work away and does not commit it.
  EXPECT_EQ(say(), 1);
  con.kapat();
  EXPECT_FALSE(con.acik());
  EXPECT_EQ(say(), 1);
  Baglanti yeni = Baglanti::ac(yol, 2000);
  EXPECT_EQ(tek(yeni, "SELECT COUNT(*) FROM sqlite_master WHERE name='u'"), Json(0));
}

TEST_F(BaglantiTest, YikiciDaAcikIslemiAtar) {
  // Declared outside the inner block so that it outlives c and is released only after the
  // connection object has gone.
  std::optional<Sorgu> canli;  // a statement still open when its connection goes
  {
    Baglanti c = Baglanti::ac(yol, 2000);
    c.calistir("INSERT INTO t(ad) VALUES('a')");
    c.calistir("INSERT INTO t(ad) VALUES('b')");
    canli.emplace(c.calistir("SELECT * FROM t"));
  }
  // Both inserts must be gone while canli still exists: the discard may not wait for the last
  // statement. Releasing canli afterwards must not bring the rows back either.
  EXPECT_EQ(say(), 0);
  canli.reset();
  EXPECT_EQ(say(), 0);
}

TEST_F(BaglantiTest, IslemDisindakiDdlHemenKalir) {
  // The counterpart of the DDL inside a transaction: with no write before it, the table is
  // permanent at once, and the close without a commit() does not lose it.
  con.calistir("CREATE TABLE u(x)");
  con.kapat();
  Baglanti yeni = Baglanti::ac(yol, 2000);
  EXPECT_EQ(tek(yeni, "SELECT COUNT(*) FROM sqlite_master WHERE name='u'"), Json(1));
}

TEST_F(BaglantiTest, RollbackVeBosCommit) {
  con.commit();  // nothing open: nothing happens
  con.rollback();
  con.calistir("INSERT INTO t(ad) VALUES('a')");
  con.rollback();
  EXPECT_FALSE(con.islem_acik());
  // Counted on con itself, because say() would return 0 even if the row were still pending and the
  // rollback had done nothing.
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM t"), Json(0));
}

TEST_F(BaglantiTest, BetikOnceCommitEderSonraIslemsizCalisir) {
  con.calistir("INSERT INTO t(ad) VALUES('a')");
  con.betik("INSERT INTO t(ad) VALUES('b'); INSERT INTO t(ad) VALUES('c');");
  EXPECT_FALSE(con.islem_acik());
  // All three rows are visible from outside although commit() was never called: betik() committed
  // the pending 'a' first, and 'b' and 'c' were each kept as they ran.
  EXPECT_EQ(say(), 3);
  // A failing statement stops the script; what ran before it stays.
  EXPECT_THROW(con.betik("INSERT INTO t(ad) VALUES('d'); INSERT INTO t(ad) VALUES('a'); INSERT INTO t(ad) VALUES('e');"),
               VeritabaniHatasi);
  // 'd' is stored, the second 'a' breaks UNIQUE, and 'e' is never reached: 3 + 1 = 4.
  EXPECT_EQ(say(), 4);
}

TEST_F(BaglantiTest, ParametrelerVeDegerTurleri) {
  // An array fills the "?" marks by position; an object, as in the next inserts, fills them by
  // name. Its keys carry no prefix, and the SQL may write the name with ":", "@" or "$".
  Sorgu q = con.calistir("INSERT INTO t(ad, r) VALUES(?, ?)", Json::array({"a", 20}));
  EXPECT_EQ(q.degisen(), 1);
  int64_t id = q.son_id();
  EXPECT_GT(id, 0);
  con.calistir("INSERT INTO t(ad, r) VALUES(:ad, @r)", Json{{"ad", "b"}, {"r", nullptr}});
  con.calistir("INSERT INTO t(ad, r) VALUES($ad, 1.5)", Json{{"ad", "ç"}});
  Json r = con.calistir("SELECT id, ad, r FROM t ORDER BY id").hepsi();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]["id"], Json(id));
  EXPECT_TRUE(r[0]["r"].is_number_float());  // REAL 20 stays the floating 20.0
  EXPECT_EQ(r[0].dump(), R"({"id":1,"ad":"a","r":20.0})");
  EXPECT_TRUE(r[1]["r"].is_null());
  EXPECT_EQ(r[2]["ad"], "ç");
  Json tipler = con.calistir("SELECT ?, ?, ?, ?, ?", Json::array({true, false, 7, 2.5, "x"})).satir().value();
  // A row is an object keyed by column name, so equal names fall together and the first value
  // stays: true, stored as 1, and not the last one, "x". Queries need aliases to keep every
  // column, as the next one has.
  EXPECT_EQ(tipler.dump(), R"({"?":1})");  // five columns of one name
  Json adli = con.calistir("SELECT ? AS a, ? AS b, ? AS c, ? AS d", Json::array({true, 7, 2.5, Json::binary({1, 2})}))
                  .satir()
                  .value();
  // SQLite has no boolean type, so true comes back as the integer 1.
  EXPECT_EQ(adli["a"], Json(1));
  EXPECT_EQ(adli["b"], Json(7));
  EXPECT_EQ(adli["c"], Json(2.5));
  EXPECT_TRUE(adli["d"].is_binary());
  EXPECT_EQ(con.calistir("UPDATE t SET r=3").degisen(), 3);
  EXPECT_EQ(tek(con, "SELECT ad FROM t WHERE id=?", Json(id)), "a");  // a single value for one "?"
}

TEST_F(BaglantiTest, YanlisParametreSayisiReddedilir) {
  // In turn: no value at all, one value for two marks, a name the SQL does not have, two
  // statements in one text (only betik() takes those), and a nested array, which has no SQL type
  // to bind to.
  EXPECT_THROW(con.calistir("SELECT ?"), VeritabaniHatasi);
  EXPECT_THROW(con.calistir("SELECT ?, ?", Json::array({1})), VeritabaniHatasi);
  EXPECT_THROW(con.calistir("SELECT :a", Json{{"b", 1}}), VeritabaniHatasi);
  EXPECT_THROW(con.calistir("SELECT 1; SELECT 2"), VeritabaniHatasi);
  EXPECT_THROW(con.calistir("SELECT ?", Json::array({Json::array({1})})), VeritabaniHatasi);
}

TEST_F(BaglantiTest, HataSiniflari) {
  // Stays uncommitted on purpose: it is the row that the duplicates below collide with, and con
  // sees its own pending rows.
  con.calistir("INSERT INTO t(ad) VALUES('a')");
  auto sinif = [&](const char* sql) {
    try {
      con.calistir(sql);
    } catch (const VeritabaniHatasi& e) {
      return e.sinif;
    }
    // Reached only when the statement did not throw. The failure is recorded here, and the
    // returned class matches none of the expected ones either.
    ADD_FAILURE() << "hata yok: " << sql;
    return VeritabaniHatasi::Sinif::diger;
  };
  EXPECT_EQ(sinif("INSERT INTO t(ad) VALUES('a')"), VeritabaniHatasi::Sinif::kisit);  // UNIQUE
  EXPECT_EQ(sinif("INSERT INTO t(ad) VALUES(NULL)"), VeritabaniHatasi::Sinif::kisit);  // NOT NULL
  // Text in an INTEGER PRIMARY KEY is SQLITE_MISMATCH and not a constraint code, yet it belongs to
  // the same class because the data is at fault.
  EXPECT_EQ(sinif("INSERT INTO t(id, ad) VALUES('x', 'b')"), VeritabaniHatasi::Sinif::kisit);  // MISMATCH
  EXPECT_EQ(sinif("SELECT yok FROM t"), VeritabaniHatasi::Sinif::islem);
  EXPECT_EQ(sinif("CREATE INDEX ix ON t(yok)"), VeritabaniHatasi::Sinif::islem);
  // Built straight from result codes, since a busy, unreadable or damaged file is hard to bring
  // about here. Extended codes such as SQLITE_IOERR_READ have to land in a class as well as the
  // plain ones.
  EXPECT_EQ(VeritabaniHatasi(SQLITE_BUSY, "x").sinif, VeritabaniHatasi::Sinif::islem);
  EXPECT_EQ(VeritabaniHatasi(SQLITE_IOERR_READ, "x").sinif, VeritabaniHatasi::Sinif::islem);
  EXPECT_EQ(VeritabaniHatasi(SQLITE_CONSTRAINT_FOREIGNKEY, "x").sinif, VeritabaniHatasi::Sinif::kisit);
  EXPECT_EQ(VeritabaniHatasi(SQLITE_NOTADB, "x").sinif, VeritabaniHatasi::Sinif::diger);
  EXPECT_EQ(VeritabaniHatasi(SQLITE_CORRUPT, "x").sinif, VeritabaniHatasi::Sinif::diger);
  try {
    con.calistir("INSERT INTO t(ad) VALUES('a')");
  } catch (const VeritabaniHatasi& e) {
    // kod holds the extended code, 2067, and not the plain SQLITE_CONSTRAINT, 19. Code that wants
    // the plain one must mask it with 0xff.
    EXPECT_EQ(e.kod, SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed: t.ad"), std::string::npos);
  }
}

TEST_F(BaglantiTest, SatirlarTekTekOkunur) {
  con.betik("INSERT INTO t(ad) VALUES('a'); INSERT INTO t(ad) VALUES('b');");
  Sorgu q = con.calistir("SELECT ad FROM t ORDER BY ad");
  EXPECT_EQ(q.sutunlar(), std::vector<std::string>{"ad"});
  EXPECT_EQ(q.satir().value()["ad"], "a");
  // The move takes the reading position along: 'a' was already read from q, so hepsi() on the new
  // object returns only 'b', and satir() is then empty.
  Sorgu tasinan = std::move(q);
  EXPECT_EQ(tasinan.hepsi(), Json::parse(R"([{"ad":"b"}])"));
  EXPECT_FALSE(tasinan.satir().has_value());
}

TEST_F(BaglantiTest, MesgulYazmaZamanAsimindanSonraIslemHatasi) {
  // Both wait only 100 ms for a lock, which keeps the test short, as b is bound to run into its
  // limit.
  Baglanti a = Baglanti::ac(yol, 100);
  Baglanti b = Baglanti::ac(yol, 100);
  // SQLite allows one writer at a time, and a keeps that place until its commit at the end, so b
  // can only wait and then fail.
  a.calistir("INSERT INTO t(ad) VALUES('a')");
  try {
    b.calistir("INSERT INTO t(ad) VALUES('b')");
    ADD_FAILURE() << "ikinci yazar beklemeden geçti";
  } catch (const VeritabaniHatasi& e) {
    // The low byte is the plain code, so the check also holds if SQLite reports one of the
    // extended busy codes.
    EXPECT_EQ(e.kod & 0xff, SQLITE_BUSY);
    EXPECT_TRUE(e.islem());
  }
  a.commit();
}

}  // namespace

// Kept statements: the same text runs again with fresh parameters and
// sees schema changes; a half-read one is not handed out twice; a Sorgu
// may outlive its connection.
TEST_F(BaglantiTest, SaklananDeyimlerTazeGibiCalisir) {
  Baglanti a = Baglanti::ac(yol, 1000);
  a.betik("CREATE TABLE s(x INTEGER); INSERT INTO s VALUES (1), (2), (3)");
  const char* SQL = "SELECT x FROM s WHERE x >= ? ORDER BY x";
  EXPECT_EQ(a.calistir(SQL, Json::array({2})).hepsi(), Json::parse(R"([{"x": 2}, {"x": 3}])"));
  EXPECT_EQ(a.calistir(SQL, Json::array({3})).hepsi(), Json::parse(R"([{"x": 3}])"));
  // Two at once with the same text, each with its own rows.
  Sorgu q1 = a.calistir(SQL, Json::array({1}));
  // q1 has not been read yet. If both shared one prepared statement, binding 3 here would spoil
  // the rows that q1 still has to give.
  Sorgu q2 = a.calistir(SQL, Json::array({3}));
  EXPECT_EQ(q2.hepsi(), Json::parse(R"([{"x": 3}])"));
  EXPECT_EQ(q1.hepsi(), Json::parse(R"([{"x": 1}, {"x": 2}, {"x": 3}])"));
  // The last run's values are not kept: missing ones are refused as on a
  // fresh statement.
  EXPECT_EQ(a.calistir("SELECT ?1 AS d", Json::array({5})).satir().value()["d"], 5);
  // SQLite keeps bound values when a statement is reset, so without clearing them this would
  // quietly answer 5 again. A null given explicitly, as in the next line, is a value and is
  // accepted.
  EXPECT_THROW(a.calistir("SELECT ?1 AS d"), VeritabaniHatasi);
  EXPECT_EQ(a.calistir("SELECT ?1 AS d", Json::array({nullptr})).satir().value()["d"], nullptr);
  // Another connection changes the table: the kept statement reads the
  // new schema.
  {
    // Lives in its own block, so the second connection is closed before a reads again. Only x = 3
    // is left after its DELETE.
    Baglanti b = Baglanti::ac(yol, 1000);
    b.betik("ALTER TABLE s ADD COLUMN y TEXT DEFAULT 'z'; DELETE FROM s WHERE x < 3");
  }
  EXPECT_EQ(a.calistir("SELECT * FROM s").hepsi(), Json::parse(R"([{"x": 3, "y": "z"}])"));
  EXPECT_EQ(a.calistir("SELECT * FROM s").hepsi(), Json::parse(R"([{"x": 3, "y": "z"}])"));
  // This text was prepared before the column was added and is run again here; it must see the
  // deletions too, so only 3 is left of the rows from 0 up.
  EXPECT_EQ(a.calistir(SQL, Json::array({0})).hepsi(), Json::parse(R"([{"x": 3}])"));
  // A failed step leaves nothing behind for the next run of that text.
  a.betik("CREATE TABLE t2(v INTEGER NOT NULL)");
  const char* EKLE = "INSERT INTO t2(v) VALUES (?)";
  EXPECT_THROW(a.calistir(EKLE, Json::array({nullptr})), VeritabaniHatasi);
  // The refused insert leaves its transaction open, so it has to be ended by hand before the same
  // text is tried again.
  a.rollback();
  EXPECT_EQ(a.calistir(EKLE, Json::array({4})).degisen(), 1);
  a.commit();
  // Rows still to read after the connection has gone.
  Sorgu kalan = a.calistir("SELECT x FROM s");
  a.kapat();
  // kalan was not read before kapat(), so a result must keep what it needs to go on by itself.
  EXPECT_EQ(kalan.hepsi(), Json::parse(R"([{"x": 3}])"));
}
