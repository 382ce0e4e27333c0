#pragma once
// The money tests' fixture: the real server over a fresh database with a
// signed-in administrator, cards put in with SQL, and the balances read
// back through the card routes.
#include <gtest/gtest.h>

#include <string>

#include "trade/belge_ortak.h"

class ParaTest : public BelgeTest {
 protected:
  int64_t kasa(const std::string& ad = "Merkez Kasa", std::optional<int64_t> firma = std::nullopt) {
    return hesap("kasa", ad, firma);
  }
  int64_t banka(const std::string& ad = "Ziraat", std::optional<int64_t> firma = std::nullopt) {
    return hesap("banka", ad, firma);
  }
  int64_t hesap(const std::string& tablo, const std::string& ad, std::optional<int64_t> firma = std::nullopt) {
    Baglanti con = s.baglan();
    const int64_t n = tek(con, "SELECT count(*) FROM " + tablo).get<int64_t>() + 1;
    int64_t id = con.calistir("INSERT INTO " + tablo + "(firma_id,kod,ad) VALUES(?,?,?)",
                              Json::array({firma.value_or(fid), "H" + std::to_string(n), ad}))
                     .son_id();
    con.commit();
    return id;
  }
  // Balance of a cash box or bank account as the card route answers it.
  double hesap_bakiye(const std::string& tur, int64_t id) {
    Cevap c = get("/api/k/" + tur + "/" + std::to_string(id));
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json()["bakiye"].get<double>();
  }
  Cevap fin(const Json& g, const std::string& tok = "") { return post("/api/finans", g, tok); }
  // Saves a money transaction and answers its id; fails the test when refused.
  int64_t fin_kaydet(const Json& g, const std::string& tok = "") {
    Cevap c = fin(g, tok);
    EXPECT_EQ(c.durum, 200) << g.dump() << " -> " << c.govde;
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  Json satir(const std::string& metin, const Json& p = nullptr) {
    Json r = sql(metin, p);
    return r.empty() ? Json(nullptr) : r[0];
  }
  int64_t say(const std::string& tablo) { return tek_deger("SELECT count(*) FROM " + tablo).get<int64_t>(); }
};
