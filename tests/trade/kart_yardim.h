#pragma once
// Shared pieces of the card tests: the real server over a fresh database, an
// administrator's session with its company, and direct SQL for the rows of
// other subsystems (documents, money rows, cheques, stock movements).
#include <gtest/gtest.h>

#include <string>

#include "ortak/sunucu.h"
#include "storage/baglanti.h"
#include "storage/json.h"

class KartTest : public ::testing::Test {
 protected:
  KartTest() : yon(s.oturum_olustur("yonetici")), fid(*yon.firma_id) {}

  TestSunucu s;
  TestOturum yon;  // administrator with a company
  int64_t fid;

  // Runs one statement on a connection of its own and commits; answers the
  // rowid of an insert.
  int64_t sql(const std::string& metin, const Json& p = nullptr) { return s.yaz(metin, p); }
  Json tek_satir(const std::string& metin, const Json& p = nullptr) {
    Baglanti con = s.baglan();
    auto cur = con.calistir(metin, p);
    auto r = cur.satir();
    return r ? *r : Json(nullptr);
  }

  Cevap liste(const std::string& tur, const std::string& sorgu = "", const std::string& tok = "") {
    return s.get("/api/k/" + tur + (sorgu.empty() ? "" : "?" + sorgu), tok.empty() ? yon.token : tok);
  }
  Cevap ekle(const std::string& tur, const Json& govde, const std::string& tok = "") {
    return s.post("/api/k/" + tur, govde, tok.empty() ? yon.token : tok);
  }
  // Creates a card and answers its id; the creation must succeed.
  int64_t kart(const std::string& tur, const Json& govde) {
    Cevap c = ekle(tur, govde);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json().value("id", int64_t{0});
  }
  Cevap bir(const std::string& tur, int64_t id, const std::string& tok = "") {
    return s.get("/api/k/" + tur + "/" + std::to_string(id), tok.empty() ? yon.token : tok);
  }

  // Rows of other subsystems, written directly.
  int64_t fatura(int64_t cari_id, const std::string& yon_, double odenecek, const std::string& tur = "fatura",
                 const std::string& durum = "acik", int proforma = 0, int irsaliyeli = 0, int64_t firma = 0) {
    return sql(
        "INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, odenecek, genel_toplam, durum, proforma, "
        "irsaliyeli) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
        Json::array({firma ? firma : fid, tur, yon_, "X" + std::to_string(++no_), "2026-01-15",
                     cari_id ? Json(cari_id) : Json(nullptr), odenecek, odenecek, durum, proforma, irsaliyeli}));
  }
  int64_t satir(int64_t belge_id, int64_t stok_id, double miktar) {
    return sql("INSERT INTO belge_satir(belge_id, sira, stok_id, miktar) VALUES(?,1,?,?)",
               Json::array({belge_id, stok_id, miktar}));
  }
  int64_t finans(const std::string& tur, const Json& cari_id, const Json& hesap_tur, const Json& hesap_id,
                 double tutar, const Json& hedef_tur = nullptr, const Json& hedef_id = nullptr, int64_t firma = 0) {
    return sql(
        "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar) "
        "VALUES(?,?,?,?,?,?,?,?,?)",
        Json::array({firma ? firma : fid, "2026-01-20", tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar}));
  }
  int64_t stok_hareket(int64_t stok_id, const std::string& tur, double miktar) {
    return sql("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,?)",
               Json::array({fid, "2026-01-21", stok_id, tur, miktar}));
  }

  // The values of one member over the elements of a list, in order.
  static std::vector<std::string> sutun(const Json& liste, const std::string& ad) {
    std::vector<std::string> v;
    for (const auto& e : liste) v.push_back(e[ad].is_string() ? e[ad].get<std::string>() : e[ad].dump());
    return v;
  }

 private:
  int no_ = 0;
};
