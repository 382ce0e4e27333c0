// The carry-over of a cash box's or bank account's statement is one range
// of an index that holds every column it sums: the rows before the period
// are not read from the table one by one (a busy till has tens of thousands
// of them a year).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ortak/gecici.h"
#include "reports/raporlar.h"
#include "storage/yardimci.h"

namespace {

int iz(unsigned, void* ctx, void* p, void*) {
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
  if (sql) static_cast<std::vector<std::string>*>(ctx)->push_back(sql);
  sqlite3_free(sql);
  return 0;
}

}  // namespace

TEST(EkstrePlani, HesapDevriKapsayanIndekstenOkunur) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  con.calistir("INSERT INTO firma(unvan) VALUES('A')");
  const int64_t kasa = con.calistir("INSERT INTO kasa(firma_id, kod, ad) VALUES(1, 'K1', 'Kasa')").son_id();
  con.commit();
  // The statements the report runs, with their values written in.
  std::vector<std::string> ifadeler;
  sqlite3_trace_v2(con.ham(), SQLITE_TRACE_STMT, iz, &ifadeler);
  Baglam c(con, Json{{"id", 1}, {"rol", "yonetici"}, {"firma_id", 1}},
           {{"hesap_tur", "kasa"}, {"hesap_id", std::to_string(kasa)}, {"bas", "2025-01-01"}, {"bit", "2025-12-31"}},
           Json::object(), {"hesap_ekstre"}, std::nullopt);
  r_rapor(c);
  sqlite3_trace_v2(con.ham(), 0, nullptr, nullptr);
  int devirler = 0;
  for (const std::string& sql : ifadeler) {
    if (sql.find("tarih<'2025-01-01'") == std::string::npos) continue;
    ++devirler;
    std::string plan;
    Sorgu cur = con.calistir("EXPLAIN QUERY PLAN " + sql);
    while (auto r = cur.satir()) plan += (*r)["detail"].get<std::string>() + "\n";
    // The account's own rows through the covering index; the transfers
    // into it (a few) may be looked up.
    EXPECT_NE(plan.find("COVERING INDEX ix_finans_hesap_devir (hesap_tur=? AND hesap_id=? AND tarih<?)"),
              std::string::npos)
        << sql << "\n" << plan;
  }
  EXPECT_EQ(devirler, 1);
}
