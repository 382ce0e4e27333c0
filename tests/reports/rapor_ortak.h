#pragma once
// Report tests: the real server over a fresh database, an administrator's
// session, documents saved through the document route, and the rows of the
// money subsystem (money transactions, cheques, manual stock movements)
// written by SQL with the columns the money operations write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ortak/sunucu.h"
#include "ortak/yonetici.h"
#include "storage/baglanti.h"
#include "storage/json.h"
#include "storage/yardimci.h"

class RaporTest : public YoneticiTest {
 protected:
  int64_t sql(const std::string& metin, const Json& p = nullptr) { return s.yaz(metin, p); }
  Json satirlar_al(const std::string& metin, const Json& p = nullptr) { return s.satir_listesi(metin, p); }

  // Cards.
  int64_t cari(const std::string& unvan, const std::string& tur = "musteri", std::optional<int64_t> firma = {}) {
    return sql("INSERT INTO cari(firma_id, kod, unvan, tur) VALUES(?,?,?,?)",
               Json::array({firma.value_or(fid), "C" + std::to_string(++sayac_), unvan, tur}));
  }
  int64_t stok(const std::string& ad, double alis_fiyat = 0, double satis_fiyat = 0, double min_stok = 0) {
    return sql("INSERT INTO stok(firma_id, kod, ad, alis_fiyat, satis_fiyat, min_stok) VALUES(?,?,?,?,?,?)",
               Json::array({fid, "S" + std::to_string(++sayac_), ad, alis_fiyat, satis_fiyat, min_stok}));
  }
  int64_t hesap(const std::string& tur, const std::string& ad, std::optional<int64_t> firma = {}) {
    return sql("INSERT INTO " + tur + "(firma_id, kod, ad) VALUES(?,?,?)",
               Json::array({firma.value_or(fid), "H" + std::to_string(++sayac_), ad}));
  }

  // A document saved through POST /api/belge; `satirlar` as the route takes
  // them. Answers the id; the save must succeed.
  int64_t belge(const std::string& tur, const std::string& yon, const std::string& tarih, const Json& cari_id,
                const std::vector<Json>& satirlar, const std::string& tok = "", const Json& ek = Json::object()) {
    Json g = {{"tur", tur}, {"yon", yon}, {"tarih", tarih}, {"cari_id", cari_id}, {"satirlar", Json(satirlar)}};
    for (auto& [k, v] : ek.items()) g[k] = v;
    Cevap c = s.post("/api/belge", g, tok.empty() ? o.token : tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  static Json satir(const Json& stok_id, double miktar, double fiyat, double kdv = 20) {
    Json r = {{"aciklama", "Satır"}, {"miktar", miktar}, {"fiyat", fiyat}, {"kdv_oran", kdv}};
    if (!stok_id.is_null()) r["stok_id"] = stok_id;
    return r;
  }

  // A money row with the columns the money writer fills. `hesap_tur` "cek"
  // (with no id) for a collection or payment made with a cheque.
  int64_t finans(const std::string& tarih, const std::string& tur, const Json& cari_id, const Json& hesap_tur,
                 const Json& hesap_id, double tutar, const Json& odeme_sekli = nullptr, const Json& hedef_tur = nullptr,
                 const Json& hedef_id = nullptr, const Json& cek_id = nullptr, const std::string& olusturan = "",
                 std::optional<int64_t> firma = {}) {
    return sql(
        "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, cek_id, tutar, "
        "odeme_sekli, olusturan) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
        Json::array({firma.value_or(fid), tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, cek_id, tutar,
                     odeme_sekli, olusturan.empty() ? o.ad : olusturan}));
  }
  // A cheque received from `cari_id` by a collection on `tarih`: the money
  // row and the portfolio row pointing at each other, as the money writer
  // leaves them. Answers the cheque's id.
  int64_t cek_al(int64_t cari_id, const std::string& tarih, double tutar, const std::string& vade,
                 const std::string& yon = "alinan") {
    const int64_t cid = sql(
        "INSERT INTO cek(firma_id, tur, yon, no, banka, sube, borclu, vade, tutar, cari_id, durum, aciklama) "
        "VALUES(?, 'cek', ?, 'A-1', '', '', 'Borçlu', ?, ?, ?, 'portfoy', '')",
        Json::array({fid, yon, vade, tutar, cari_id}));
    const int64_t fin = finans(tarih, yon == "alinan" ? "tahsilat" : "odeme", cari_id, "cek", nullptr, tutar, "Çek",
                                nullptr, nullptr, cid);
    sql("UPDATE cek SET ilk_finans_id=? WHERE id=?", Json::array({fin, cid}));
    return cid;
  }
  // Collects a received cheque into a cash box or bank account.
  int64_t cek_tahsil(int64_t cek_id, const std::string& tarih, const std::string& hesap_tur, int64_t hesap_id) {
    const double tutar = tek_deger("SELECT tutar FROM cek WHERE id=?", Json::array({cek_id})).get<double>();
    const int64_t id =
        finans(tarih, "cek_tahsil", nullptr, hesap_tur, hesap_id, tutar, "Çek Tahsili", nullptr, nullptr, cek_id);
    sql("UPDATE cek SET durum='tahsil' WHERE id=?", Json::array({cek_id}));
    return id;
  }
  int64_t stok_hareket(int64_t stok_id, const std::string& tarih, const std::string& tur, double miktar,
                       double fiyat = 0) {
    return sql("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar, fiyat) VALUES(?,?,?,?,?,?)",
               Json::array({fid, tarih, stok_id, tur, miktar, fiyat}));
  }

  // GET /api/rapor/<ad>?<sorgu> as the test user (or `tok`).
  Cevap rapor(const std::string& ad, const std::string& sorgu = "", const std::string& tok = "") {
    return s.get("/api/rapor/" + ad + (sorgu.empty() ? "" : "?" + sorgu), tok.empty() ? o.token : tok);
  }
  // The same, which must answer 200.
  Json rapor_al(const std::string& ad, const std::string& sorgu = "", const std::string& tok = "") {
    Cevap c = rapor(ad, sorgu, tok);
    EXPECT_EQ(c.durum, 200) << ad << "?" << sorgu << " " << c.govde;
    return c.durum == 200 ? c.json() : Json::object();
  }

  // One member over the elements of a list, in order, as JSON text.
  static std::vector<std::string> sutun(const Json& liste, const std::string& ad) {
    std::vector<std::string> v;
    for (const Json& e : liste) v.push_back(e.contains(ad) ? (e[ad].is_string() ? e[ad].get<std::string>() : e[ad].dump()) : "-");
    return v;
  }

 private:
  int sayac_ = 0;
};

// A fixed small company of a few months of 2025: a purchase, a sale, a cash
// collection, a cheque received and collected into the bank, a transfer
// from the cash box to the bank, and a stock count that found one less.
class KucukSirket : public RaporTest {
 protected:
  int64_t alici = 0, tedarikci = 0, urun = 0, kasa = 0, banka = 0;
  int64_t alis = 0, satis = 0, tahsilat = 0, cek = 0, cek_tahsili = 0, virman = 0, sayim = 0;

  void SetUp() override {
    RaporTest::SetUp();
    alici = cari("Alıcı Market", "musteri");
    tedarikci = cari("Tedarikçi Toptan", "tedarikci");
    urun = stok("Kalem", 80, 120, 5);
    hesap("kasa", "Eski Kasa");  // so that no bank account shares the cash box's id
    kasa = hesap("kasa", "Merkez Kasa");
    banka = hesap("banka", "Ziraat");
    // 10 x 100 + 20% VAT = 1200.00; 4 x 150 + 20% VAT = 720.00
    alis = belge("fatura", "alis", "2025-03-01", tedarikci, {satir(urun, 10, 100)});
    satis = belge("fatura", "satis", "2025-03-10", alici, {satir(urun, 4, 150)});
    tahsilat = finans("2025-03-10", "tahsilat", alici, "kasa", kasa, 300, "Nakit");
    cek = cek_al(alici, "2025-03-12", 200, "2025-04-10");
    sayim = stok_hareket(urun, "2025-03-20", "sayim_eksik", 1);
    cek_tahsili = cek_tahsil(cek, "2025-04-10", "banka", banka);
    virman = finans("2025-04-15", "virman", nullptr, "kasa", kasa, 100, nullptr, "banka", banka);
  }
};

// Today's local date moved by `fark` days, as ISO text.
inline std::string gun(int fark) {
  using namespace std::chrono;
  const std::string g = bugun();
  const year_month_day t{year(std::stoi(g.substr(0, 4))), month(unsigned(std::stoi(g.substr(5, 2)))),
                         day(unsigned(std::stoi(g.substr(8, 2))))};
  const year_month_day s{sys_days(t) + days(fark)};
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02u", int(s.year()), unsigned(s.month()), unsigned(s.day()));
  return tampon;
}
