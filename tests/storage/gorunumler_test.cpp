// The three movement views over real rows, and the label tables.
#include <gtest/gtest.h>

#include "ortak/gecici.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

namespace {

// Each test works on its own fresh database. The rows it adds are never committed: they are read
// back through the same connection, which sees its own pending writes.
class Gorunumler : public ::testing::Test {
 protected:
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  void SetUp() override {
    // The ids are fixed because the helpers and tests refer to them directly. The bank has id 2
    // and the cash desk 1, so that a transfer shows which side is which.
    con.betik(R"(
      INSERT INTO firma(id, unvan) VALUES(1, 'F');
      INSERT INTO cari(id, firma_id, kod, unvan) VALUES(1, 1, 'C1', 'Müşteri');
      INSERT INTO stok(id, firma_id, kod, ad) VALUES(1, 1, 'S1', 'Vida');
      INSERT INTO kasa(id, firma_id, kod, ad) VALUES(1, 1, 'K1', 'Merkez');
      INSERT INTO banka(id, firma_id, kod, ad) VALUES(2, 1, 'B1', 'Banka');
    )");
  }
  // A document with its lines: (miktar, tutar) per line for item 1.
  int64_t belge(const std::string& tur, const std::string& yon, double odenecek, Json ek = Json::object(),
                std::vector<std::pair<double, double>> satir = {}) {
    // The values every document needs. The rest, in alanlar, are defaults that make a document
    // count: not a proforma, open, not covered by a delivery note, and with a customer.
    Json p = {{"tur", tur}, {"yon", yon}, {"od", odenecek}, {"vade", "2024-02-15"}};
    Json alanlar = {{"proforma", 0}, {"durum", "acik"}, {"irsaliyeli", 0}, {"cari_id", 1}};
    // ek replaces a default or adds a column, and a nullptr value stores NULL. Callers that pass
    // {} hand over a null Json, whose items() is simply empty.
    for (auto& [k, v] : ek.items()) alanlar[k] = v;
    std::string sql = "INSERT INTO belge(firma_id, tur, yon, no, tarih, vade, odenecek, aciklama";
    std::string deg = "VALUES(1, :tur, :yon, 'N1', '2024-01-15', :vade, :od, 'açıklama'";
    // Each key goes into the SQL text as a column name and again as a named parameter: proforma
    // adds ", proforma" and ", :proforma". Keys must therefore be real column names; the values
    // are bound.
    for (auto& [k, v] : alanlar.items()) {
      sql += ", " + k;
      deg += ", :" + k;
      p[k] = v;
    }
    int64_t id = con.calistir(sql + ") " + deg + ")", p).son_id();
    // The lines need the id of the document, so they come after it. Their amounts are independent
    // of odenecek; no test gets a total worked out for it.
    for (auto [m, t] : satir)
      con.calistir("INSERT INTO belge_satir(belge_id, stok_id, miktar, tutar) VALUES(?, 1, ?, ?)",
                   Json::array({id, m, t}));
    return id;
  }
  // Unlike belge(), this has no defaults for the optional columns: what ek does not name is left
  // out of the INSERT, so a test must name the customer or account it wants.
  int64_t finans(const std::string& tur, double tutar, Json ek = Json::object()) {
    Json p = {{"tur", tur}, {"tutar", tutar}};
    std::string sql = "INSERT INTO finans(firma_id, tarih, tur, tutar";
    std::string deg = "VALUES(1, '2024-01-20', :tur, :tutar";
    for (auto& [k, v] : ek.items()) {
      sql += ", " + k;
      deg += ", :" + k;
      p[k] = v;
    }
    return con.calistir(sql + ") " + deg + ")", p).son_id();
  }
  Json satirlar_(const std::string& sql) {
    Sorgu q = con.calistir(sql);
    return satirlar(q);
  }
};

TEST_F(Gorunumler, SatisFaturasiCariyiBorclandirirStoguAzaltir) {
  // 118 is the amount payable and 100 the line amount, kept apart to show which view uses which:
  // the customer owes 118, while the stock price is 100 / 2 = 50.
  int64_t id = belge("fatura", "satis", 118, {}, {{2, 100}});
  Json r = satirlar_("SELECT * FROM v_cari_hareket");
  ASSERT_EQ(r.size(), 1u);
  // Comparing the whole text also fixes the order of the columns and the number types: the amount
  // is the REAL 118.0, the unused side the integer 0.
  EXPECT_EQ(r[0].dump(), R"({"firma_id":1,"cari_id":1,"tarih":"2024-01-15","vade":"2024-02-15","kaynak":"belge",)"
                         R"("kaynak_id":)" + std::to_string(id) +
                             R"(,"islem":"Satış Faturası","belge_no":"N1","aciklama":"açıklama","borc":118.0,)"
                             R"("alacak":0})");
  Json s = satirlar_("SELECT * FROM v_stok_hareket");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].dump(), R"({"firma_id":1,"stok_id":1,"tarih":"2024-01-15","kaynak":"belge","kaynak_id":)" +
                             std::to_string(id) +
                             R"(,"islem":"Satış Faturası","belge_no":"N1","cari_id":1,"giris":0,"cikis":2.0,)"
                             R"("birim_fiyat":50.0})");
}

TEST_F(Gorunumler, IadeFaturasiAlacakVeStokGirisi) {
  // The same columns as a sale with the sides exchanged: the customer is credited 20 and one piece
  // comes back into stock.
  belge("fatura", "satis_iade", 20, {}, {{1, 20}});
  EXPECT_EQ(satirlar_("SELECT islem, borc, alacak FROM v_cari_hareket").dump(),
            R"([{"islem":"Satış İade Faturası","borc":0,"alacak":20.0}])");
  EXPECT_EQ(satirlar_("SELECT giris, cikis FROM v_stok_hareket").dump(), R"([{"giris":1.0,"cikis":0}])");
}

TEST_F(Gorunumler, TahsilatCariVeKasaHareketi) {
  // One row feeds two views. The customer's view adds the payment method to the label, "Tahsilat
  // (Nakit)", while the account's view keeps the plain "Tahsilat".
  int64_t f = finans("tahsilat", 100, {{"cari_id", 1}, {"hesap_tur", "kasa"}, {"hesap_id", 1}, {"odeme_sekli", "Nakit"}});
  EXPECT_EQ(satirlar_("SELECT vade, kaynak, kaynak_id, islem, borc, alacak FROM v_cari_hareket").dump(),
            R"([{"vade":null,"kaynak":"finans","kaynak_id":)" + std::to_string(f) +
                R"j(,"islem":"Tahsilat (Nakit)","borc":0,"alacak":100.0}])j");
  EXPECT_EQ(satirlar_("SELECT * FROM v_hesap_hareket").dump(),
            R"([{"firma_id":1,"hesap_tur":"kasa","hesap_id":1,"tarih":"2024-01-20","finans_id":)" + std::to_string(f) +
                R"(,"tur":"tahsilat","islem":"Tahsilat","aciklama":null,"cari_id":1,"belge_no":null,"giris":100.0,)"
                R"("cikis":0}])");
}

TEST_F(Gorunumler, OdemeSekliBosVeyaYokkenEtiketYalin) {
  // An empty method and a missing one (NULL) must both give the bare label, without empty brackets
  // and without the whole label turning NULL.
  finans("odeme", 5, {{"cari_id", 1}, {"odeme_sekli", ""}});
  finans("odeme", 6, {{"cari_id", 1}});
  EXPECT_EQ(satirlar_("SELECT islem, borc FROM v_cari_hareket ORDER BY kaynak_id").dump(),
            R"([{"islem":"Ödeme","borc":5.0},{"islem":"Ödeme","borc":6.0}])");
}

TEST_F(Gorunumler, VirmanIkiSatir) {
  // A transfer is stored once but shown twice under the same finans_id, out of the cash desk and
  // into the bank. Sorting by giris puts the outgoing row, with 0, first.
  int64_t f = finans("virman", 50, {{"hesap_tur", "kasa"}, {"hesap_id", 1}, {"hedef_tur", "banka"}, {"hedef_id", 2}});
  EXPECT_EQ(satirlar_("SELECT hesap_tur, hesap_id, finans_id, islem, cari_id, giris, cikis FROM v_hesap_hareket "
                      "ORDER BY giris")
                .dump(),
            R"([{"hesap_tur":"kasa","hesap_id":1,"finans_id":)" + std::to_string(f) +
                R"(,"islem":"Virman","cari_id":null,"giris":0,"cikis":50.0},)"
                R"({"hesap_tur":"banka","hesap_id":2,"finans_id":)" + std::to_string(f) +
                R"j(,"islem":"Virman (Giriş)","cari_id":null,"giris":50.0,"cikis":0}])j");
  // A transfer has no customer, so it must not appear in the customers' view.
  EXPECT_EQ(satirlar_("SELECT * FROM v_cari_hareket").size(), 0u);
}

TEST_F(Gorunumler, DekontVeCekleTahsilatYalnizCariye) {
  // The debit note names no account and the second row's account is a cheque, so neither is a cash
  // or bank movement; both still change the customer's balance.
  finans("borc_dekont", 30, {{"cari_id", 1}});
  finans("tahsilat", 40, {{"cari_id", 1}, {"hesap_tur", "cek"}});
  // Income that names a customer is listed in that customer's view with 0 on both sides, while the
  // cash desk does receive the 7.
  finans("gelir", 7, {{"cari_id", 1}, {"hesap_tur", "kasa"}, {"hesap_id", 1}});
  EXPECT_EQ(satirlar_("SELECT islem, borc, alacak FROM v_cari_hareket ORDER BY kaynak_id").dump(),
            R"([{"islem":"Borç Dekontu","borc":30.0,"alacak":0},{"islem":"Tahsilat","borc":0,"alacak":40.0},)"
            R"({"islem":"Genel Gelir","borc":0,"alacak":0}])");
  EXPECT_EQ(satirlar_("SELECT islem, giris FROM v_hesap_hareket").dump(), R"([{"islem":"Genel Gelir","giris":7.0}])");
}

TEST_F(Gorunumler, HareketEtmeyenBelgeler) {
  // Each document differs from a normal invoice in the one point that should keep it out of the
  // views.
  belge("fatura", "satis", 10, {{"proforma", 1}}, {{1, 10}});
  belge("fatura", "satis", 10, {{"durum", "iptal"}}, {{1, 10}});
  belge("siparis", "satis", 10, {}, {{1, 10}});
  belge("teklif", "alis", 10, {}, {{1, 10}});
  // NULL in durum, and in proforma below, is not taken as the default: such a document is left out
  // like a cancelled one or a proforma.
  belge("fatura", "satis", 10, {{"durum", nullptr}}, {{1, 10}});
  belge("fatura", "satis", 10, {{"proforma", nullptr}}, {{1, 10}});
  // Has no lines, so it tests only the customers' view, where a row without a customer has no
  // place.
  belge("fatura", "satis", 10, {{"cari_id", nullptr}});
  EXPECT_EQ(satirlar_("SELECT * FROM v_cari_hareket").size(), 0u);
  EXPECT_EQ(satirlar_("SELECT * FROM v_stok_hareket").size(), 0u);
}

TEST_F(Gorunumler, IrsaliyeStokIrsaliyeliFaturaCari) {
  // The delivery note moves the goods and the invoice marked irsaliyeli moves the debt. Counting
  // both for both would give 6 pieces out instead of 3.
  belge("irsaliye", "satis", 0, {}, {{3, 30}});
  belge("fatura", "satis", 35.4, {{"irsaliyeli", 1}}, {{3, 30}});
  EXPECT_EQ(satirlar_("SELECT islem, cikis FROM v_stok_hareket").dump(), R"([{"islem":"Sevk İrsaliyesi","cikis":3.0}])");
  EXPECT_EQ(satirlar_("SELECT islem, borc FROM v_cari_hareket").dump(), R"([{"islem":"Satış Faturası","borc":35.4}])");
}

TEST_F(Gorunumler, StokSatirlariUcDurum) {
  // A quantity of 0 must give the price 0 and not the NULL that SQLite returns for a division by
  // zero. The others are 10 / 2 = 5 and 8 / 4 = 2.
  int64_t id = belge("fatura", "alis", 0, {}, {{0, 0}, {2, 10}, {4, 8}});
  // A line without an item, such as free text, moves no stock; its 5 pieces must be missing from
  // the result.
  con.calistir("INSERT INTO belge_satir(belge_id, stok_id, miktar) VALUES(?, NULL, 5)", Json::array({id}));
  EXPECT_EQ(satirlar_("SELECT kaynak_id, giris, cikis, birim_fiyat FROM v_stok_hareket ORDER BY giris").dump(),
            R"([{"kaynak_id":)" + std::to_string(id) + R"(,"giris":0.0,"cikis":0,"birim_fiyat":0},)" +
                R"({"kaynak_id":)" + std::to_string(id) + R"(,"giris":2.0,"cikis":0,"birim_fiyat":5.0},)" +
                R"({"kaynak_id":)" + std::to_string(id) + R"(,"giris":4.0,"cikis":0,"birim_fiyat":2.0}])");
}

TEST_F(Gorunumler, ElleStokHareketleri) {
  // The quantity is stored as a positive 3 in every case, and tur alone decides the side. An
  // unknown tur is still listed, under its own name, with 0 on both sides.
  struct {
    const char* tur;
    const char* islem;
    double giris, cikis;
  } tablo[] = {{"giris", "Stok Girişi", 3, 0},  {"cikis", "Stok Çıkışı", 0, 3},    {"fire", "Fire", 0, 3},
               {"devir", "Devir / Açılış", 3, 0}, {"sayim_fazla", "Sayım Fazlası", 3, 0},
               {"sayim_eksik", "Sayım Eksiği", 0, 3}, {"bilinmeyen", "bilinmeyen", 0, 0}};
  for (const auto& t : tablo) {
    // Leaves a single row in the view for each round, so that at(0) is the one just inserted.
    con.calistir("DELETE FROM stok_hareket");
    con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar, fiyat, belge_no) "
                 "VALUES(1, '2024-01-01', 1, ?, 3, 2.5, 'R1')",
                 Json::array({t.tur}));
    Json r = satirlar_("SELECT * FROM v_stok_hareket").at(0);
    EXPECT_EQ(r["kaynak"], "stok");
    EXPECT_EQ(r["islem"], t.islem);
    EXPECT_EQ(r["giris"].get<double>(), t.giris) << t.tur;
    EXPECT_EQ(r["cikis"].get<double>(), t.cikis) << t.tur;
    // For manual movements the price comes from the row's own fiyat and is not worked out from an
    // amount.
    EXPECT_EQ(r["birim_fiyat"], Json(2.5));
    EXPECT_EQ(r["belge_no"], "R1");
    EXPECT_TRUE(r["cari_id"].is_null());
  }
}

TEST_F(Gorunumler, TablodaOlmayanBelgeCiftiYalinTur) {
  // An unknown pair does not hide the document: it shows up under its bare tur, and its 10 goes to
  // neither side.
  belge("fatura", "baska", 10);
  EXPECT_EQ(satirlar_("SELECT islem, borc, alacak FROM v_cari_hareket").dump(),
            R"([{"islem":"fatura","borc":0,"alacak":0}])");
}

TEST_F(Gorunumler, BakiyeToplami) {
  // No lines are needed, since the balance rests on the amount payable: 118 owed less 100 received
  // leaves 18.
  belge("fatura", "satis", 118);
  finans("tahsilat", 100, {{"cari_id", 1}, {"hesap_tur", "kasa"}, {"hesap_id", 1}});
  EXPECT_EQ(tek(con, "SELECT ROUND(SUM(borc) - SUM(alacak), 2) FROM v_cari_hareket WHERE firma_id=1 AND cari_id=1"),
            Json(18.0));
}

TEST(Etiketler, TablolarVeAramalar) {
  ASSERT_EQ(BELGE_ETIKET.size(), 12u);
  ASSERT_EQ(FIN_ETIKET.size(), 10u);
  ASSERT_EQ(STOK_HAR_ETIKET.size(), 6u);
  EXPECT_EQ(belge_etiketi("irsaliye", "alis_iade"), "Alış İade İrsaliyesi");
  // This pair is not in the table, so the lookup returns the tur itself, just as the ELSE branch
  // of the SQL expressions does.
  EXPECT_EQ(belge_etiketi("siparis", "satis_iade"), "siparis");
  EXPECT_EQ(fin_etiketi("acilis"), "Açılış Bakiyesi");
  EXPECT_EQ(fin_etiketi("x"), "x");
  EXPECT_EQ(stokhar_etiketi("devir"), "Devir / Açılış");
  // The labels are written into SQL between single quotes, so an apostrophe in one of them would
  // end the literal early and break the views.
  for (const auto& b : BELGE_ETIKET) EXPECT_EQ(b.etiket.find('\''), std::string::npos);
}

TEST(Etiketler, CaseIfadeleri) {
  std::string f = _fin_case();
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". Only
  // the ends are compared, which leaves the middle labels to the tables.
  EXPECT_EQ(f.rfind("(CASE f.tur WHEN 'tahsilat' THEN 'Tahsilat' WHEN 'odeme' THEN 'Ödeme'", 0), 0u);
  EXPECT_TRUE(f.ends_with("WHEN 'cek_odeme' THEN 'Çek/Senet Ödemesi' ELSE f.tur END)")) << f;
  EXPECT_EQ(f.find('\n'), std::string::npos);
  // A document's label depends on two columns, which are joined into one key: 'fatura' and 'satis'
  // become 'fatura_satis'.
  EXPECT_EQ(_belge_case("x").rfind("(CASE x.tur||'_'||x.yon WHEN 'fatura_satis' THEN 'Satış Faturası' ", 0), 0u);
  EXPECT_EQ(_stokhar_case().rfind("(CASE h.tur WHEN 'giris' THEN 'Stok Girişi'", 0), 0u);
  std::string g = gorunumler();
  EXPECT_EQ(g.rfind("DROP VIEW IF EXISTS v_cari_hareket;\nCREATE VIEW v_cari_hareket AS", 0), 0u);
  size_t noktali = 0;
  for (char c : g) noktali += c == ';';
  // Three views with a DROP and a CREATE each make six statements. A semicolon inside a label
  // would upset this count as well.
  EXPECT_EQ(noktali, 6u);
}

}  // namespace
