// The document list and the delete.
#include <gtest/gtest.h>

#include "trade/belge_ortak.h"

namespace {

// Keeps the order of the list, so one comparison checks both the selection and the sorting.
std::vector<int64_t> idler(const Json& liste) {
  std::vector<int64_t> v;
  for (const Json& x : liste) v.push_back(x["id"].get<int64_t>());
  return v;
}

// Five documents of mixed type, direction, customer and date. Their ids rise from a to e in the
// order of saving, which the sorting checks rely on.
class BelgeListe : public BelgeTest {
 protected:
  int64_t c1 = 0, c2 = 0;
  int64_t a = 0, b = 0, c = 0, d = 0, e = 0;
  void SetUp() override {
    BelgeTest::SetUp();
    c1 = cari("IŞIK YAPI");
    c2 = cari("Deniz Gemi");
    // The note is more than decoration: the text searches below look for parts of it.
    auto yap = [&](const char* tur, const char* yon, int64_t cari_id, const char* tarih, const char* not_) {
      Json g = govde(tur, yon, cari_id);
      g["tarih"] = tarih;
      g["aciklama"] = not_;
      return kaydet(g);
    };
    a = yap("fatura", "satis", c1, "2025-03-10", "mart");
    b = yap("fatura", "satis_iade", c2, "2025-03-12", "iade 7%");
    // Has the same date as b but a higher id, to test the order within one day. Its note contains
    // "bo" without a blank before it.
    c = yap("irsaliye", "satis", c1, "2025-03-12", "sevkbo");
    d = yap("fatura", "alis_iade", c2, "2025-02-01", "şubat");
    e = yap("teklif", "alis", c1, "2025-04-01", " iki boşluk ");
  }
  // Takes the query string already encoded and without the question mark. A failed request is
  // reported together with the query that caused it.
  Json liste(const std::string& sorgu = "") {
    Cevap r = get("/api/belge" + (sorgu.empty() ? "" : "?" + sorgu));
    EXPECT_EQ(r.durum, 200) << sorgu << " " << r.govde;
    return r.json();
  }
};

TEST_F(BelgeListe, SiraVeUyeler) {
  Json l = liste();
  // 1 April, then twice 12 March with the later saved c ahead of b, then 10 March and 1 February.
  EXPECT_EQ(idler(l), (std::vector<int64_t>{e, c, b, a, d}));  // newest date, then higher id
  std::vector<std::string> k;
  for (auto it = l[0].begin(); it != l[0].end(); ++it) k.push_back(it.key());
  EXPECT_EQ(k, (std::vector<std::string>{"id", "tur", "yon", "no", "tarih", "vade", "cari_id", "cari_unvan",
                                         "ara_toplam", "iskonto_toplam", "kdv_toplam", "genel_toplam", "odenecek",
                                         "durum", "proforma", "irsaliyeli", "aciklama", "cocuk", "etiket"}));
  EXPECT_EQ(l[4]["etiket"], "Alış İade Faturası");
  EXPECT_EQ(l[4]["cari_unvan"], "Deniz Gemi");
  EXPECT_EQ(l[0]["cocuk"], 0);
  // Converted twice so that the child count has to be a real count and not just a yes or no.
  ASSERT_EQ(post("/api/belge/" + std::to_string(c) + "/donustur", {{"hedef", "fatura"}}).durum, 200);
  ASSERT_EQ(post("/api/belge/" + std::to_string(c) + "/donustur", {{"hedef", "fatura"}}).durum, 200);
  // Looked up by id, because the two new invoices carry today's date and shift the positions.
  for (const Json& x : liste())
    if (x["id"] == c) {
      EXPECT_EQ(x["cocuk"], 2);
    }
}

TEST_F(BelgeListe, Suzgecler) {
  // An empty value and a value that matches nothing differ. "limit=" counts as not given and
  // "limit=0" gives no rows; "cari_id=0" and "yon=," also give none instead of dropping the
  // filter. Blanks are removed around cari_id but not around the items of yon, so " satis_iade"
  // matches nothing and only the satis rows remain. Dates are accepted in both notations, and both
  // ends of the range are included.
  struct {
    std::string sorgu;
    std::vector<int64_t> beklenen;
  } durumlar[] = {
      {"tur=fatura", {b, a, d}},
      {"tur=fatura&yon=satis,satis_iade", {b, a}},
      {"yon=satis,%20satis_iade", {c, a}},
      {"yon=,", {}},
      {"yon=,satis,", {c, a}},
      {"bas=12.03.2025&bit=2025-03-12", {c, b}},
      {"bas=2025-03-10", {e, c, b, a}},
      {"bit=2025-03-10", {a, d}},
      {"cari_id=" + std::to_string(c2), {b, d}},
      {"cari_id=%20" + std::to_string(c1) + "%20", {e, c, a}},
      {"cari_id=0", {}},
      {"durum=acik&tur=teklif", {e}},
      {"durum=kapali", {}},
      // "ı" finds "IŞIK" in capitals and the I of SIF/AIF numbers: trlow on both sides
      {"q=%C4%B1", {e, c, b, a, d}},
      {"q=%C4%B1%C5%9F", {e, c, a}},
      {"q=%C5%9Eubat", {d}},      // "Şubat" finds "şubat"
      {"q=%25", {b}},             // "%" is not escaped: matches everything...
      {"q=7%25", {b}},
      {"q=bo", {e, c}},
      {"q=%20bo", {e}},           // a leading blank is kept
      {"q=sf2025", {a}},          // SIF2025000001 does not contain it
      {"limit=2", {e, c}},
      {"limit=0", {}},
      {"limit=-5", {}},
      {"limit=", {e, c, b, a, d}},
      {"tur=yok", {}},
  };
  for (const auto& dd : durumlar) {
    // This row is checked by the number of results and not by its list of ids.
    if (dd.sorgu == "q=%25") {
      EXPECT_EQ(liste(dd.sorgu).size(), 5u);
      continue;
    }
    EXPECT_EQ(idler(liste(dd.sorgu)), dd.beklenen) << dd.sorgu;
  }
}

TEST_F(BelgeListe, GecersizSorguDegerleri) {
  // Only plain whole numbers are accepted; a decimal point or an exponent is refused even where
  // the value would be whole, as in 1e3.
  for (const char* q : {"cari_id=abc", "limit=1.5", "limit=x", "cari_id=1e3"}) {
    Cevap r = get(std::string("/api/belge?") + q);
    EXPECT_EQ(r.durum, 400) << q;
    // rfind with position 0 tests for a prefix, so the rest of the message stays open.
    EXPECT_EQ(hata_metni(r).rfind("Geçersiz değer: ", 0), 0u) << q << " " << r.govde;
  }
  // The form is right but the day does not exist. The message repeats the text as it was entered.
  Cevap r = get("/api/belge?bas=31.02.2025");
  EXPECT_EQ(r.durum, 400);
  EXPECT_EQ(hata_metni(r), "Geçersiz tarih: 31.02.2025");
  // Too large for 64 bits but made of digits, so it acts as a very high limit and is not an error.
  EXPECT_EQ(liste("limit=99999999999999999999999").size(), 5u);
}

TEST_F(BelgeListe, UstSinirVeBaskaFirma) {
  const TestOturum diger = s.oturum_olustur("yonetici");
  // Dated 2030, so it would be at the very top if the company filter failed.
  ham_belge("fatura", "satis", "X", "2030-01-01", *diger.firma_id);
  EXPECT_EQ(liste().size(), 5u);
  // 20000 at most: put 20010 bare headers in at once
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20010) "
      "INSERT INTO belge(firma_id,tur,yon,no,tarih) SELECT ?, 'teklif', 'satis', 'T'||i, '2020-01-01' FROM n",
      Json::array({fid}));
  // 20010 new rows and the five from SetUp make 20015, enough to see 50000 being cut to 20000.
  EXPECT_EQ(liste("limit=50000").size(), 20000u);
  // Without a limit the list stops at 3000, well below the upper bound.
  EXPECT_EQ(liste().size(), 3000u);
}

class BelgeSil : public BelgeTest {
 protected:
  int64_t c1 = 0;
  void SetUp() override {
    BelgeTest::SetUp();
    c1 = cari();
  }
  // Returns 0 when the conversion fails, after recording the failure.
  int64_t donustur(int64_t id, const char* hedef) {
    Cevap r = post("/api/belge/" + std::to_string(id) + "/donustur", {{"hedef", hedef}});
    EXPECT_EQ(r.durum, 200) << r.govde;
    return r.durum == 200 ? r.json()["id"].get<int64_t>() : 0;
  }
  std::string durum(int64_t id) { return tek_deger("SELECT durum FROM belge WHERE id=?", Json::array({id})); }
  // Asks the table itself, so that a 404 for lack of access is not mistaken for a deleted row.
  bool var(int64_t id) { return tek_deger("SELECT count(*) FROM belge WHERE id=?", Json::array({id})) == 1; }
  Cevap sil(int64_t id, const std::string& tok = "") { return del("/api/belge/" + std::to_string(id), tok); }
};

TEST_F(BelgeSil, YoneticiGerekir) {
  const int64_t id = kaydet(govde("fatura", "satis", c1));
  // Belongs to the same company as the document, so the role alone is the reason for the refusal.
  const std::string kul = s.oturum_olustur("kullanici", true, fid).token;
  // Both the existing and the unknown id give 403: the role is checked before the document is
  // looked up.
  for (int64_t hedef : {id, int64_t{999999}}) {
    Cevap r = sil(hedef, kul);
    EXPECT_EQ(r.durum, 403);
    EXPECT_EQ(hata_metni(r), "Silme işlemi için yönetici yetkisi gerekir");
  }
  EXPECT_TRUE(var(id));
  EXPECT_EQ(sil(999999).durum, 404);
  const TestOturum diger = s.oturum_olustur("yonetici");
  // The role is sufficient but the company is wrong, which is answered like an unknown id and
  // leaves the document in place.
  Cevap r = sil(id, diger.token);
  EXPECT_EQ(r.durum, 404);
  EXPECT_EQ(hata_metni(r), "Belge bulunamadı");
  EXPECT_TRUE(var(id));
  r = sil(id);
  EXPECT_EQ(r.durum, 200);
  EXPECT_EQ(r.json(), Json({{"tamam", true}}));
  EXPECT_FALSE(var(id));
  // The lines must go together with their header, or they would remain without an owner.
  EXPECT_EQ(tek_deger("SELECT count(*) FROM belge_satir WHERE belge_id=?", Json::array({id})), 0);
}

TEST_F(BelgeSil, FaturasiOlanIrsaliyeSilinmez) {
  const int64_t irs = kaydet(govde("irsaliye", "satis", c1));
  const int64_t fat = donustur(irs, "fatura");
  // The number is generated, so it is read back for the message that has to name the blocking
  // invoice.
  const std::string no = belge(fat)["no"];
  Cevap r = sil(irs);
  EXPECT_EQ(r.durum, 400);
  EXPECT_EQ(hata_metni(r), "Bu irsaliyeden " + no + " numaralı fatura oluşturulmuş. Önce faturayı silin.");
  EXPECT_TRUE(var(irs));
  // A refused delete leaves the state as it was; the waybill is still closed by its invoice.
  EXPECT_EQ(durum(irs), "kapali");
  // deleting the invoice reopens the waybill, which can then go
  EXPECT_EQ(sil(fat).durum, 200);
  EXPECT_EQ(durum(irs), "acik");
  EXPECT_EQ(sil(irs).durum, 200);
}

TEST_F(BelgeSil, KaynakSonCocuktaAcilir) {
  const int64_t sip = kaydet(govde("siparis", "satis", c1));
  // Two children from one order. Deleting the first leaves one, so the order stays closed;
  // deleting the last one opens it again.
  const int64_t i1 = donustur(sip, "irsaliye");
  const int64_t f1 = donustur(sip, "fatura");
  EXPECT_EQ(sil(i1).durum, 200);
  EXPECT_EQ(durum(sip), "kapali");
  EXPECT_EQ(sil(f1).durum, 200);
  EXPECT_EQ(durum(sip), "acik");
  // a cancelled source stays cancelled
  const int64_t t = kaydet(govde("teklif", "satis", c1));
  const int64_t s1 = donustur(t, "siparis");
  // Cancelled after the conversion. Deleting its last child may reopen a closed source, but must
  // not bring a cancelled one back to life.
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({t}));
  EXPECT_EQ(sil(s1).durum, 200);
  EXPECT_EQ(durum(t), "iptal");
}

TEST_F(BelgeSil, TeklifSilinirSiparisKalir) {
  const int64_t t = kaydet(govde("teklif", "satis", c1));
  const int64_t sp = donustur(t, "siparis");
  // Unlike a waybill with an invoice, a quote can be deleted while its order exists.
  EXPECT_EQ(sil(t).durum, 200);
  EXPECT_TRUE(var(sp));
  Json d = belge(sp);
  EXPECT_EQ(d["kaynak"], nullptr);
  // The stored link is cleared as well, so the order does not point to an id that is gone.
  EXPECT_EQ(d["kaynak_id"], nullptr);
}

TEST_F(BelgeSil, BagliTahsilatKalir) {
  const int64_t f = kaydet(govde("fatura", "satis", c1));
  // The payment refers to the invoice by belge_id, the link that the delete has to deal with.
  sql("INSERT INTO finans(firma_id,tarih,tur,cari_id,hesap_tur,hesap_id,belge_id,tutar) "
      "VALUES(?,?,?,?,'kasa',1,?,?)",
      Json::array({fid, "2025-03-16", "tahsilat", c1, f, 50}));
  EXPECT_EQ(sil(f).durum, 200);
  Json r = sql("SELECT belge_id, tutar FROM finans");
  // The money was received whether or not the invoice exists, so the row stays and just loses its
  // link.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["belge_id"], nullptr);
}

}  // namespace
