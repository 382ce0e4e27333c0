// Card import and bulk price change, through the server.
#include <gtest/gtest.h>

#include "kart_yardim.h"
#include "storage/yardimci.h"

namespace {
// Wraps the rows in the body object the import route reads. Json::array is needed because a plain
// brace list of string and value pairs would turn into an object instead of a list.
Json satirlar_(Json::initializer_list_t s) { return Json{{"satirlar", Json::array(s)}}; }
}  // namespace

// Adds the two routes under test and a direct table read to the card fixture. An empty tok stands
// for the session in yon, so a test names a token only to act as somebody else, and no call
// through these helpers can send an empty token.
class AktarTest : public KartTest {
 protected:
  Cevap aktar(const std::string& tur, const Json& govde, const std::string& tok = "") {
    return s.post("/api/ice-aktar/" + tur, govde, tok.empty() ? yon.token : tok);
  }
  Cevap fiyat(const Json& govde, const std::string& tok = "") {
    return s.post("/api/toplu-fiyat", govde, tok.empty() ? yon.token : tok);
  }
  // Reads the stored row from the table itself, not through the server. The kind is joined into
  // the SQL because a table name cannot be bound, so pass fixed names only. The filter on fid
  // keeps an equal code of another company from matching.
  Json kod_ile(const std::string& tur, const std::string& kod) {
    return tek_satir("SELECT * FROM " + tur + " WHERE firma_id=? AND kod=?", Json::array({fid, kod}));
  }
};

TEST_F(AktarTest, SatirYokReddi) {
  // No key, an empty list, an object and a text all count as having no rows and get the same
  // answer.
  for (const Json& govde : {Json::object(), Json{{"satirlar", Json::array()}}, Json{{"satirlar", Json::object()}},
                            Json{{"satirlar", "abc"}}}) {
    Cevap c = aktar("cari", govde);
    EXPECT_EQ(c.durum, 400);
    EXPECT_EQ(c.json(), Json({{"hata", "Aktarılacak satır yok"}}));
  }
  // The row itself is well formed; the 404 comes from the kind, as tills cannot be imported.
  EXPECT_EQ(s.post("/api/ice-aktar/kasa", satirlar_({{{"ad", "K"}}}), yon.token).durum, 404);
}

TEST_F(AktarTest, YeniKartlarArdisikKodAlir) {
  // A code of blanks only counts as no code, so the second row takes the next number like its
  // neighbours.
  Cevap c = aktar("stok", satirlar_({{{"ad", "Çay"}}, {{"ad", "Şeker"}, {"kod", "   "}}, {{"ad", "Un"}}}));
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json({{"eklenen", 3}, {"guncellenen", 0}, {"hatalar", Json::array()}}));
  for (auto [ad, kod] : std::vector<std::pair<std::string, std::string>>{{"Çay", "S00001"}, {"Şeker", "S00002"}, {"Un", "S00003"}})
    EXPECT_EQ(kod_ile("stok", kod)["ad"], ad) << kod;
  // A code given in an earlier row counts for the codes made after it, also
  // with codes already stored.
  sql("INSERT INTO cari(firma_id, kod, unvan) VALUES(?, 'C00007', 'x')", Json::array({fid}));
  // The stored C00007 makes A C00008, and B's own C00050 makes C C00051. The lower-case c00900 is
  // kept as given but does not move the sequence, so E gets C00052 and not C00901.
  c = aktar("cari", satirlar_({{{"unvan", "A"}}, {{"unvan", "B"}, {"kod", "C00050"}}, {{"unvan", "C"}},
                               {{"unvan", "D"}, {"kod", "c00900"}}, {{"unvan", "E"}}}));
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json()["eklenen"], 5);
  for (auto [unvan, kod] : std::vector<std::pair<std::string, std::string>>{
           {"A", "C00008"}, {"B", "C00050"}, {"C", "C00051"}, {"D", "c00900"}, {"E", "C00052"}})
    EXPECT_EQ(kod_ile("cari", kod)["unvan"], unvan) << kod;
  // The card create sees the imported codes.
  EXPECT_EQ(ekle("cari", {{"unvan", "F"}}).json()["kod"], "C00053");
}

TEST_F(AktarTest, KoduOlanSatirKartiGunceller) {
  int64_t g = kart("grup", {{"tur", "stok"}, {"ad", "G"}});
  int64_t g2 = kart("grup", {{"tur", "stok"}, {"ad", "G2"}});
  int64_t id = kart("stok", {{"ad", "Çay"}, {"kod", "S1"}, {"raf", "A-1"}, {"satis_fiyat", 5}, {"grup_id", g}});
  // The code is trimmed before the card is looked up, and "7,5" is read with a decimal comma. The
  // group, the unknown member and the id are passed over without an error.
  Cevap c = aktar("stok", satirlar_({{{"kod", " S1 "}, {"ad", "Rize Çayı"}, {"satis_fiyat", "7,5"}, {"grup_id", g2},
                                      {"bilinmeyen", 1}, {"id", 99}}}));
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json({{"eklenen", 0}, {"guncellenen", 1}, {"hatalar", Json::array()}}));
  Json k = bir("stok", id).json();
  EXPECT_EQ(k["ad"], "Rize Çayı");
  EXPECT_EQ(k["satis_fiyat"], 7.5);
  EXPECT_EQ(k["raf"], "A-1");      // not carried: kept
  EXPECT_EQ(k["grup_id"], g);      // an import never moves a card between groups
  // A new card of an import gets no group either.
  aktar("stok", satirlar_({{{"ad", "Yeni"}, {"grup_id", g}}}));
  // The code is S00002 because the stored S1 counts as number 1 of the sequence.
  EXPECT_TRUE(kod_ile("stok", "S00002")["grup_id"].is_null());
  // An update without the required field is refused; the card unchanged.
  c = aktar("stok", satirlar_({{{"kod", "S1"}, {"raf", "B"}}}));
  // The first row is reported as row 2, so a row's number is its index plus 2.
  EXPECT_EQ(c.json(), Json({{"eklenen", 0}, {"guncellenen", 0}, {"hatalar", {"Satır 2: Ad alanı zorunludur"}}}));
  EXPECT_EQ(bir("stok", id).json()["raf"], "A-1");
}

TEST_F(AktarTest, HataliSatirlarNumarasiylaVeEnFazla50) {
  Json s_ = Json::array();
  // Three of every five rows lack the title: 60 faulty rows and 40 good ones, spread over the
  // whole list.
  for (int i = 0; i < 100; ++i)
    s_.push_back(i % 5 < 3 ? Json{{"tel", std::to_string(i)}} : Json{{"unvan", "Kart " + std::to_string(i)}});
  Cevap c = aktar("cari", {{"satirlar", s_}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json j = c.json();
  // All 40 good rows go in, also those after the row where the error list is full.
  EXPECT_EQ(j["eklenen"], 40);
  EXPECT_EQ(j["guncellenen"], 0);
  // 60 rows fail but only the first 50 messages are returned, so the size of this list is no count
  // of the failures.
  ASSERT_EQ(j["hatalar"].size(), 50u);
  EXPECT_EQ(j["hatalar"][0], "Satır 2: Ünvan alanı zorunludur");
  EXPECT_EQ(j["hatalar"][3], "Satır 7: Ünvan alanı zorunludur");
  // The 50th faulty row has index 81 (16 full rounds of five, then the second row of the next),
  // which is reported as 83.
  EXPECT_EQ(j["hatalar"][49], "Satır 83: Ünvan alanı zorunludur");
}

TEST_F(AktarTest, NesneOlmayanSatirYalnizcaKendiHatasi) {
  // The faulty rows stand between good ones, so the last row shows that the import goes on after
  // each kind of failure. Row 7 is a proper object that fails only on its discount.
  Cevap c = aktar("cari", satirlar_({{{"unvan", "A"}}, 5, "metin", nullptr, Json::array({1}),
                                     {{"unvan", "B"}, {"iskonto", "x"}}, {{"unvan", "C"}}}));
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json j = c.json();
  EXPECT_EQ(j["eklenen"], 2);
  EXPECT_EQ(j["hatalar"], Json({"Satır 3: Satır verisi geçersiz", "Satır 4: Satır verisi geçersiz",
                                "Satır 5: Satır verisi geçersiz", "Satır 6: Satır verisi geçersiz",
                                "Satır 7: Geçersiz sayı: x"}));
  // A refused row uses up no number: C gets C00002 although five rows failed before it.
  EXPECT_EQ(sutun(liste("cari").json(), "kod"), (std::vector<std::string>{"C00001", "C00002"}));
}

TEST_F(AktarTest, AyniYeniKodIkiSatirda) {
  // The second row must find the card the first one has just made, so it counts as an update and
  // not as a duplicate code.
  Cevap c = aktar("cari", satirlar_({{{"kod", "X1"}, {"unvan", "Birinci"}, {"tel", "1"}},
                                     {{"kod", "X1"}, {"unvan", "İkinci"}}}));
  EXPECT_EQ(c.json(), Json({{"eklenen", 1}, {"guncellenen", 1}, {"hatalar", Json::array()}}));
  Json k = kod_ile("cari", "X1");
  EXPECT_EQ(k["unvan"], "İkinci");
  // The second row carries no phone, so the first row's value stays.
  EXPECT_EQ(k["tel"], "1");
  EXPECT_EQ(k["tur"], "musteri");
}

TEST_F(AktarTest, TopluFiyatYuvarlama) {
  struct Durum {
    Json govde;
    double beklenen;
  };
  // The rate is a percentage and "hane" the number of decimals, 2 when missing or null. Below zero
  // it acts as 0 (99.99 becomes 110), 2.9 is cut to 2 and not rounded to 3, and 7 still keeps all
  // of 109.989. At -99.99 percent 0.009999 is left, which rounds up to 0.01.
  const std::vector<Durum> durumlar = {
      {{{"oran", 10}}, 109.99},              // 99.99 * 1.1 = 109.989
      {{{"oran", "-12,5"}}, 87.49},          // 87.49125
      {{{"oran", -99.99}}, 0.01},
      {{{"oran", 10}, {"hane", 7}}, 109.989},
      {{{"oran", 10}, {"hane", -3}}, 110.0},
      {{{"oran", 10}, {"hane", 2.9}}, 109.99},
      {{{"oran", 10}, {"hane", "0"}}, 110.0},
      {{{"oran", 10}, {"hane", nullptr}}, 109.99},
  };
  int64_t id = kart("stok", {{"ad", "Çay"}, {"satis_fiyat", 99.99}});
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde.dump());
    // Each call overwrites the price, so it is set back first; otherwise the rates would build on
    // each other.
    sql("UPDATE stok SET satis_fiyat=99.99 WHERE id=?", Json::array({id}));
    Json g = d.govde;
    g["alan"] = "satis_fiyat";
    Cevap c = fiyat(g);
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"guncellenen", 1}}));
    EXPECT_DOUBLE_EQ(bir("stok", id).json()["satis_fiyat"].get<double>(), d.beklenen);
  }
}

TEST_F(AktarTest, TopluFiyatKapsami) {
  int64_t g = kart("grup", {{"tur", "stok"}, {"ad", "G"}});
  int64_t bos_g = kart("grup", {{"tur", "stok"}, {"ad", "Boş"}});
  int64_t a = kart("stok", {{"ad", "A"}, {"alis_fiyat", 10}, {"grup_id", g}});
  int64_t b = kart("stok", {{"ad", "B"}, {"alis_fiyat", 10}});
  // Shares the group with A but is passive, so neither the calls for all groups nor the one for
  // this group may touch it.
  int64_t p = kart("stok", {{"ad", "P"}, {"alis_fiyat", 10}, {"grup_id", g}, {"aktif", 0}});
  TestOturum baska = s.oturum_olustur("yonetici");
  int64_t o = kart("stok", {{"ad", "O"}, {"alis_fiyat", 10}});
  // The card is created normally and then moved to the other company, so that only the company
  // filter keeps it out of the change.
  sql("UPDATE stok SET firma_id=? WHERE id=?", Json::array({*baska.firma_id, o}));

  // Each of these four values means all groups. Every round doubles A and B, taking them from 10
  // to 160.
  for (const Json& grup : {Json(0), Json("0"), Json(""), Json(nullptr)}) {
    Cevap c = fiyat({{"alan", "alis_fiyat"}, {"oran", 100}, {"grup_id", grup}});
    EXPECT_EQ(c.json(), Json({{"guncellenen", 2}})) << grup.dump();
  }
  EXPECT_EQ(fiyat({{"alan", "alis_fiyat"}, {"oran", 100}}).json(), Json({{"guncellenen", 2}}));
  // The call above made both prices 320; this one halves only A, hence 160 and 320 below.
  EXPECT_EQ(fiyat({{"alan", "alis_fiyat"}, {"oran", -50}, {"grup_id", g}}).json(), Json({{"guncellenen", 1}}));
  EXPECT_EQ(fiyat({{"alan", "alis_fiyat"}, {"oran", 5}, {"grup_id", bos_g}}).json(), Json({{"guncellenen", 0}}));
  EXPECT_EQ(fiyat({{"alan", "alis_fiyat"}, {"oran", 5}, {"grup_id", 987654}}).json(), Json({{"guncellenen", 0}}));
  EXPECT_DOUBLE_EQ(bir("stok", a).json()["alis_fiyat"].get<double>(), 160.0);
  EXPECT_DOUBLE_EQ(bir("stok", b).json()["alis_fiyat"].get<double>(), 320.0);
  EXPECT_DOUBLE_EQ(bir("stok", p).json()["alis_fiyat"].get<double>(), 10.0);
  // Read from the table, since the card no longer belongs to the company of the session.
  EXPECT_DOUBLE_EQ(tek_satir("SELECT alis_fiyat FROM stok WHERE id=?", Json::array({o}))["alis_fiyat"].get<double>(), 10.0);
}

TEST_F(AktarTest, TopluFiyatRetleri) {
  TestOturum kul = s.oturum_olustur("kullanici", true, fid);
  int64_t id = kart("stok", {{"ad", "Çay"}, {"satis_fiyat", 10}});
  // Already at the bound, so even a raise of 0.01 percent in the last case below goes past it.
  int64_t pahali = kart("stok", {{"ad", "Pahalı"}, {"satis_fiyat", PARA_SINIRI}});  // the largest price
  struct Durum {
    Json govde;
    int durum;
    std::string mesaj;
    // False sends the request as the ordinary user of the same company.
    bool yonetici = true;
  };
  // The field name must match exactly; a trailing blank is enough to refuse it. A rate that is
  // missing, empty or zero gets one message, and so does -100 or less, while -99.99 is accepted in
  // the rounding test.
  const std::vector<Durum> durumlar = {
      {{{"alan", "satis_fiyat"}, {"oran", 10}}, 403, "Bu işlem için yönetici yetkisi gerekir", false},
      {{{"alan", "kdv"}, {"oran", 10}}, 400, "Fiyat alanı geçersiz"},
      {{{"alan", "satis_fiyat "}, {"oran", 10}}, 400, "Fiyat alanı geçersiz"},
      {{{"oran", 10}}, 400, "Fiyat alanı geçersiz"},
      {{{"alan", "satis_fiyat"}}, 400, "Oran geçersiz"},
      {{{"alan", "satis_fiyat"}, {"oran", "0"}}, 400, "Oran geçersiz"},
      {{{"alan", "satis_fiyat"}, {"oran", ""}}, 400, "Oran geçersiz"},
      {{{"alan", "satis_fiyat"}, {"oran", -100}}, 400, "Oran geçersiz"},
      {{{"alan", "satis_fiyat"}, {"oran", -150}}, 400, "Oran geçersiz"},
      {{{"alan", "satis_fiyat"}, {"oran", "abc"}}, 400, "Geçersiz sayı: abc"},
      {{{"alan", "satis_fiyat"}, {"oran", 10}, {"hane", "x"}}, 400, "Geçersiz sayı: x"},
      {{{"alan", "satis_fiyat"}, {"oran", 10}, {"grup_id", "g1"}}, 400, "Geçersiz değer: g1"},
      // A rate past its bound, and a price that would pass the bound of a
      // price, never reach the cards.
      {{{"alan", "satis_fiyat"}, {"oran", 1e200}}, 400, "Oran çok büyük (en fazla 1.000.000)"},
      {{{"alan", "satis_fiyat"}, {"oran", 0.01}}, 400, "Yeni fiyat çok büyük (en fazla 1.000.000.000.000)"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde.dump());
    Cevap c = fiyat(d.govde, d.yonetici ? yon.token : kul.token);
    EXPECT_EQ(c.durum, d.durum);
    EXPECT_EQ(c.json(), Json({{"hata", d.mesaj}}));
  }
  // Checked once after all cases: a refused raise of 10 percent that was still written would leave
  // more than 10 here.
  EXPECT_DOUBLE_EQ(bir("stok", id).json()["satis_fiyat"].get<double>(), 10.0);
  EXPECT_DOUBLE_EQ(bir("stok", pahali).json()["satis_fiyat"].get<double>(), PARA_SINIRI);
}
