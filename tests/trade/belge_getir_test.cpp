// Reading one whole document.
#include <gtest/gtest.h>

#include "trade/belge_ortak.h"

namespace {

// Collects the member names in iteration order. The tests compare whole lists, so a member that is
// missing, added or moved makes them fail.
std::vector<std::string> anahtarlar(const Json& j) {
  std::vector<std::string> v;
  for (auto it = j.begin(); it != j.end(); ++it) v.push_back(it.key());
  return v;
}

using BelgeGetir = BelgeTest;

TEST_F(BelgeGetir, UyelerSirasiyla) {
  const int64_t c = cari("Işık Ltd");
  const int64_t st = stok("Defter");
  Json g = govde("teklif", "satis", c, st, 2, 10);
  // A line without a stock item, needed for the null checks further down.
  g["satirlar"].push_back({{"aciklama", "serbest"}, {"fiyat", 1}});
  const int64_t tek_id = kaydet(g);
  // The order is made by conversion because this is what gives it a source to show.
  Cevap cv = post("/api/belge/" + std::to_string(tek_id) + "/donustur", {{"hedef", "siparis"}});
  ASSERT_EQ(cv.durum, 200) << cv.govde;
  const int64_t sip = cv.json()["id"].get<int64_t>();

  Json d = belge(sip);
  // kaynak_id is the stored link, while kaynak further back is the object built from it. Clients
  // may depend on names and order alike, so a new column in the answer has to be added here too.
  const std::vector<std::string> beklenen = {
      "id", "firma_id", "tur", "yon", "no", "tarih", "saat", "vade", "cari_id", "aciklama", "teslim_adresi",
      "kdv_dahil", "proforma", "irsaliyeli", "tevkifat_pay", "tevkifat_payda", "ara_toplam", "iskonto_toplam",
      "kdv_toplam", "tevkifat_tutar", "genel_toplam", "odenecek", "durum", "kaynak_id", "olusturan", "olusturma",
      "guncelleme", "cari_unvan", "cari_kod", "cari_adres", "cari_il", "cari_ilce", "cari_vd", "cari_vn",
      "cari_tel", "cari_eposta", "etiket", "satirlar", "kaynak", "cocuklar", "odemeler", "odenen"};
  EXPECT_EQ(anahtarlar(d), beklenen);
  EXPECT_EQ(d["cari_unvan"], "Işık Ltd");
  EXPECT_EQ(d["cari_il"], "Ankara");
  EXPECT_EQ(d["cari_vd"], "Kavaklıdere");
  EXPECT_EQ(d["etiket"], "Satış Siparişi");
  // The source comes as a short summary with a label, not as a whole document; unlike the children
  // it has no date.
  EXPECT_EQ(d["kaynak"], Json({{"id", tek_id}, {"tur", "teklif"}, {"yon", "satis"},
                               {"no", belge(tek_id)["no"]}, {"etiket", "Satış Teklifi"}}));
  // Without children or payments the lists are empty and the sum is 0.0, not null.
  EXPECT_EQ(d["cocuklar"], Json::array());
  EXPECT_EQ(d["odemeler"], Json::array());
  EXPECT_EQ(d["odenen"], 0.0);

  ASSERT_EQ(d["satirlar"].size(), 2u);
  EXPECT_EQ(anahtarlar(d["satirlar"][0]),
            (std::vector<std::string>{"id", "belge_id", "sira", "stok_id", "aciklama", "miktar", "birim", "fiyat",
                                      "iskonto_oran", "kdv_oran", "tutar", "kdv_tutar", "stok_kod", "barkod",
                                      "stok_ad"}));
  EXPECT_EQ(d["satirlar"][0]["stok_ad"], "Defter");
  EXPECT_TRUE(d["satirlar"][0]["stok_kod"].is_string());
  // For a free line the stock members are present with null, so each line has the same shape.
  EXPECT_EQ(d["satirlar"][1]["stok_id"], nullptr);
  EXPECT_EQ(d["satirlar"][1]["stok_kod"], nullptr);
  EXPECT_EQ(d["satirlar"][1]["barkod"], nullptr);
  EXPECT_EQ(d["satirlar"][1]["stok_ad"], nullptr);

  // the source lists its children in ascending id, with their labels
  cv = post("/api/belge/" + std::to_string(tek_id) + "/donustur", {{"hedef", "fatura"}});
  ASSERT_EQ(cv.durum, 200);
  const int64_t fat = cv.json()["id"].get<int64_t>();
  Json k = belge(tek_id);
  ASSERT_EQ(k["cocuklar"].size(), 2u);
  EXPECT_EQ(anahtarlar(k["cocuklar"][0]), (std::vector<std::string>{"id", "tur", "yon", "no", "tarih", "etiket"}));
  EXPECT_EQ(k["cocuklar"][0]["id"], sip);
  EXPECT_EQ(k["cocuklar"][1]["id"], fat);
  EXPECT_EQ(k["cocuklar"][1]["etiket"], "Satış Faturası");
  // The quote was entered directly, so it has no source and the member is null.
  EXPECT_EQ(k["kaynak"], nullptr);
}

TEST_F(BelgeGetir, SatirlarSiraDuzeninde) {
  const int64_t id = kaydet(govde("fatura", "satis", cari()));
  // lines whose ids run against their positions
  sql("DELETE FROM belge_satir WHERE belge_id=?", Json::array({id}));
  // Inserted as 3, 1, 2, so the ids grow in that order. Sorting by id would put s3 first; sorting
  // by sira gives s1, s2, s3.
  for (int sira : {3, 1, 2})
    sql("INSERT INTO belge_satir(belge_id,sira,aciklama) VALUES(?,?,?)",
        Json::array({id, sira, "s" + std::to_string(sira)}));
  Json d = belge(id);
  ASSERT_EQ(d["satirlar"].size(), 3u);
  EXPECT_EQ(d["satirlar"][0]["aciklama"], "s1");
  EXPECT_EQ(d["satirlar"][2]["aciklama"], "s3");
}

TEST_F(BelgeGetir, CarisizBelge) {
  // Inserted as a bare header, since the writer refuses a document without a customer.
  const int64_t id = ham_belge("fatura", "satis", "X1");
  Json d = belge(id);
  // The document must still be found when no customer row matches; its customer members are then
  // null.
  for (const char* k : {"cari_unvan", "cari_kod", "cari_adres", "cari_il", "cari_ilce", "cari_vd", "cari_vn",
                        "cari_tel", "cari_eposta"})
    EXPECT_EQ(d[k], nullptr) << k;
  EXPECT_EQ(d["satirlar"], Json::array());
}

TEST_F(BelgeGetir, OdemelerVeOdenen) {
  const int64_t c = cari();
  const int64_t id = kaydet(govde("fatura", "satis", c));
  // Writes payment rows directly, which allows kinds, dates and companies to be chosen freely. The
  // parameters bind in the order of the column list, not in that of the lambda.
  auto finans = [&](const char* tur, double tutar, const char* tarih, int64_t firma, int64_t belge_id) {
    sql("INSERT INTO finans(firma_id,tarih,tur,cari_id,hesap_tur,hesap_id,belge_id,tutar,odeme_sekli) "
        "VALUES(?,?,?,?,'kasa',1,?,?,'Nakit')",
        Json::array({firma, tarih, tur, c, belge_id, tutar}));
  };
  // Saved before the payment of 18 March, so the order checked below can come from the date but
  // not from the id.
  finans("tahsilat", 0.2, "2025-03-20", fid, id);
  finans("tahsilat", 0.1, "2025-03-18", fid, id);
  // Appears in the list of four payments, but its 50 must stay out of the paid sum.
  finans("borc_dekont", 50, "2025-03-19", fid, id);
  finans("odeme", 1.0, "2025-03-21", fid, id);
  Json d = belge(id);
  ASSERT_EQ(d["odemeler"].size(), 4u);
  EXPECT_EQ(anahtarlar(d["odemeler"][0]), (std::vector<std::string>{"id", "tarih", "tur", "tutar", "odeme_sekli"}));
  EXPECT_EQ(d["odemeler"][0]["tarih"], "2025-03-18");
  EXPECT_EQ(d["odemeler"][1]["tur"], "borc_dekont");
  EXPECT_EQ(d["odemeler"][3]["tarih"], "2025-03-21");
  // The comparison allows a few units in the last place, because 0.1 + 0.2 is not exact in binary.
  EXPECT_DOUBLE_EQ(d["odenen"].get<double>(), 1.3);  // 0.1 + 0.2 + 1.0, the note counts nothing
}

TEST_F(BelgeGetir, BaskaFirmaninBelgesiVeBaglantilari) {
  const TestOturum d = s.oturum_olustur("yonetici");
  const int64_t baska = ham_belge("fatura", "satis", "B1", "2025-01-01", *d.firma_id);
  Cevap c = get("/api/belge/" + std::to_string(baska));
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata_metni(c), "Belge bulunamadı");
  EXPECT_EQ(get("/api/belge/987654").durum, 404);
  // 20 digits do not fit into 64 bits. Such an id is treated as not found and must not end in a
  // server error.
  EXPECT_EQ(get("/api/belge/99999999999999999999").durum, 404);

  // links that point into another company are not shown
  const int64_t id = ham_belge("siparis", "satis", "S1");
  const int64_t yabanci_cocuk = ham_belge("fatura", "satis", "B2", "2025-01-01", *d.firma_id);
  // Links are set in both directions: our order gets a foreign source, and a foreign invoice names
  // our order as its source. Each lookup has to filter by company itself.
  sql("UPDATE belge SET kaynak_id=? WHERE id=?", Json::array({baska, id}));
  sql("UPDATE belge SET kaynak_id=? WHERE id=?", Json::array({id, yabanci_cocuk}));
  // This payment names our document but belongs to the other company, so it counts neither in the
  // list nor in the sum.
  sql("INSERT INTO finans(firma_id,tarih,tur,belge_id,tutar) VALUES(?,?,?,?,?)",
      Json::array({*d.firma_id, "2025-01-02", "tahsilat", id, 10}));
  Json b = belge(id);
  // The link column is filled here, yet the object is null because the source lies outside the
  // company.
  EXPECT_EQ(b["kaynak"], nullptr);
  EXPECT_EQ(b["cocuklar"], Json::array());
  EXPECT_EQ(b["odemeler"], Json::array());
  EXPECT_EQ(b["odenen"], 0.0);
}

}  // namespace
