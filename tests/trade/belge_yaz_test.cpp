// Saving documents: every refusal in its order, cleaning and defaults,
// update rules and the duplicate-number rule.
#include <gtest/gtest.h>

#include "trade/belge_ortak.h"

namespace {

// Drives the save, update and convert routes and reads documents back to see what was stored.
// SetUp gives each test a current account and a stock item of its own company, plus one of each in
// a second company, so a body can point at rows that exist but are out of reach. Bodies mostly
// start as a valid document from govde, which a test then spoils or changes in a few fields;
// kaydet and belge make the round trip through the server. Tests made only of refused saves also
// count the table afterwards, since a refusal must store nothing.
class BelgeYaz : public BelgeTest {
 protected:
  int64_t c1 = 0, st = 0, diger_cari = 0, diger_stok = 0;
  void SetUp() override {
    // cari() and stok() use the server and company id held by the base classes, so the base set-up
    // has to run before them.
    BelgeTest::SetUp();
    c1 = cari();
    st = stok();
    const TestOturum d = s.oturum_olustur("yonetici");
    diger_cari = cari("Başka", *d.firma_id);
    diger_stok = stok("Başka", *d.firma_id);
  }
  // Counts documents of all companies, so a row stored under the wrong one would show as well.
  int64_t belge_sayisi() { return tek_deger("SELECT count(*) FROM belge").get<int64_t>(); }
};

// Each body breaks one rule, and often a later one too: the answer must be
// the first rule's message.
TEST_F(BelgeYaz, RetlerSirasiyla) {
  auto g = [&] { return govde("fatura", "satis", c1, st); };
  struct Durum {
    const char* ad;
    Json govde;
    std::string hata;
  };
  std::vector<Durum> durumlar;
  // The body is taken by value, so b can be overwritten for the next case while the table keeps
  // its own copy.
  auto ekle = [&](const char* ad, Json b, std::string h) { durumlar.push_back({ad, std::move(b), std::move(h)}); };

  // The unreadable date is a second fault that must stay unreported: the kind is checked before
  // it.
  Json b = g(); b.erase("tur"); b["tarih"] = "xx";
  ekle("tur yok", b, "Geçersiz belge türü");
  b = g(); b["tur"] = "Fatura";
  ekle("tur buyuk harf", b, "Geçersiz belge türü");
  // satis_iade is a valid direction for a fatura, so it is the pairing with siparis that is
  // refused here.
  b = g(); b["yon"] = "satis_iade"; b["tur"] = "siparis"; b["tarih"] = "xx";
  ekle("siparis iade", b, "Geçersiz belge yönü");
  b = g(); b.erase("yon");
  ekle("yon yok", b, "Geçersiz belge yönü");
  // Three faults at once fix the order: tarih first, then vade, then the account.
  b = g(); b["tarih"] = "31.02.2025"; b["vade"] = "yy"; b["cari_id"] = 0;
  ekle("tarih", b, "Geçersiz tarih: 31.02.2025");
  b = g(); b["vade"] = "2025-13-01"; b["cari_id"] = 0;
  ekle("vade", b, "Geçersiz tarih: 2025-13-01");
  b = g(); b["cari_id"] = "abc"; b["tevkifat_payda"] = 11;
  ekle("cari metin", b, "Geçersiz değer: abc");
  // The text "0" is read as a number and means that no account was chosen, the same as a missing
  // key. "abc" in the case before fails earlier, while it is being read.
  b = g(); b["cari_id"] = "0"; b["tevkifat_payda"] = 11;
  ekle("cari sifir", b, "Lütfen bir cari seçin");
  b = g(); b.erase("cari_id");
  ekle("cari yok", b, "Lütfen bir cari seçin");
  // The account exists, but in the other company, and is answered as not found. The bad
  // denominator shows that this lookup comes before the tevkifat check.
  b = g(); b["cari_id"] = diger_cari; b["tevkifat_payda"] = 11;
  ekle("baska firmanin carisi", b, "Cari bulunamadı");
  b = g(); b["tevkifat_pay"] = "x";
  ekle("pay okunmaz", b, "Geçersiz sayı: x");
  b = g(); b["tevkifat_payda"] = "y"; b["satirlar"] = Json::array();
  ekle("payda okunmaz", b, "Geçersiz sayı: y");
  // The share may not exceed its denominator. The empty line list would be refused too, but only
  // after this.
  b = g(); b["tevkifat_pay"] = 6; b["tevkifat_payda"] = 5; b["satirlar"] = Json::array();
  ekle("pay paydadan buyuk", b, "Tevkifat oranı geçersiz (örnek: 5/10)");
  b = g(); b["tevkifat_payda"] = 11;
  ekle("payda 11", b, "Tevkifat oranı geçersiz (örnek: 5/10)");
  b = g(); b["tevkifat_pay"] = -1;
  ekle("pay eksi", b, "Tevkifat oranı geçersiz (örnek: 5/10)");
  // A teklif is stored with a share of 0, yet its denominator still has to be in range.
  b = govde("teklif", "satis", c1, st); b["tevkifat_payda"] = 12;
  ekle("teklifte payda 12", b, "Tevkifat oranı geçersiz (örnek: 5/10)");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", " "}}, {{"stok_id", "x1"}}});
  ekle("stok_id okunmaz", b, "Geçersiz değer: x1");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", ""}, {"miktar", "??"}}, {{"stok_id", diger_stok}, {"miktar", "??"}}});
  ekle("bos satir atlanir, ikinci satir baska firmanin stogu", b, "2. satırdaki stok bulunamadı");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}}, {{"aciklama", "b"}, {"miktar", "k"}}});
  ekle("miktar okunmaz", b, "Geçersiz sayı: k");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}, {"miktar", 0}, {"fiyat", -1}}});
  ekle("miktar sifir", b, "1. satırda miktar sıfırdan büyük olmalı");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}}, {{"aciklama", "b"}}, {{"aciklama", "c"}, {"miktar", -2}}});
  ekle("miktar eksi", b, "3. satırda miktar sıfırdan büyük olmalı");
  // "-0,01" is read with a decimal comma as -0.01, and the price is checked before the rates, so
  // 101 goes unreported.
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}, {"fiyat", "-0,01"}, {"kdv_oran", 101}}});
  ekle("fiyat eksi", b, "1. satırda fiyat negatif olamaz");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}, {"iskonto_oran", 100.5}}});
  ekle("iskonto 100 ustu", b, "1. satırda iskonto/KDV oranı 0-100 arasında olmalı");
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "a"}}, {{"aciklama", "a"}, {"kdv_oran", -1}}});
  ekle("kdv eksi", b, "2. satırda iskonto/KDV oranı 0-100 arasında olmalı");
  // A stok_id of 0 counts as no stock item, so a line with blank text beside it is blank too, and
  // nothing is left to save.
  b = g(); b["satirlar"] = Json::array({{{"aciklama", "  "}}, {{"stok_id", 0}, {"aciklama", ""}}});
  ekle("hepsi bos", b, "Belgeye en az bir satır ekleyin");
  b = g(); b.erase("satirlar");
  ekle("satir yok", b, "Belgeye en az bir satır ekleyin");

  for (const auto& d : durumlar) {
    Cevap c = post("/api/belge", d.govde);
    EXPECT_EQ(c.durum, 400) << d.ad;
    EXPECT_EQ(hata_metni(c), d.hata) << d.ad;
  }
  EXPECT_EQ(belge_sayisi(), 0);
}

TEST_F(BelgeYaz, NanMiktarVeFiyatReddedilir) {
  for (const char* alan : {"miktar", "fiyat"}) {
    Json b = govde("fatura", "satis", c1);
    // NaN is false in every ordered comparison, so a check such as "not above zero" written as
    // miktar <= 0 would let it pass. It is sent as text because JSON has no number for it.
    b["satirlar"][0][alan] = "nan";
    Cevap c = post("/api/belge", b);
    EXPECT_EQ(c.durum, 400) << alan << " " << c.govde;
  }
  EXPECT_EQ(belge_sayisi(), 0);
}

TEST_F(BelgeYaz, TemizlikVeVarsayilanlar) {
  // No date, time or number is sent, and the first line is blank, so its unreadable quantity must
  // not matter. Three of the four lines are stored.
  Json b = {{"tur", "fatura"},
            {"yon", "satis"},
            {"cari_id", std::to_string(c1)},
            {"kdv_dahil", "0"},
            {"proforma", true},
            {"tevkifat_pay", 2.9},
            {"tevkifat_payda", 0},
            {"aciklama", "  not  "},
            {"teslim_adresi", " adres "},
            {"durum", "bilinmez"},
            {"satirlar",
             {{{"aciklama", "  "}, {"miktar", "??"}},
              {{"stok_id", st}, {"fiyat", "1.234,50"}},
              {{"aciklama", " serbest "}, {"birim", "   "}, {"kdv_oran", 0}, {"iskonto_oran", 100}},
              {{"aciklama", "uç"}, {"birim", " Kg "}, {"kdv_oran", 100}, {"fiyat", 0}}}}};
  const int64_t id = kaydet(b);
  Json d = belge(id);
  EXPECT_EQ(d["tarih"], bugun());
  EXPECT_EQ(d["vade"], nullptr);
  EXPECT_EQ(d["kdv_dahil"], 1);  // the text "0" is a set flag
  EXPECT_EQ(d["proforma"], 1);
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(d["tevkifat_pay"], 2);
  // A denominator of 0 is replaced by 10 instead of being refused as out of range.
  EXPECT_EQ(d["tevkifat_payda"], 10);
  EXPECT_EQ(d["aciklama"], "not");
  EXPECT_EQ(d["teslim_adresi"], "adres");
  EXPECT_EQ(d["durum"], "acik");
  EXPECT_EQ(d["irsaliyeli"], 0);
  EXPECT_EQ(d["kaynak_id"], nullptr);
  EXPECT_EQ(d["olusturan"], o.ad);
  EXPECT_EQ(d["guncelleme"], nullptr);
  // The clock time cannot be known beforehand, so only its HH:MM shape is checked. The ASSERT
  // keeps the string reads below from throwing on another type.
  ASSERT_TRUE(d["saat"].is_string());
  EXPECT_EQ(d["saat"].get<std::string>().size(), 5u);
  EXPECT_EQ(d["saat"].get<std::string>()[2], ':');
  ASSERT_EQ(d["satirlar"].size(), 3u);
  const Json& s1 = d["satirlar"][0];
  // Order numbers are given after blank lines are dropped, so the second line sent becomes 1.
  EXPECT_EQ(s1["sira"], 1);
  EXPECT_EQ(s1["stok_id"], st);
  EXPECT_EQ(s1["aciklama"], "");
  EXPECT_DOUBLE_EQ(s1["miktar"].get<double>(), 1.0);
  // The comparison above would accept an integer 1 as well, so the type is checked separately.
  EXPECT_TRUE(s1["miktar"].is_number_float());
  EXPECT_EQ(s1["birim"], "Adet");
  EXPECT_DOUBLE_EQ(s1["fiyat"].get<double>(), 1234.5);
  EXPECT_DOUBLE_EQ(s1["kdv_oran"].get<double>(), 20.0);
  const Json& s2 = d["satirlar"][1];
  EXPECT_EQ(s2["sira"], 2);
  EXPECT_EQ(s2["stok_id"], nullptr);
  EXPECT_EQ(s2["aciklama"], "serbest");
  // A missing unit becomes Adet, but one made of spaces is trimmed and stays empty.
  EXPECT_EQ(s2["birim"], "");
  EXPECT_EQ(d["satirlar"][2]["birim"], "Kg");
  // totals are stored: VAT-inclusive 1234.50 at 20 %
  EXPECT_DOUBLE_EQ(s1["tutar"].get<double>(), 1028.75);
  // 1234.50 / 1.20 = 1028.75 net, which leaves 205.75 of VAT. The other lines add nothing: one has
  // a full discount, the other a price of 0.
  EXPECT_DOUBLE_EQ(s1["kdv_tutar"].get<double>(), 205.75);
  EXPECT_DOUBLE_EQ(d["kdv_toplam"].get<double>(), 205.75);
  EXPECT_DOUBLE_EQ(d["genel_toplam"].get<double>(), 1234.5);
  EXPECT_DOUBLE_EQ(d["tevkifat_tutar"].get<double>(), 41.15);  // 205.75 * 2 / 10
  // The withheld VAT lowers the amount due but not the grand total: 1234.50 - 41.15 = 1193.35.
  EXPECT_DOUBLE_EQ(d["odenecek"].get<double>(), 1193.35);
}

TEST_F(BelgeYaz, FaturaDisindaProformaVeTevkifatSifir) {
  Json b = govde("teklif", "satis", c1, st);
  b["proforma"] = 1;
  b["tevkifat_pay"] = 5;
  b["tevkifat_payda"] = 7;
  b["durum"] = "kapali";
  b["saat"] = " 9:5 x";
  b["no"] = "  ELLE-1  ";
  Json d = belge(kaydet(b));
  EXPECT_EQ(d["proforma"], 0);
  EXPECT_EQ(d["tevkifat_pay"], 0);
  // Only the share is reset for a teklif; the denominator stays as sent, and 0 over 7 withholds
  // nothing.
  EXPECT_EQ(d["tevkifat_payda"], 7);
  EXPECT_EQ(d["durum"], "kapali");
  EXPECT_EQ(d["saat"], " 9:5 x");  // stored as sent
  EXPECT_EQ(d["no"], "ELLE-1");
  EXPECT_DOUBLE_EQ(d["tevkifat_tutar"].get<double>(), 0.0);
}

TEST_F(BelgeYaz, AyniNumaraKurali) {
  // red tells whether a second save under the same number is refused. Repeats are allowed for
  // fatura and irsaliye on the purchase side, returns included, and refused for the other pairs.
  struct {
    const char* tur;
    const char* yon;
    bool red;
  } durumlar[] = {
      {"fatura", "satis", true},    {"fatura", "satis_iade", true}, {"irsaliye", "satis", true},
      {"irsaliye", "satis_iade", true}, {"teklif", "satis", true},   {"teklif", "alis", true},
      {"siparis", "satis", true},   {"siparis", "alis", true},      {"fatura", "alis", false},
      {"fatura", "alis_iade", false}, {"irsaliye", "alis", false},  {"irsaliye", "alis_iade", false},
  };
  // N-1 is used for each pair in turn, so the first save of a round also shows that the same
  // number under another kind or direction is no conflict.
  for (const auto& d : durumlar) {
    Json b = govde(d.tur, d.yon, c1, st);
    b["no"] = "N-1";
    ASSERT_EQ(post("/api/belge", b).durum, 200) << d.tur << d.yon;
    Cevap c = post("/api/belge", b);
    if (d.red) {
      EXPECT_EQ(c.durum, 400) << d.tur << d.yon;
      EXPECT_EQ(hata_metni(c), "N-1 numaralı belge zaten var");
    } else {
      EXPECT_EQ(c.durum, 200) << d.tur << d.yon;
    }
  }
  // exact comparison: another case is another number
  Json b = govde("fatura", "satis", c1, st);
  b["no"] = "n-1";
  EXPECT_EQ(post("/api/belge", b).durum, 200);
  // another company's number is no conflict
  const TestOturum d = s.oturum_olustur("yonetici");
  // The account has to belong to the other company, or the save would be refused for it before the
  // number mattered.
  Json b2 = govde("fatura", "satis", cari("X", *d.firma_id));
  b2["no"] = "N-1";
  EXPECT_EQ(post("/api/belge", b2, d.token).durum, 200);
}

TEST_F(BelgeYaz, GuncellemeTuruKorurSatirlariDegistirir) {
  Json b = govde("siparis", "satis", c1, st, 2, 10);
  b["vade"] = "2025-04-01";
  b["aciklama"] = "ilk";
  b["saat"] = "10:15";
  // The second line makes leftovers visible: after an update that sends one line, a kept old line
  // would raise the count.
  b["satirlar"].push_back({{"aciklama", "ikinci"}, {"fiyat", 5}});
  const int64_t id = kaydet(b);
  Json once = belge(id);

  // Fields left out of an update fall into two groups: yon, no and saat keep their stored values,
  // while tarih becomes today, vade null and aciklama empty.
  Json y = {{"tur", "fatura"}, {"cari_id", c1}, {"satirlar", {{{"aciklama", "tek"}, {"fiyat", 7}}}}};
  Cevap c = put("/api/belge/" + std::to_string(id), y);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json({{"id", id}}));
  Json d = belge(id);
  EXPECT_EQ(d["tur"], "siparis");  // the stored kind stays
  EXPECT_EQ(d["yon"], "satis");
  EXPECT_EQ(d["no"], once["no"]);
  EXPECT_EQ(d["saat"], "10:15");
  EXPECT_EQ(d["durum"], "acik");
  EXPECT_EQ(d["tarih"], bugun());  // no date: today
  EXPECT_EQ(d["vade"], nullptr);
  EXPECT_EQ(d["aciklama"], "");
  EXPECT_EQ(d["olusturan"], once["olusturan"]);
  EXPECT_EQ(d["olusturma"], once["olusturma"]);
  ASSERT_TRUE(d["guncelleme"].is_string());
  EXPECT_EQ(d["guncelleme"].get<std::string>().substr(0, 10), bugun());
  EXPECT_EQ(d["guncelleme"].get<std::string>()[10], 'T');
  ASSERT_EQ(d["satirlar"].size(), 1u);
  EXPECT_EQ(d["satirlar"][0]["aciklama"], "tek");
  EXPECT_EQ(d["satirlar"][0]["sira"], 1);
  // One piece at 7 with the default 20 % VAT added on top: 7 * 1.20 = 8.40.
  EXPECT_DOUBLE_EQ(d["genel_toplam"].get<double>(), 8.4);
  EXPECT_EQ(tek_deger("SELECT count(*) FROM belge_satir WHERE belge_id=?", Json::array({id})), 1);

  // own number is no conflict; a direction the kind lacks is refused
  y["no"] = once["no"];
  EXPECT_EQ(put("/api/belge/" + std::to_string(id), y).durum, 200);
  // The body still says fatura, which does have this direction; the check goes by the stored kind,
  // siparis.
  y["yon"] = "satis_iade";
  c = put("/api/belge/" + std::to_string(id), y);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Geçersiz belge yönü");
  // another document's number under the same pair is
  Json b2 = govde("siparis", "satis", c1, st);
  const int64_t id2 = kaydet(b2);
  // The direction is made valid again first, or its refusal would come before the number is
  // compared.
  y["yon"] = "satis";
  y["no"] = belge(id2)["no"];
  c = put("/api/belge/" + std::to_string(id), y);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), y["no"].get<std::string>() + " numaralı belge zaten var");
}

TEST_F(BelgeYaz, GuncellemeBaskaFirmaVeSifir) {
  const TestOturum d = s.oturum_olustur("yonetici");
  Json b = govde("fatura", "satis", cari("X", *d.firma_id));
  Cevap c = post("/api/belge", b, d.token);
  ASSERT_EQ(c.durum, 200);
  const int64_t id = c.json()["id"].get<int64_t>();
  // The whole row is kept for comparison, so a change to any column by the refused update would
  // show.
  Json eski = sql("SELECT * FROM belge WHERE id=?", Json::array({id}));
  c = put("/api/belge/" + std::to_string(id), govde("fatura", "satis", c1));
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata_metni(c), "Belge bulunamadı");
  EXPECT_EQ(sql("SELECT * FROM belge WHERE id=?", Json::array({id})), eski);
  // This id does not fit in 64 bits and is still answered as an unknown document.
  c = put("/api/belge/99999999999999999999999", govde("fatura", "satis", c1));
  EXPECT_EQ(c.durum, 404);

  // An id of 0 stands for no document, so the update route creates one. It gets counter 1, because
  // the invoice saved earlier belongs to the other company.
  c = put("/api/belge/0", govde("fatura", "satis", c1));
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(belge(c.json()["id"].get<int64_t>())["no"], "SF2025000001");
}

TEST_F(BelgeYaz, IrsaliyedenFaturaYonuDegismez) {
  const int64_t irs = kaydet(govde("irsaliye", "satis", c1, st));
  Cevap c = post("/api/belge/" + std::to_string(irs) + "/donustur", {{"hedef", "fatura"}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  const std::string yol = "/api/belge/" + std::to_string(c.json()["id"].get<int64_t>());
  // Everything but the direction is valid here, so the refusal can only come from turning the
  // converted invoice from satis to alis. Sending satis, or no direction at all, is accepted
  // below.
  Json y = govde("fatura", "alis", c1, st);
  c = put(yol, y);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "İrsaliyeden oluşturulan faturanın türü değiştirilemez");
  y["yon"] = "satis";
  EXPECT_EQ(put(yol, y).durum, 200);
  y.erase("yon");
  EXPECT_EQ(put(yol, y).durum, 200);
  // Neither accepted update sent irsaliyeli, so the mark set by the conversion has to survive
  // them.
  EXPECT_EQ(get(yol).json()["irsaliyeli"], 1);
  // an ordinary invoice may change direction
  const int64_t f = kaydet(govde("fatura", "satis", c1, st));
  y["yon"] = "alis";
  EXPECT_EQ(put("/api/belge/" + std::to_string(f), y).durum, 200);
  EXPECT_EQ(belge(f)["yon"], "alis");
}

TEST_F(BelgeYaz, TuruTutmayanDegerler) {
  // values of other JSON types are refused as bad input, not as a fault
  for (auto [anahtar, deger] : std::vector<std::pair<std::string, Json>>{
           {"no", 5}, {"aciklama", Json::array({1})}, {"saat", Json::object({{"a", 1}})}, {"satirlar", "x"},
           {"tur", Json::array({"fatura"})}}) {
    // A fresh body each round keeps the wrong type to a single field, so each refusal belongs to
    // that field.
    Json b = govde("fatura", "satis", c1, st);
    b[anahtar] = deger;
    Cevap c = post("/api/belge", b);
    EXPECT_EQ(c.durum, 400) << anahtar << " " << c.govde;
  }
  EXPECT_EQ(belge_sayisi(), 0);
}

}  // namespace
