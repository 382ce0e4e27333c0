// The statements of the money and stock lists and of a document's payments
// read through the index meant for them, in its order, on a file without
// statistics (as the program's files are): the planner must not walk all of
// a company's rows in date order to find one account's or one document's.
#include <gtest/gtest.h>

#include "money/finans.h"
#include "ortak/gecici.h"
#include "storage/yardimci.h"

namespace {

std::string plan(Baglanti& con, const std::string& sql, const Json& p) {
  Sorgu cur = con.calistir("EXPLAIN QUERY PLAN " + sql, p);
  std::string s;
  while (auto r = cur.satir()) s += (*r)["detail"].get<std::string>() + "\n";
  return s;
}

TEST(SorguPlani, ListsAndPaymentsUseTheirIndexes) {
  GeciciVeritabani db;
  Baglanti con = db.baglan();
  const std::string son = " ORDER BY f.tarih DESC, f.id DESC LIMIT 5000";
  struct Durum {
    std::string sql;
    Json p;
    std::string indeks;
  };
  const std::vector<Durum> durumlar = {
      {FINANS_SQL + " WHERE f.firma_id=?" + son, Json::array({1}), "ix_finans_tarih"},
      {FINANS_SQL + " WHERE f.firma_id=? AND f.cari_id=?" + son, Json::array({1, 2}), "ix_finans_cari_tarih"},
      {FINANS_SQL + " WHERE f.firma_id=? AND f.tur IN (?,?)" + son, Json::array({1, "tahsilat", "odeme"}),
       "ix_finans_tarih"},
      {"SELECT id, tarih, tur, tutar, odeme_sekli FROM finans WHERE belge_id=? AND firma_id=? ORDER BY tarih",
       Json::array({2, 1}), "ix_finans_belge_tarih"},
      {"SELECT * FROM finans WHERE cek_id=?", Json::array({3}), "ix_finans_cek"},
      {"SELECT h.* FROM stok_hareket h WHERE h.firma_id=? AND h.stok_id=? ORDER BY h.tarih DESC, h.id DESC LIMIT 5000",
       Json::array({1, "4"}), "ix_stokhar_stok_tarih"},
      {"SELECT h.* FROM stok_hareket h WHERE h.firma_id=? ORDER BY h.tarih DESC, h.id DESC LIMIT 5000",
       Json::array({1}), "ix_stokhar_tarih"},
      {"SELECT k.* FROM cek k WHERE k.firma_id=? AND k.durum=? ORDER BY k.vade, k.id", Json::array({1, "portfoy"}),
       "ix_cek_vade"},
  };
  for (const Durum& d : durumlar) {
    const std::string p = plan(con, d.sql, d.p);
    EXPECT_NE(p.find("INDEX " + d.indeks + " "), std::string::npos) << d.sql << "\n" << p;
    EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << d.sql << "\n" << p;
  }
}

}  // namespace
