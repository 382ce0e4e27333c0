// A database file cut shorter behind the program's back while its pages are
// mapped: the next read is a database error, not a SIGBUS (Windows refuses
// to shorten a mapped file).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "ortak/gecici.h"
#include "storage/eslem.h"

namespace {

struct Durum {
  const char* ad;
  off_t kalan;  // bytes left of the file
};

}  // namespace

TEST(EslemKisalma, KisalanDosyaHataVerirCokmez) {
  for (const Durum& d : {Durum{"boş dosya", 0}, Durum{"ilk sayfalar kalır", 8192},
                         Durum{"yarısı kalır", 1 << 20}}) {
    SCOPED_TRACE(d.ad);
    GeciciVeritabani v;
    // The writer stays open, so that the write-ahead log stays as it is.
    Baglanti yazan = v.baglan();
    yazan.calistir("CREATE TABLE t(a INTEGER, b BLOB)");
    yazan.calistir(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000) "
        "INSERT INTO t SELECT x, randomblob(700) FROM c");
    yazan.commit();
    // Everything in the file itself, the write-ahead log empty: nothing
    // tells SQLite that the file changes from here on.
    yazan.calistir("PRAGMA wal_checkpoint(TRUNCATE)").hepsi();
    // A reader that has no page of its own in its cache: all from the map.
    Baglanti con = v.baglan();
    const std::string sql = "SELECT count(*) AS n, sum(length(b)) AS l FROM t";
    ASSERT_EQ(con.calistir(sql).hepsi()[0]["n"], 3000);  // the pages are mapped now

    ASSERT_EQ(::truncate(v->yol.c_str(), d.kalan), 0);
    try {
      const Json j = con.calistir(sql).hepsi();
      ADD_FAILURE() << "kısalan dosya okundu: " << j.dump();
    } catch (const VeritabaniHatasi& e) {
      // Which error depends on what is left: a damaged file, or none of
      // the table.
      EXPECT_NE(e.kod, SQLITE_OK) << e.what();
    }
  }
}
