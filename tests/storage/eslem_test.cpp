// Reads through a memory mapping: every connection of the program maps the
// file (not the helpers of one read in parts) and answers the same rows as
// an unmapped connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

#include "ortak/gecici.h"
#include "storage/eslem.h"
#include "storage/paralel.h"
#include "storage/yardimci.h"

namespace {

int64_t eslem_boyu(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA mmap_size", -1, &st, nullptr) != SQLITE_OK) return -1;
  const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

}  // namespace

TEST(Eslem, BaglantilarDosyayiEslerVeAyniSatirlariOkur) {
  GeciciVeritabani v;
  Baglanti con = v.baglan();
  EXPECT_EQ(eslem_boyu(con.ham()), ESLEM_SINIRI);
  con.calistir("CREATE TABLE t(a INTEGER, b BLOB)");
  con.calistir(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000) "
      "INSERT INTO t SELECT x, randomblob(700) FROM c");
  con.commit();
  con.calistir("PRAGMA wal_checkpoint(TRUNCATE)").hepsi();
  const std::string sql = "SELECT count(*) AS n, sum(a) AS s, sum(length(b)) AS l, hex(max(b)) AS m FROM t";
  const Json eslemli = con.calistir(sql).hepsi();
  Baglanti duz = Baglanti::ac(v->yol, 5000);
  EXPECT_EQ(eslem_boyu(duz.ham()), 0);
  EXPECT_EQ(eslemli, duz.calistir(sql).hepsi());
  EXPECT_EQ(eslemli[0]["n"], 3000);

  // The helpers of a read in parts, opened for that one read, do not map
  // the file (mapping it would cost more than reading the pages once).
  con.calistir("BEGIN");
  con.calistir("SELECT count(*) FROM t").hepsi();
  std::mutex mu;
  std::vector<int64_t> boylar;
  std::string hata;
  const int rc = paralel_oku(con.ham(), PARALEL_PARCA, [&](int, sqlite3* b) {
    std::lock_guard<std::mutex> k(mu);
    if (b != con.ham()) boylar.push_back(eslem_boyu(b));  // part 0 runs on `con` itself
    return SQLITE_OK;
  }, hata);
  con.commit();
  ASSERT_EQ(rc, SQLITE_OK) << hata;
#ifdef PV_SQLITE_ANLIK
  ASSERT_EQ(boylar.size(), size_t(PARALEL_PARCA - 1));  // the helpers did run
#endif
  for (int64_t b : boylar) EXPECT_EQ(b, 0);
}

// A file that grows under a reader (another connection writes and folds the
// log into the file): the reader's next transactions read the new pages,
// through the mapping or past it, with the same result as a fresh
// connection.
TEST(Eslem, BuyuyenDosyaOkunur) {
  GeciciVeritabani v;
  Baglanti yazan = v.baglan();
  yazan.calistir("CREATE TABLE t(a INTEGER, b BLOB)");
  yazan.commit();
  Baglanti okuyan = v.baglan();
  const std::string sql = "SELECT count(*) AS n, sum(a) AS s, sum(length(b)) AS l FROM t";
  for (int tur = 1; tur <= 4; ++tur) {
    yazan.calistir(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<1500) "
        "INSERT INTO t SELECT x, randomblob(900) FROM c");
    yazan.commit();
    if (tur % 2 == 0) yazan.calistir("PRAGMA wal_checkpoint(TRUNCATE)").hepsi();
    Baglanti taze = v.baglan();
    const Json beklenen = taze.calistir(sql).hepsi();
    EXPECT_EQ(beklenen[0]["n"], 1500 * tur);
    EXPECT_EQ(okuyan.calistir(sql).hepsi(), beklenen) << tur;
  }
}
