#pragma once
// A signed-in administrator on the real server, with helpers that put
// current accounts, stock items and raw documents straight into the
// database and read balances and quantities back.
#include <gtest/gtest.h>

#include <string>

#include "ortak/sunucu.h"
#include "ortak/yonetici.h"
#include "storage/baglanti.h"
#include "storage/json.h"
#include "storage/yardimci.h"

class BelgeTest : public YoneticiTest {
 protected:
  Json sql(const std::string& metin, const Json& p = nullptr) {
    Baglanti con = s.baglan();
    Sorgu cur = con.calistir(metin, p);
    Json r = satirlar(cur);
    con.commit();
    return r;
  }

  int64_t cari(const std::string& unvan = "Deneme Ticaret", std::optional<int64_t> firma = std::nullopt) {
    Baglanti con = s.baglan();
    const int64_t f = firma.value_or(fid);
    const int64_t n = tek(con, "SELECT count(*) FROM cari").get<int64_t>() + 1;
    int64_t id = con.calistir("INSERT INTO cari(firma_id,kod,unvan,adres,il,ilce,vergi_dairesi,vergi_no,tel,eposta) "
                              "VALUES(?,?,?,?,?,?,?,?,?,?)",
                              Json::array({f, "C" + std::to_string(100000 + n), unvan, "Adres " + unvan, "Ankara",
                                           "Çankaya", "Kavaklıdere", "123", "0312", "a@b.c"}))
                     .son_id();
    con.commit();
    return id;
  }
  int64_t stok(const std::string& ad = "Kalem", std::optional<int64_t> firma = std::nullopt) {
    Baglanti con = s.baglan();
    const int64_t f = firma.value_or(fid);
    const int64_t n = tek(con, "SELECT count(*) FROM stok").get<int64_t>() + 1;
    int64_t id = con.calistir("INSERT INTO stok(firma_id,kod,barkod,ad) VALUES(?,?,?,?)",
                              Json::array({f, "S" + std::to_string(100000 + n), "869" + std::to_string(n), ad}))
                     .son_id();
    con.commit();
    return id;
  }
  // A stored header with a given number, as a hand-typed or old document.
  int64_t ham_belge(const std::string& tur, const std::string& yon, const std::string& no,
                    const std::string& tarih = "2025-03-15", std::optional<int64_t> firma = std::nullopt,
                    const std::string& durum = "acik") {
    Baglanti con = s.baglan();
    int64_t id = con.calistir("INSERT INTO belge(firma_id,tur,yon,no,tarih,durum) VALUES(?,?,?,?,?,?)",
                              Json::array({firma.value_or(fid), tur, yon, no, tarih, durum}))
                     .son_id();
    con.commit();
    return id;
  }

  Cevap get(const std::string& yol, const std::string& tok = "") { return s.get(yol, tok.empty() ? o.token : tok); }
  Cevap post(const std::string& yol, const Json& g, const std::string& tok = "") {
    return s.post(yol, g, tok.empty() ? o.token : tok);
  }
  Cevap put(const std::string& yol, const Json& g, const std::string& tok = "") {
    return s.put(yol, g, tok.empty() ? o.token : tok);
  }
  Cevap del(const std::string& yol, const std::string& tok = "") { return s.del(yol, tok.empty() ? o.token : tok); }

  // A body with one stock line (or a free-text line when stok_id is 0).
  static Json govde(const std::string& tur, const std::string& yon, int64_t cari_id, int64_t stok_id = 0,
                    double miktar = 1, double fiyat = 100) {
    Json satir = {{"aciklama", "Satır"}, {"miktar", miktar}, {"fiyat", fiyat}, {"kdv_oran", 20}};
    if (stok_id) satir["stok_id"] = stok_id;
    return {{"tur", tur}, {"yon", yon}, {"tarih", "2025-03-15"}, {"cari_id", cari_id}, {"satirlar", {satir}}};
  }
  // Saves a document and answers its id; fails the test when refused.
  int64_t kaydet(const Json& g) {
    Cevap c = post("/api/belge", g);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  Json belge(int64_t id) {
    Cevap c = get("/api/belge/" + std::to_string(id));
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  }
  // Current-account balance and stock quantity as the card routes answer them.
  double bakiye(int64_t cari_id) {
    Cevap c = get("/api/k/cari/" + std::to_string(cari_id));
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json()["bakiye"].get<double>();
  }
  double miktar(int64_t stok_id) {
    Cevap c = get("/api/k/stok/" + std::to_string(stok_id));
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json()["miktar"].get<double>();
  }
};
