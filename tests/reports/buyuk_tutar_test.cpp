// Amounts at and past the bounds of the writers: every writer refuses a
// money value beyond PARA_SINIRI or a quantity beyond MIKTAR_SINIRI with a
// 400 that names the field and stores nothing; with the largest allowed
// amounts stored every report and list answers; and rows written around
// the program (a value near the largest double, by SQL) make no report or
// list answer 500.
#include <gtest/gtest.h>

#include "rapor_ortak.h"

namespace {

// Gives each test one account, one stock item, one cash box and one bank account, plus two probes:
// hepsi() reads back through the API after rows are stored, and sayilar() shows whether a refused
// request left a trace.
class BuyukTutar : public RaporTest {
 protected:
  void SetUp() override {
    // The base setup has to run first, as the rows below are created on top of what it prepares.
    RaporTest::SetUp();
    c = cari("Büyük Müşteri");
    st = stok("Büyük Mal");
    k = hesap("kasa", "Merkez Kasa");
    b = hesap("banka", "Ana Banka");
  }

  // Every report and list, each of which must not fail: its status and body.
  std::vector<std::pair<std::string, Cevap>> hepsi() {
    const std::string C = std::to_string(c), S = std::to_string(st), K = std::to_string(k);
    // Wide enough to take in rows dated today, so no stored amount escapes a report because of its
    // date.
    const std::string bas = "bas=2000-01-01&bit=2099-12-31";
    // A fixed list: a new report or list endpoint is exercised only once its path is added here.
    const std::vector<std::string> yollar = {
        "/api/rapor/ozet",
        "/api/rapor/cari_ekstre?cari_id=" + C + "&" + bas,
        "/api/rapor/hesap_ekstre?hesap_tur=kasa&hesap_id=" + K + "&" + bas,
        "/api/rapor/stok_ekstre?stok_id=" + S + "&" + bas,
        "/api/rapor/kdv?" + bas,
        "/api/rapor/karzarar?" + bas,
        "/api/rapor/cari_bakiye",
        "/api/rapor/stok_durum",
        "/api/rapor/satis_analiz?" + bas,
        "/api/rapor/kasiyer?" + bas,
        "/api/k/cari",
        "/api/k/cari/" + C,
        "/api/k/stok",
        "/api/k/stok/" + S,
        "/api/k/kasa",
        "/api/k/banka",
        "/api/belge",
        "/api/finans",
        "/api/cek",
        "/api/stokhareket",
        "/api/hatirlatmalar",
        "/api/hatirlatma-liste",
    };
    std::vector<std::pair<std::string, Cevap>> v;
    for (const auto& y : yollar) v.emplace_back(y, s.get(y, o.token));
    // Document ids are read at call time, so call this after the writes; documents stored later
    // are not visited. Nothing is asserted here, because the callers accept different statuses.
    for (const Json& r : s.satir_listesi("SELECT id FROM belge")) {
      const std::string y = "/api/belge/" + std::to_string(r["id"].get<int64_t>());
      v.emplace_back(y, s.get(y, o.token));
    }
    return v;
  }

  // Row counts of every table a writer fills.
  std::string sayilar() {
    // Counts alone would miss a refused update, so sale prices and risk limits are joined into the
    // text as well. The coalesce calls matter: each UNION row has one NULL column, NULL || text is
    // NULL, and group_concat skips NULLs, so without them every price and limit would vanish. The
    // dump lets two states be compared as plain strings.
    return s.satir_listesi("SELECT (SELECT count(*) FROM cari) c, (SELECT count(*) FROM stok) s, "
                           "(SELECT count(*) FROM belge) b, (SELECT count(*) FROM belge_satir) bs, "
                           "(SELECT count(*) FROM finans) f, (SELECT count(*) FROM cek) ck, "
                           "(SELECT count(*) FROM stok_hareket) sh, (SELECT count(*) FROM hatirlatma) h, "
                           "(SELECT group_concat(coalesce(satis_fiyat,'') || '/' || coalesce(risk_limit,''), ',') "
                           "FROM (SELECT satis_fiyat, NULL AS risk_limit FROM stok UNION ALL "
                           "SELECT NULL, risk_limit FROM cari)) fiyatlar")
        .dump();
  }

  // Filled by SetUp; googletest builds a new fixture object for each test, so ids never carry
  // over.
  int64_t c = 0, st = 0, k = 0, b = 0;
};

// A free-text line without a stock item. With kdv_oran 0 the line total is exactly miktar × fiyat,
// which keeps the bound arithmetic in the tests simple.
Json satir_(const Json& miktar, const Json& fiyat) {
  return {{"aciklama", "Satır"}, {"miktar", miktar}, {"fiyat", fiyat}, {"kdv_oran", 0}};
}

}  // namespace

TEST_F(BuyukTutar, SiniriAsanDegerReddedilirHicbirSeyYazilmaz) {
  const double P = PARA_SINIRI, M = MIKTAR_SINIRI;
  const std::string C = std::to_string(c), S = std::to_string(st);
  // One refused request: ne labels the failure trace, metod, yol and govde form the call, and
  // mesaj is the expected start of the error text.
  struct D {
    const char* ne;
    const char* metod;
    std::string yol;
    Json govde;
    std::string mesaj;  // the message begins so
  };
  // Joined to the field's name to form the message. The dots are Turkish thousands separators, so
  // the bounds read 1e12 for money and 1e9 for quantity.
  const std::string PARA = " çok büyük (en fazla 1.000.000.000.000)";
  const std::string MIKTAR = " çok büyük (en fazla 1.000.000.000)";
  // Besides single fields far past the bound, the table covers text with a decimal comma one cent
  // over (1000000000000,01), a negative price judged by its size (-1e13), and values that pass
  // alone but fail together: M × P is 1e21, and two lines of P make 2e12. Row numbers in messages
  // count from 1. The VAT rate and bulk rate have their own limits and wording.
  const D durumlar[] = {
      {"tahsilat 1.7e308", "POST", "/api/finans",
       {{"tur", "tahsilat"}, {"cari_id", c}, {"tutar", 1.7e308}, {"hesap_tur", "kasa"}, {"hesap_id", k}}, "Tutar" + PARA},
      {"tahsilat metin", "POST", "/api/finans",
       {{"tur", "tahsilat"}, {"cari_id", c}, {"tutar", "1000000000000,01"}, {"hesap_tur", "kasa"}, {"hesap_id", k}},
       "Tutar" + PARA},
      {"çekle tahsilat", "POST", "/api/finans",
       {{"tur", "tahsilat"}, {"cari_id", c}, {"tutar", P * 2}, {"hesap_tur", "cek"}, {"cek", {{"vade", "2030-01-01"}}}},
       "Tutar" + PARA},
      {"virman", "POST", "/api/finans",
       {{"tur", "virman"}, {"tutar", 1e300}, {"hesap_tur", "kasa"}, {"hesap_id", k}, {"hedef_tur", "banka"},
        {"hedef_id", b}},
       "Tutar" + PARA},
      {"stok kartı satış fiyatı", "POST", "/api/k/stok", {{"ad", "X"}, {"satis_fiyat", 1e13}}, "Satış fiyatı" + PARA},
      {"stok kartı alış fiyatı", "PUT", "/api/k/stok/" + S, {{"alis_fiyat", -1e13}}, "Alış fiyatı" + PARA},
      {"stok kartı 2. fiyat", "PUT", "/api/k/stok/" + S, {{"satis_fiyat2", 1e200}}, "Satış fiyatı 2" + PARA},
      {"stok kartı asgari stok", "PUT", "/api/k/stok/" + S, {{"min_stok", M * 10}}, "Asgari stok" + MIKTAR},
      {"cari risk limiti", "PUT", "/api/k/cari/" + C, {{"risk_limit", 1e15}}, "Risk limiti" + PARA},
      {"belge fiyatı", "POST", "/api/belge",
       {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", c}, {"satirlar", {satir_(1, 1.7e308)}}},
       "1. satırda fiyat" + PARA},
      {"belge miktarı", "POST", "/api/belge",
       {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", c}, {"satirlar", {satir_(1, 5), satir_(M + 1, 1)}}},
       "2. satırda miktar" + MIKTAR},
      {"belge toplamı", "POST", "/api/belge",
       {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", c}, {"satirlar", {satir_(M, P)}}}, "Belge tutarı" + PARA},
      {"belge toplamı satırlardan", "POST", "/api/belge",
       {{"tur", "fatura"}, {"yon", "alis"}, {"cari_id", c}, {"satirlar", {satir_(1, P), satir_(1, P)}}},
       "Belge tutarı" + PARA},
      {"hızlı satış", "POST", "/api/pos",
       {{"odeme", "nakit"}, {"kasa_id", k}, {"satirlar", {satir_(2, 1e12)}}}, "Belge tutarı" + PARA},
      {"stok hareketi miktarı", "POST", "/api/stokhareket",
       {{"stok_id", st}, {"tur", "giris"}, {"miktar", 1e10}}, "Miktar" + MIKTAR},
      {"stok hareketi fiyatı", "POST", "/api/stokhareket",
       {{"stok_id", st}, {"tur", "giris"}, {"miktar", 1}, {"fiyat", 1e13}}, "Fiyat" + PARA},
      {"sayım", "POST", "/api/stokhareket", {{"stok_id", st}, {"tur", "sayim"}, {"miktar", 1e300}}, "Miktar" + MIKTAR},
      {"hatırlatma", "POST", "/api/hatirlatma", {{"baslik", "Ödeme"}, {"tarih", "2030-01-01"}, {"tutar", 1e13}},
       "Tutar" + PARA},
      {"firma KDV", "PUT", "/api/firmalar/" + std::to_string(fid), {{"unvan", "F"}, {"varsayilan_kdv", 1e13}},
       "Varsayılan KDV oranı 0 ile 100 arasında olmalı"},
      {"toplu fiyat oranı", "POST", "/api/toplu-fiyat", {{"alan", "satis_fiyat"}, {"oran", 1e9}},
       "Oran çok büyük (en fazla 1.000.000)"},
  };
  // One baseline serves the whole loop, since no case may change it. If a case does store
  // something, the later ones fail as well, so the first trace names the culprit.
  const std::string once = sayilar();
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ne);
    Cevap r = s.istek(d.metod, d.yol, d.govde.dump(),
                      {{"X-PV-Istek", "1"}, {"Cookie", "hv_oturum=" + o.token}, {"Content-Type", "application/json"}});
    EXPECT_EQ(r.durum, 400) << r.govde;
    // rfind with position 0 can match only at the start, so this is a prefix test; a result of 0
    // means the message begins with d.mesaj.
    EXPECT_EQ(hata_metni(r).rfind(d.mesaj, 0), 0u) << hata_metni(r);
    EXPECT_EQ(sayilar(), once);
  }
  // A bulk change that would carry a stored price past the bound.
  s.yaz("UPDATE stok SET satis_fiyat=? WHERE id=?", Json::array({P / 2, st}));
  // A fresh snapshot is needed because the direct UPDATE has just changed a price that sayilar()
  // includes.
  const std::string fiyatli = sayilar();
  Cevap r = s.post("/api/toplu-fiyat", {{"alan", "satis_fiyat"}, {"oran", 150}}, o.token);
  EXPECT_EQ(r.durum, 400);
  EXPECT_EQ(hata_metni(r), "Yeni fiyat" + PARA);
  EXPECT_EQ(sayilar(), fiyatli);
  // An import row past the bound is that row's error; the others go in.
  r = s.post("/api/ice-aktar/stok",
             {{"satirlar", {{{"ad", "Sınırda"}, {"satis_fiyat", P}}, {{"ad", "Aşan"}, {"satis_fiyat", P * 10}}}}},
             o.token);
  ASSERT_EQ(r.durum, 200) << r.govde;
  EXPECT_EQ(r.json()["eklenen"], 1);
  EXPECT_NE(r.json()["hatalar"].dump().find("Satış fiyatı" + PARA), std::string::npos) << r.govde;
  // The snapshot cannot serve here, as one row was rightly added; the refused row is looked up by
  // name instead.
  EXPECT_EQ(tek_deger("SELECT count(*) FROM stok WHERE ad='Aşan'"), 0);
  // A number that JSON allows but no double holds is past every bound
  // too: refused by its field's name, as above.
  const std::string sonra = sayilar();
  // These bodies are written as text because a Json number cannot carry them: 1e309 would become
  // infinity, which dumps as null. The second adds a negative sign and the 1E+400 notation.
  const std::pair<std::string, std::string> tasanlar[] = {
      {"{\"tur\":\"tahsilat\",\"cari_id\":" + std::to_string(c) + ",\"tutar\":1e309,\"hesap_tur\":\"kasa\",\"hesap_id\":" +
           std::to_string(k) + "}",
       "Tutar" + PARA},
      {"{\"tur\":\"gider\",\"tutar\":-1E+400,\"hesap_tur\":\"kasa\",\"hesap_id\":" + std::to_string(k) + "}",
       "Tutar" + PARA},
  };
  for (const auto& [govde, mesaj] : tasanlar) {
    SCOPED_TRACE(govde);
    Cevap t = s.istek("POST", "/api/finans", govde,
                      {{"X-PV-Istek", "1"}, {"Cookie", "hv_oturum=" + o.token}, {"Content-Type", "application/json"}});
    EXPECT_EQ(t.durum, 400) << t.govde;
    EXPECT_EQ(hata_metni(t), mesaj);
  }
  Cevap t = s.istek("POST", "/api/stokhareket",
                    "{\"stok_id\":" + S + ",\"tur\":\"giris\",\"miktar\":1e309}",
                    {{"X-PV-Istek", "1"}, {"Cookie", "hv_oturum=" + o.token}, {"Content-Type", "application/json"}});
  EXPECT_EQ(hata_metni(t), "Miktar" + MIKTAR);
  // Covers all three overflowing requests at once, the two to finans and the stock movement.
  EXPECT_EQ(sayilar(), sonra);
}

TEST_F(BuyukTutar, SinirdakiTutarlarlaRaporlarCevaplar) {
  const double P = PARA_SINIRI, M = MIKTAR_SINIRI;
  // Posts and expects 200, then hands back the answer so that a new id can be read from it.
  const auto yaz = [&](const std::string& yol, const Json& g) {
    Cevap r = s.post(yol, g, o.token);
    EXPECT_EQ(r.durum, 200) << yol << " " << g.dump() << " " << r.govde;
    return r;
  };
  // Twice, so that sums pass the bound for a single amount: the cash box alone takes in 2e12, and
  // reports must still answer.
  for (int i = 0; i < 2; ++i) {
    yaz("/api/finans", {{"tur", "tahsilat"}, {"cari_id", c}, {"tutar", P}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
    yaz("/api/finans", {{"tur", "odeme"}, {"cari_id", c}, {"tutar", -P * -1}, {"hesap_tur", "banka"}, {"hesap_id", b}});
    yaz("/api/finans", {{"tur", "tahsilat"}, {"cari_id", c}, {"tutar", P}, {"hesap_tur", "cek"},
                        {"cek", {{"vade", "2030-01-01"}}}});
  }
  yaz("/api/k/stok", {{"ad", "Pahalı"}, {"satis_fiyat", P}, {"alis_fiyat", P}, {"min_stok", M}});
  s.put("/api/k/cari/" + std::to_string(c), {{"unvan", "Büyük Müşteri"}, {"risk_limit", P}}, o.token);
  // Quantity and price each sit at their bound and the movement is accepted, although their
  // product is 1e21; a document with the same line is refused for its total.
  yaz("/api/stokhareket", {{"stok_id", st}, {"tur", "giris"}, {"miktar", M}, {"fiyat", P}});
  // Totals exact to the cent at the bound: 999,999,999,999.99 in one line.
  Cevap f = yaz("/api/belge", {{"tur", "fatura"}, {"yon", "satis"}, {"cari_id", c},
                               {"satirlar", {{{"stok_id", st}, {"aciklama", "Mal"}, {"miktar", 1},
                                              {"fiyat", 833333333333.33}, {"kdv_oran", 20}}}}});
  const int64_t fatura = f.json()["id"].get<int64_t>();
  const Json bt = s.get("/api/belge/" + std::to_string(fatura), o.token).json();
  // Tax is 833333333333.33 × 0.20 = 166666666666.666, rounded to .67, and the sum is exactly
  // 1,000,000,000,000.00, a total equal to the bound that is still accepted.
  EXPECT_EQ(bt["ara_toplam"], 833333333333.33);
  EXPECT_EQ(bt["kdv_toplam"], 166666666666.67);
  EXPECT_EQ(bt["genel_toplam"], 1000000000000.0);
  // 1e9 pieces at 1000 make 1e12, so quantity and document total reach their bounds together.
  yaz("/api/belge", {{"tur", "fatura"}, {"yon", "alis"}, {"cari_id", c}, {"satirlar", {satir_(M, 1000)}}});
  yaz("/api/pos", {{"odeme", "nakit"}, {"kasa_id", k}, {"satirlar", {satir_(1, P)}}});
  yaz("/api/hatirlatma", {{"baslik", "Ödeme"}, {"tarih", bugun()}, {"tutar", P}, {"cari_id", c}});
  // Here only 200 will do, because every stored amount came in through a writer and is within
  // bounds.
  for (const auto& [yol, r] : hepsi()) EXPECT_EQ(r.durum, 200) << yol << " " << r.govde;
  // The statement sums to the cent.
  const Json e = rapor_al("cari_ekstre", "cari_id=" + std::to_string(c) + "&bas=2000-01-01&bit=2099-12-31");
  // Credit comes from two cash and two cheque collections of P, plus the purchase invoice of 1000
  // × M: 4e12 + 1e12 = 5e12. Payments and the sales invoice belong to the debit side, and the
  // quick sale names no account.
  EXPECT_EQ(e["toplam_alacak"], 4 * P + 1000.0 * M);
}

// Rows that no writer of this program takes, put in by SQL: every report
// and list answers, at worst with a handled error, never 500.
TEST_F(BuyukTutar, KayitliAsiriTutarlarBeklenmeyenHataVermez) {
  const std::string bugun_ = bugun();
  // A double ends near 1.8e308, so one such row is still finite while two add up to 3.4e308 and
  // overflow. The stock movement overflows by itself once quantity is multiplied by price.
  for (int i = 0; i < 2; ++i) {
    finans(bugun_, "tahsilat", c, "kasa", k, 1.7e308);
    finans(bugun_, "odeme", c, "banka", b, 1.7e308);
    cek_al(c, bugun_, 1.7e308, "2030-01-01");
    stok_hareket(st, bugun_, "giris", 1.7e308, 1.7e308);
  }
  // Created as an ordinary document and then inflated, so both its header totals and its lines
  // hold huge values.
  const int64_t bel = belge("fatura", "satis", bugun_, c, {satir(st, 1, 10)});
  s.yaz("UPDATE belge SET ara_toplam=1.7e308, genel_toplam=1.7e308, odenecek=1.7e308, kdv_toplam=1.7e308 "
        "WHERE id=?", Json::array({bel}));
  s.yaz("UPDATE belge_satir SET miktar=1.7e308, tutar=1.7e308, kdv_tutar=1.7e308 WHERE belge_id=?",
        Json::array({bel}));
  belge("fatura", "satis", bugun_, c, {satir(st, 1, 10)});
  // Here only the header is inflated and the lines stay ordinary. max(id) means the document just
  // created, so this must directly follow that call.
  s.yaz("UPDATE belge SET genel_toplam=1.7e308, odenecek=1.7e308 WHERE id=(SELECT max(id) FROM belge)");
  s.yaz("UPDATE stok SET satis_fiyat=1.7e308, alis_fiyat=1.7e308 WHERE id=?", Json::array({st}));
  s.yaz("INSERT INTO hatirlatma(firma_id, baslik, tarih, tutar, cari_id) VALUES(?, 'H', ?, 1.7e308, ?)",
        Json::array({fid, bugun_, c}));
  // A second reminder, so that any sum over reminders overflows too.
  s.yaz("INSERT INTO hatirlatma(firma_id, baslik, tarih, tutar, cari_id) VALUES(?, 'H2', ?, 1.7e308, ?)",
        Json::array({fid, bugun_, c}));
  for (const auto& [yol, r] : hepsi()) {
    SCOPED_TRACE(yol);
    EXPECT_NE(r.durum, 500) << r.govde;
    // Also catches the generic failure text if it arrives under a status other than 500.
    EXPECT_EQ(r.govde.find("Beklenmeyen hata"), std::string::npos) << r.govde;
    // An endpoint may still answer 200; the one refusal accepted is 422 with the message that asks
    // the user to correct the stored record.
    if (r.durum != 200) {
      EXPECT_EQ(r.durum, 422);
      EXPECT_EQ(hata_metni(r), "Kayıtlı tutarlar gösterilemeyecek kadar büyük; lütfen hatalı kaydı düzeltin");
    }
  }
}
