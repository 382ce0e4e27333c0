// Rows written straight from a statement give the same text as the rows
// read into JSON values and written by the answer writer.
#include <gtest/gtest.h>

#include <cmath>

#include "istek/json_yaz.h"
#include "ortak/gecici.h"
#include "storage/yardimci.h"

namespace {

TEST(SatirlarJson, SameTextAsTheJsonValues) {
  GeciciKlasor k;
  Baglanti con = Baglanti::ac(k.dosya("a.db"), 1000);
  con.betik(
      "CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB, e);"
      "INSERT INTO t VALUES(1, 2.5, 'düz', x'41ff42', NULL);"
      "INSERT INTO t VALUES(-9223372036854775808, -0.0, '', x'', 1e300);"
      "INSERT INTO t VALUES(9223372036854775807, 0.1, 'tırnak \" ters \\ satır\n sekme\t\x01', NULL, 'x');"
      "INSERT INTO t VALUES(0, 1e16, CAST(x'61ff62c3' AS TEXT), x'00', 3);"
      "INSERT INTO t VALUES(NULL, 123456789.125, 'ş🙂', NULL, 2.0);");
  const std::vector<std::string> sorgular = {
      "SELECT * FROM t ORDER BY rowid",
      "SELECT a, b AS a, c, e AS c, d FROM t ORDER BY rowid",  // repeated names keep the first column
      "SELECT * FROM t WHERE 0",
      "SELECT count(*) AS n, sum(b) AS s FROM t",
  };
  for (const std::string& sql : sorgular) {
    Sorgu bir = con.calistir(sql);
    Sorgu iki = con.calistir(sql);
    EXPECT_EQ(satirlar_json(iki), json_metni(satirlar(bir))) << sql;
  }
  // Members left out: as erasing them from every row (a name that is no
  // column changes nothing; a repeated name is gone with its first column).
  const std::vector<std::vector<std::string>> gizliler = {{"b"}, {"a", "d"}, {"yok"}, {"a", "b", "c", "d", "e"}};
  for (const std::string& sql : sorgular)
    for (const auto& gizli : gizliler) {
      Sorgu bir = con.calistir(sql);
      Sorgu iki = con.calistir(sql);
      Json beklenen = satirlar(bir);
      for (Json& r : beklenen)
        for (const std::string& g : gizli) r.erase(g);
      EXPECT_EQ(satirlar_json(iki, gizli), json_metni(beklenen)) << sql << " " << gizli.size();
    }
}

}  // namespace
