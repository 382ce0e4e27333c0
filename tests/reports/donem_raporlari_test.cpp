// The period reports over invoices: VAT, profit and loss, sales analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "reports/rapor_ortak.h"

namespace {

using V = std::vector<std::string>;
// Both ends belong to the period: the tests below put documents that count on 1 and 31 March and
// ones that do not on 28 February and 1 April.
const std::string MART = "bas=2025-03-01&bit=2025-03-31";

// Some tests write their invoices one by one and compare with fixed figures. The last one works
// from a table: belgeleri_yaz stores it, beklenen_toplamlar sums the same table in plain C++ for a
// period, and the two denetle methods hold those sums against what the report routes return. The
// table must be stored before the first check, and the item indexes in it must fit the `st` vector
// handed to each method.
class DonemRaporu : public RaporTest {
 protected:
  // Ids of the customer and the supplier, filled by SetUp for each test. `t` also stands in for a
  // table document whose cari is 0.
  int64_t a = 0, t = 0;
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so without this line the base fixture would
    // not be prepared before the two accounts are added.
    RaporTest::SetUp();
    a = cari("Alıcı", "musteri");
    t = cari("Tedarikçi", "tedarikci");
  }
  // The withheld share of the VAT as a fraction, passed to belge as extra fields: 3 and 10 on a
  // VAT of 1000 withhold 300, and a pay of 0 withholds nothing.
  static Json tevkifat(int pay, int payda) { return {{"tevkifat_pay", pay}, {"tevkifat_payda", payda}}; }

  // A table of documents, written through the routes (those without lines
  // straight into the table); `stok` of a line indexes the items given.
  enum Durum { NORMAL, PROFORMA, IPTAL };
  struct Satir {
    int stok;  // index into st; -1: a line without an item
    // The price is net, and belgeleri_yaz stores the line at 0% VAT. Totals with and without VAT
    // are therefore equal, and miktar * fiyat serves both reports.
    double miktar, fiyat;
  };
  // The table fills this by position, so the order of the members is part of its format.
  struct Belge {
    const char* tur;
    const char* yon;
    const char* tarih;
    Durum durum;
    // A sale or sales return needs a real id here: beklenen_toplamlar uses the value as the
    // customer's key and does not turn 0 into an account.
    int64_t cari;  // 0: the supplier
    // An empty list takes the direct insert in belgeleri_yaz, which does not look at durum, so
    // such a row has to be NORMAL.
    std::vector<Satir> satirlar;
  };
  // What the profit and loss and the sales analysis of one period should
  // count, worked out from the table of documents.
  struct Stok {
    // The alim sums gather purchases of any date up to the period's end and give the average cost.
    // The other two hold sales less returns inside the period, so they can reach zero or go below
    // it.
    double alim_tutar = 0, alim_miktar = 0, miktar = 0, satis = 0;
    // Set by a sale or a return in the period, even when the two cancel out. An item that was just
    // purchased keeps false and must have no row in the reports.
    bool satildi = false;
  };
  struct Beklenen {
    std::map<int, Stok> stoklar;                            // -1: the lines without an item
    // adet counts sales and return invoices alike, while toplam takes returns off.
    std::map<int64_t, std::pair<int64_t, double>> musteri;  // adet, toplam
    // Purchase lines without an item inside the period, less the returns of such lines.
    double hizmet = 0;
  };
  // Rounds to two decimals, halves away from zero: 58 / 6 = 9.666... becomes 9.67.
  static double kurus(double x) { return std::round(x * 100) / 100; }

  // Writes every document of the table; cancelled ones are cancelled after.
  void belgeleri_yaz(const std::vector<Belge>& belgeler, const std::vector<int64_t>& st);
  // The sums of the period from `bas` to `bit`, both included.
  static Beklenen beklenen_toplamlar(const std::vector<Belge>& belgeler, const std::string& bas,
                                     const std::string& bit);
  // The period's profit and loss report against `b`; item rows matched to `st`.
  void karzarar_denetle(const Beklenen& b, const std::vector<int64_t>& st, const std::vector<double>& kart_fiyati,
                        const std::string& bas, const std::string& bit);
  // The period's sales analysis against `b`.
  void satis_analizi_denetle(Beklenen b, const std::vector<int64_t>& st, const std::string& bas,
                             const std::string& bit);
};

void DonemRaporu::belgeleri_yaz(const std::vector<Belge>& belgeler, const std::vector<int64_t>& st) {
  for (const Belge& b : belgeler) {
    // Resolved here because the supplier's id is known once SetUp has run, not when the table is
    // written down.
    const int64_t cari_id = b.cari ? b.cari : t;
    if (b.satirlar.empty()) {  // an invoice without lines, written straight in
      // The row has a total of 0 and no lines, yet it still raises its customer's invoice count in
      // the sales analysis.
      sql("INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, genel_toplam) VALUES(?,?,?,'BOS',?,?,0)",
          Json::array({fid, b.tur, b.yon, b.tarih, cari_id}));
      continue;
    }
    std::vector<Json> satirlar;
    // The test for a negative index comes first, since -1 turned into size_t would read far
    // outside `st`.
    for (const Satir& x : b.satirlar)
      satirlar.push_back(satir(x.stok < 0 ? Json(nullptr) : Json(st[size_t(x.stok)]), x.miktar, x.fiyat, 0));
    const Json ek = b.durum == PROFORMA ? Json{{"proforma", 1}} : Json::object();
    const int64_t id = belge(b.tur, b.yon, b.tarih, cari_id, satirlar, "", ek);
    // The invoice is first stored as a normal one and then changed in the table, so its lines stay
    // in place and the reports have to leave it out by its state.
    if (b.durum == IPTAL) sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({id}));
  }
}

DonemRaporu::Beklenen DonemRaporu::beklenen_toplamlar(const std::vector<Belge>& belgeler, const std::string& bas,
                                                      const std::string& bit) {
  Beklenen e;
  std::map<int, Stok>& beklenen = e.stoklar;
  for (const Belge& b : belgeler) {
    // Dates are written year-month-day, so comparing them as text puts them in time order. tur is
    // wrapped in a std::string because comparing two char pointers would compare addresses. Only
    // the period's end is tested here, as earlier purchases still matter for the cost.
    if (std::string(b.tur) != "fatura" || b.durum != NORMAL || b.tarih > bit) continue;
    const std::string yon = b.yon;
    const bool donemde = b.tarih >= bas;
    const bool satis = yon == "satis" || yon == "satis_iade";
    // Sales and returns before the start drop out here; purchases go on to the loop over the
    // lines.
    if (satis && !donemde) continue;
    const double isaret = yon == "satis" || yon == "alis" ? 1 : -1;
    double toplam = 0;
    for (const Satir& x : b.satirlar) {
      const double tutar = x.miktar * x.fiyat;
      toplam += tutar;
      if (satis) {
        // Lines without an item gather under -1, which the profit and loss shows as one row and
        // the sales analysis leaves out of its products.
        Stok& g = beklenen[x.stok];
        g.miktar += isaret * x.miktar, g.satis += isaret * tutar, g.satildi = true;
      } else if (x.stok >= 0 && yon == "alis") {
        // donemde is not asked, so older purchases weigh in the average. A purchase return with an
        // item fits none of the three branches and leaves the cost as it is.
        beklenen[x.stok].alim_tutar += tutar, beklenen[x.stok].alim_miktar += x.miktar;
      } else if (x.stok < 0 && donemde) {
        e.hizmet += isaret * tutar;
      }
    }
    // This stands outside the loop over the lines, so an invoice without lines adds one to the
    // count and 0 to the total.
    if (satis) ++e.musteri[b.cari].first, e.musteri[b.cari].second += isaret * toplam;
  }
  return e;
}

void DonemRaporu::karzarar_denetle(const Beklenen& b, const std::vector<int64_t>& st,
                                   const std::vector<double>& kart_fiyati, const std::string& bas,
                                   const std::string& bit) {
  const Json k = rapor_al("karzarar", "bas=" + bas + "&bit=" + bit);
  // Rows are keyed by index into `st`, with -1 for the row whose stok_id is null, to match the
  // keys of the expected sums.
  std::map<int, Json> satirlar;
  for (const Json& r : k["satirlar"]) {
    int i = -1;
    for (size_t j = 0; j < st.size(); ++j)
      if (r["stok_id"] == st[j]) i = static_cast<int>(j);
    // An index still at -1 is accepted only with a null stok_id; an id that is not in `st` fails
    // here.
    EXPECT_TRUE(i >= 0 || r["stok_id"].is_null()) << r.dump();
    satirlar[i] = r;
  }
  double satis_top = 0, maliyet_top = 0;
  size_t satilan = 0;
  for (const auto& [i, g] : b.stoklar) {
    if (!g.satildi) continue;
    ++satilan;
    SCOPED_TRACE(i);
    // This must come before satirlar[i]: operator[] would add an empty entry for a missing row and
    // so distort the size compared below.
    ASSERT_TRUE(satirlar.count(i));
    const Json& r = satirlar[i];
    // Average purchase price, or the card's price when nothing was bought. In March item 0 has (4
    // * 10 + 6 * 12.5) / 10 = 11.5, and item 2, never bought, takes 8 from its card. Testing for
    // -1 first keeps the service row at cost 0 and away from kart_fiyati.
    const double u = i < 0 ? 0 : g.alim_miktar != 0 ? g.alim_tutar / g.alim_miktar : kart_fiyati[size_t(i)];
    EXPECT_DOUBLE_EQ(r["miktar"].get<double>(), g.miktar);
    EXPECT_DOUBLE_EQ(r["satis"].get<double>(), kurus(g.satis));
    EXPECT_DOUBLE_EQ(r["birim_maliyet"].get<double>(), kurus(u));
    // The unrounded unit cost is multiplied and then rounded. For item 1 in March, 4 * 58 / 6
    // gives 38.67, whereas 4 times the rounded 9.67 would give 38.68.
    EXPECT_DOUBLE_EQ(r["maliyet"].get<double>(), kurus(u * g.miktar));
    // The report's totals are sums of rounded rows, so the rounding happens here for each row; the
    // one further down just clears floating-point residue.
    satis_top += kurus(g.satis), maliyet_top += kurus(u * g.miktar);
  }
  // With the lookup above, which proves that each expected row exists, equal sizes mean there is
  // no row for an item without sales.
  EXPECT_EQ(satirlar.size(), satilan);
  EXPECT_DOUBLE_EQ(k["satis"].get<double>(), kurus(satis_top));
  EXPECT_DOUBLE_EQ(k["maliyet"].get<double>(), kurus(maliyet_top));
  EXPECT_DOUBLE_EQ(k["hizmet_alim"].get<double>(), kurus(b.hizmet));
}

// `b` is taken by value because operator[] on its maps needs them non-const; the caller's sums
// stay untouched.
void DonemRaporu::satis_analizi_denetle(Beklenen b, const std::vector<int64_t>& st, const std::string& bas,
                                        const std::string& bit) {
  std::map<int, Stok>& beklenen = b.stoklar;
  std::map<int64_t, std::pair<int64_t, double>>& musteri = b.musteri;
  const Json sa = rapor_al("satis_analiz", "bas=" + bas + "&bit=" + bit);
  size_t urun = 0;
  for (const auto& [i, g] : beklenen)
    if (i >= 0 && g.satildi) ++urun;
  ASSERT_EQ(sa["urunler"].size(), urun);
  for (const Json& r : sa["urunler"])
    for (size_t j = 0; j < st.size(); ++j)
      if (r["id"] == st[j]) {
        EXPECT_DOUBLE_EQ(r["miktar"].get<double>(), beklenen[int(j)].miktar);
        EXPECT_DOUBLE_EQ(r["tutar"].get<double>(), kurus(beklenen[int(j)].satis));
      }
  ASSERT_EQ(sa["cariler"].size(), musteri.size());
  for (const Json& r : sa["cariler"]) {
    // Guards the operator[] that follows, which would otherwise create a customer with zero sums
    // and hide the real reason for the failure.
    ASSERT_TRUE(musteri.count(r["id"].get<int64_t>())) << r.dump();
    const auto& [adet, toplam] = musteri[r["id"].get<int64_t>()];
    EXPECT_EQ(r["adet"], adet);
    EXPECT_DOUBLE_EQ(r["toplam"].get<double>(), kurus(toplam));
  }
}

// The invoices that must not count carry 999 at 20%, so a single one slipping through would lift
// the 20% base from 300 to 1299.
TEST_F(DonemRaporu, KdvSatirlariVeAdetler) {
  // One invoice with two rates: it counts once in the 20% row and once in the 10% row, which is
  // why adet there is 2 and 1.
  belge("fatura", "satis", "2025-03-01", a, {satir(nullptr, 1, 100, 20), satir(nullptr, 1, 50, 10)});
  belge("fatura", "satis", "2025-03-31", a, {satir(nullptr, 2, 100, 20)});
  belge("fatura", "alis", "2025-03-10", t, {satir(nullptr, 1, 300, 0)});
  // Nothing of these counts.
  belge("teklif", "satis", "2025-03-05", a, {satir(nullptr, 1, 999, 20)});
  belge("siparis", "satis", "2025-03-05", a, {satir(nullptr, 1, 999, 20)});
  belge("irsaliye", "satis", "2025-03-05", a, {satir(nullptr, 1, 999, 20)});
  belge("fatura", "satis", "2025-03-05", a, {satir(nullptr, 1, 999, 20)}, "", {{"proforma", 1}});
  const int64_t ipt = belge("fatura", "satis", "2025-03-05", a, {satir(nullptr, 1, 999, 20)});
  sql("UPDATE belge SET durum='iptal' WHERE id=?", Json::array({ipt}));
  belge("fatura", "satis", "2025-02-28", a, {satir(nullptr, 1, 999, 20)});
  belge("fatura", "satis", "2025-04-01", a, {satir(nullptr, 1, 999, 20)});
  TestOturum baska = s.oturum_olustur("yonetici");
  const int64_t bc = sql("INSERT INTO cari(firma_id, kod, unvan) VALUES(?, 'X', 'X')", Json::array({*baska.firma_id}));
  // Written with the other company's token, to show that the report stays within the caller's own
  // company.
  belge("fatura", "satis", "2025-03-05", bc, {satir(nullptr, 1, 999, 20)}, baska.token);

  Json k = rapor_al("kdv", MART);
  EXPECT_EQ(k["bas"], "2025-03-01");
  const Json& r = k["satirlar"];
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(adlar(r[0]), (V{"yon", "kdv_oran", "matrah", "kdv", "adet"}));
  // Rows come by yon and then by rising rate.
  EXPECT_EQ(sutun(r, "yon"), (V{"alis", "satis", "satis"}));
  EXPECT_EQ(sutun(r, "kdv_oran"), (V{"0.0", "10.0", "20.0"}));
  EXPECT_EQ(sutun(r, "matrah"), (V{"300.0", "50.0", "300.0"}));
  EXPECT_EQ(sutun(r, "kdv"), (V{"0.0", "5.0", "60.0"}));
  EXPECT_EQ(sutun(r, "adet"), (V{"1", "1", "2"}));
  EXPECT_EQ(k["tevkifat"], (Json{{"alis", 0.0}, {"satis", 0.0}}));
  EXPECT_EQ(k["hesaplanan"], 65.0);
  EXPECT_EQ(k["indirilecek"], 0.0);
  EXPECT_EQ(k["satis_tevkifat"], 0.0);
  EXPECT_EQ(k["fark"], 65.0);

  // A start after the end is no error: the rows are an empty array, the withholding an empty
  // object and the sums 0.
  Json bos = rapor_al("kdv", "bas=2025-06-01&bit=2025-01-01");
  EXPECT_EQ(bos["satirlar"], Json::array());
  EXPECT_EQ(bos["tevkifat"], Json::object());
  EXPECT_EQ(bos["fark"], 0.0);
}

TEST_F(DonemRaporu, KdvIadelerTevkifatVeFark) {
  // Hides the fixture's Belge inside this test.
  struct Belge {
    std::string yon;
    double net;  // at 20% VAT
    int pay, payda;
  };
  // fark is output VAT less its withholding, minus input VAT less its withholding. First case:
  // 5000 at 20% is 1000, 3/10 of it 300; 2000 gives 400, 1/8 of it 50; (1000 - 300) - (400 - 50) =
  // 350.
  struct {
    std::vector<Belge> belgeler;
    double hesaplanan, indirilecek, satis_tev, alis_tev, fark;
    Json tevkifat;
  } durumlar[] = {
      // output 1000 with 300 withheld, input 400 with 50 withheld
      {{{"satis", 5000, 3, 10}, {"alis", 2000, 1, 8}}, 1000.0, 400.0, 300.0, 50.0, 350.0,
       {{"alis", 50.0}, {"satis", 300.0}}},
      {{{"satis", 500, 0, 10}, {"alis", 1250, 0, 10}}, 100.0, 250.0, 0.0, 0.0, -150.0, {{"alis", 0.0}, {"satis", 0.0}}},
      // returns lower their side; a return's withholding shows only in the map
      {{{"satis", 1000, 0, 10}, {"satis_iade", 500, 3, 10}, {"alis", 1000, 0, 10}, {"alis_iade", 250, 0, 10}},
       100.0, 150.0, 0.0, 0.0, -50.0, {{"alis", 0.0}, {"alis_iade", 0.0}, {"satis", 0.0}, {"satis_iade", 30.0}}},
      // purchases only: no member satis in the map
      {{{"alis", 100, 0, 10}}, 0.0, 20.0, 0.0, 0.0, -20.0, {{"alis", 0.0}}},
  };
  int ay = 0;
  for (const auto& d : durumlar) {
    ++ay;
    // Each case has its own month and is queried for that single day, so cases do not add up. The
    // fixed zero in the month allows for nine cases.
    const std::string tarih = "2024-0" + std::to_string(ay) + "-15";
    for (const Belge& b : d.belgeler)
      belge("fatura", b.yon, tarih, b.yon.rfind("satis", 0) == 0 ? a : t, {satir(nullptr, 1, b.net, 20)}, "",
            tevkifat(b.pay, b.payda));
    const std::string q = "bas=" + tarih + "&bit=" + tarih;
    Json k = rapor_al("kdv", q);
    EXPECT_EQ(k["hesaplanan"], d.hesaplanan) << q;
    EXPECT_EQ(k["indirilecek"], d.indirilecek) << q;
    EXPECT_EQ(k["satis_tevkifat"], d.satis_tev) << q;
    EXPECT_EQ(k["alis_tevkifat"], d.alis_tev) << q;
    EXPECT_EQ(k["fark"], d.fark) << q;
    // Compares the whole object, so a side without invoices must be absent, not 0.
    EXPECT_EQ(k["tevkifat"], d.tevkifat) << q;
  }
}

TEST_F(DonemRaporu, KarZararOrtalamaMaliyetVeNetKar) {
  const int64_t p = stok("Pil", 90);
  belge("fatura", "alis", "2025-01-10", t, {satir(p, 10, 100, 20)});    // before the period: counts
  belge("fatura", "alis", "2025-03-05", t, {satir(p, 30, 120, 20)});    // 4600 / 40 = 115
  // Were it counted, the average would be 9600 / 50 = 192.
  belge("fatura", "alis", "2025-04-10", t, {satir(p, 10, 500, 20)});    // after the period: ignored
  // Taken off the purchases, these 5 at 200 would move the average to 3600 / 35, about 102.86.
  belge("fatura", "alis_iade", "2025-03-06", t, {satir(p, 5, 200, 20)});  // returns change no cost
  belge("fatura", "satis", "2025-03-15", a, {satir(p, 5, 150, 20)});
  belge("fatura", "alis", "2025-03-07", t, {satir(nullptr, 1, 200, 20)});
  belge("fatura", "alis_iade", "2025-03-08", t, {satir(nullptr, 1, 50, 20)});
  belge("fatura", "alis", "2025-04-02", t, {satir(nullptr, 1, 999, 20)});
  const int64_t kasa = hesap("kasa", "Kasa");
  finans("2025-03-20", "gelir", nullptr, "kasa", kasa, 500);
  finans("2025-03-21", "gider", nullptr, "kasa", kasa, 120);
  finans("2025-04-21", "gider", nullptr, "kasa", kasa, 999);
  // A collection and a payment settle accounts; they are neither gelir nor gider and must leave
  // net_kar alone.
  finans("2025-03-22", "tahsilat", a, "kasa", kasa, 999, "Nakit");
  finans("2025-03-22", "odeme", t, "kasa", kasa, 999, "Nakit");

  Json k = rapor_al("karzarar", MART);
  EXPECT_EQ(adlar(k), (V{"bas", "bit", "satirlar", "satis", "maliyet", "brut_kar", "hizmet_alim", "gelir", "gider",
                         "net_kar"}));
  ASSERT_EQ(k["satirlar"].size(), 1u);
  const Json& r = k["satirlar"][0];
  EXPECT_EQ(adlar(r), (V{"stok_id", "kod", "ad", "alis_fiyat", "miktar", "satis", "birim_maliyet", "maliyet", "kar",
                         "kar_oran"}));
  EXPECT_EQ(r["stok_id"], p);
  EXPECT_EQ(r["alis_fiyat"], 90.0);
  EXPECT_EQ(r["miktar"], 5.0);
  EXPECT_EQ(r["satis"], 750.0);
  EXPECT_EQ(r["birim_maliyet"], 115.0);
  EXPECT_EQ(r["maliyet"], 575.0);
  EXPECT_EQ(r["kar"], 175.0);
  // 175 / 750 is 23.33%, given with one decimal.
  EXPECT_EQ(r["kar_oran"], 23.3);
  EXPECT_EQ(k["satis"], 750.0);
  EXPECT_EQ(k["maliyet"], 575.0);
  EXPECT_EQ(k["brut_kar"], 175.0);
  EXPECT_EQ(k["hizmet_alim"], 150.0);
  EXPECT_EQ(k["gelir"], 500.0);
  EXPECT_EQ(k["gider"], 120.0);
  // 175 gross profit - 150 services + 500 gelir - 120 gider.
  EXPECT_EQ(k["net_kar"], 405.0);

  // The same sale with the period ending before the March purchase: only the January cost.
  Json e = rapor_al("karzarar", "bas=2025-03-01&bit=2025-03-04");
  // The sale is dated the 15th, after this period's end, and purchases alone produce no row.
  EXPECT_EQ(e["satirlar"], Json::array());
  Json f = rapor_al("karzarar", "bas=2025-03-15&bit=2025-03-15");
  // A period of one day still averages the January and 5 March purchases.
  EXPECT_EQ(f["satirlar"][0]["birim_maliyet"], 115.0);
}

TEST_F(DonemRaporu, KarZararIadelerHizmetVeKartFiyati) {
  const int64_t r = stok("Rende", 0);      // no purchase, no card price
  const int64_t s_ = stok("Süzgeç", 30);   // no purchase: the card's price
  const int64_t ters = stok("Tava", 5);    // returns exceed sales
  const int64_t u = stok("Uç", 0);         // sold and returned alike
  belge("fatura", "satis", "2025-03-02", a, {satir(r, 2, 50, 20), satir(s_, 10, 40, 20), satir(ters, 1, 10, 20),
                                             satir(u, 1, 10, 20), satir(nullptr, 1, 300, 20)});
  belge("fatura", "satis_iade", "2025-03-03", a, {satir(s_, 3, 40, 20), satir(ters, 3, 10, 20), satir(u, 1, 10, 20),
                                                  satir(nullptr, 1, 100, 20)});
  Json k = rapor_al("karzarar", MART);
  const Json& x = k["satirlar"];
  // The order follows falling sales, not profit: Süzgeç with 280 leads although its profit is just
  // 70.
  EXPECT_EQ(sutun(x, "ad"), (V{"Süzgeç", "Hizmet / Diğer satırlar", "Rende", "Uç", "Tava"}));
  EXPECT_EQ(sutun(x, "miktar"), (V{"7.0", "0.0", "2.0", "0.0", "-2.0"}));
  EXPECT_EQ(sutun(x, "satis"), (V{"280.0", "200.0", "100.0", "0.0", "-20.0"}));
  EXPECT_EQ(sutun(x, "birim_maliyet"), (V{"30.0", "0.0", "0.0", "0.0", "5.0"}));
  EXPECT_EQ(sutun(x, "maliyet"), (V{"210.0", "0.0", "0.0", "0.0", "-10.0"}));
  EXPECT_EQ(sutun(x, "kar"), (V{"70.0", "200.0", "100.0", "0.0", "-10.0"}));
  // Sales of 0 give a rate of 0 instead of a division by zero, and for Tava -10 / -20 gives a
  // positive 50.
  EXPECT_EQ(sutun(x, "kar_oran"), (V{"25.0", "100.0", "100.0", "0.0", "50.0"}));
  EXPECT_EQ(x[1]["stok_id"], nullptr);
  EXPECT_EQ(x[1]["kod"], nullptr);
  EXPECT_EQ(x[1]["alis_fiyat"], nullptr);
  EXPECT_EQ(k["satis"], 560.0);
  EXPECT_EQ(k["maliyet"], 200.0);
  EXPECT_EQ(k["brut_kar"], 360.0);
  EXPECT_EQ(k["net_kar"], 360.0);
}

TEST_F(DonemRaporu, SatisAnalizi) {
  const int64_t b = cari("İadeci");
  const int64_t c = cari("Küçük");
  const int64_t p = stok("Pil");
  // 1000 + 18% = 1180, return 100 + 18% = 118
  belge("fatura", "satis", "2025-03-01", a, {satir(p, 10, 100, 18), satir(nullptr, 1, 0.1, 0)});
  belge("fatura", "satis_iade", "2025-03-31", a, {satir(p, 2, 50, 18)});
  belge("fatura", "satis", "2025-03-10", b, {satir(nullptr, 1, 10, 0)});
  belge("fatura", "satis_iade", "2025-03-11", b, {satir(nullptr, 1, 30, 0)});
  belge("fatura", "satis", "2025-03-12", c, {satir(nullptr, 1, 0.2, 0)});
  belge("fatura", "alis", "2025-03-12", t, {satir(p, 1, 999, 0)});
  belge("teklif", "satis", "2025-03-12", c, {satir(p, 1, 999, 0)});
  belge("fatura", "satis", "2025-03-12", c, {satir(p, 1, 999, 0)}, "", {{"proforma", 1}});
  belge("fatura", "satis", "2025-04-01", c, {satir(p, 1, 999, 0)});

  Json s_ = rapor_al("satis_analiz", MART);
  EXPECT_EQ(adlar(s_), (V{"bas", "bit", "cariler", "urunler"}));
  const Json& cr = s_["cariler"];
  EXPECT_EQ(adlar(cr[0]), (V{"id", "kod", "unvan", "adet", "toplam"}));
  EXPECT_EQ(sutun(cr, "unvan"), (V{"Alıcı", "Küçük", "İadeci"}));
  EXPECT_EQ(sutun(cr, "adet"), (V{"2", "1", "2"}));
  // Customer totals include VAT: 1180 + 0.1 - 118 = 1062.1. They are sorted from the highest down,
  // so the net returner with 10 - 30 comes last.
  EXPECT_EQ(sutun(cr, "toplam"), (V{"1062.1", "0.2", "-20.0"}));
  const Json& ur = s_["urunler"];
  ASSERT_EQ(ur.size(), 1u);
  EXPECT_EQ(adlar(ur[0]), (V{"id", "kod", "ad", "miktar", "tutar"}));
  EXPECT_EQ(ur[0]["miktar"], 8.0);
  // Product amounts are without VAT, 1000 - 100, unlike the customer totals.
  EXPECT_EQ(ur[0]["tutar"], 900.0);

  Json bos = rapor_al("satis_analiz", "bas=2025-05-01&bit=2025-04-01");
  EXPECT_EQ(bos["cariler"], Json::array());
  EXPECT_EQ(bos["urunler"], Json::array());
}

TEST_F(DonemRaporu, SatisAnaliziYuzCariyleSinirli) {
  // 101 customers of different totals, written straight in as invoices.
  for (int i = 1; i <= 101; ++i) {
    const int64_t c = cari("Müşteri " + std::to_string(i));
    // The invoices have no lines, so the totals checked below can come only from genel_toplam.
    sql("INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, genel_toplam) VALUES(?, 'fatura', 'satis', ?, "
        "'2025-03-05', ?, ?)",
        Json::array({fid, "N" + std::to_string(i), c, double(i) + 0.1}));
  }
  Json cr = rapor_al("satis_analiz", MART)["cariler"];
  ASSERT_EQ(cr.size(), 100u);
  EXPECT_EQ(cr[0]["unvan"], "Müşteri 101");
  // Customer 1, with the lowest total of 1.1, is the one cut off.
  EXPECT_EQ(cr[99]["unvan"], "Müşteri 2");
  EXPECT_EQ(cr[99]["toplam"], 2.1);
}

// Which invoices and lines the profit and loss and the sales analysis count,
// against sums worked out here from the table of documents: invoices only,
// not pro-forma, not cancelled; the cost from purchases of any date up to
// the period's end (purchase returns change no cost); sales, returns and
// service purchases within the period, both ends included; documents of
// every kind and state, and one without lines, mixed in id order.
TEST_F(DonemRaporu, SecilenBelgelerVeDonemUclari) {
  const int64_t m2 = cari("İkinci");
  // The position in this list is the stok index used in the table, and the card prices must agree
  // with kart_fiyati below.
  const std::vector<int64_t> st = {stok("Kova", 7), stok("Kürek", 3), stok("Tırmık", 8)};
  const std::vector<Belge> belgeler = {
      {"fatura", "alis", "2025-02-10", NORMAL, 0, {{0, 4, 10}, {-1, 1, 30}}},
      {"fatura", "satis", "2025-02-28", NORMAL, a, {{0, 1, 99}}},
      {"fatura", "satis", "2025-03-01", NORMAL, a, {{0, 2, 20}, {1, 3, 15}, {-1, 1, 40}}},
      {"teklif", "satis", "2025-03-05", NORMAL, a, {{0, 5, 50}}},
      {"fatura", "alis", "2025-03-05", PROFORMA, 0, {{0, 10, 1}}},
      {"fatura", "alis", "2025-03-06", IPTAL, 0, {{1, 10, 1}}},
      {"fatura", "satis_iade", "2025-03-07", NORMAL, m2, {{0, 1, 20}, {-1, 1, 10}}},
      {"fatura", "alis", "2025-03-08", NORMAL, 0, {{0, 6, 12.5}, {1, 2, 9}, {-1, 1, 25}}},
      {"fatura", "alis_iade", "2025-03-09", NORMAL, 0, {{0, 1, 12}, {-1, 1, 5}}},
      {"fatura", "satis", "2025-03-10", IPTAL, a, {{1, 9, 9}}},
      {"fatura", "satis", "2025-03-10", PROFORMA, m2, {{1, 9, 9}}},
      {"fatura", "satis", "2025-03-12", NORMAL, m2, {}},
      {"fatura", "satis", "2025-03-31", NORMAL, m2, {{1, 1, 15}, {2, 2, 8}}},
      {"fatura", "alis", "2025-03-31", NORMAL, 0, {{1, 4, 10}}},
      {"fatura", "alis", "2025-04-01", NORMAL, 0, {{0, 100, 1000}, {-1, 1, 70}}},
      {"fatura", "satis", "2025-04-01", NORMAL, a, {{0, 1, 1}}},
      {"fatura", "satis_iade", "2025-02-27", NORMAL, a, {{1, 1, 15}}},
  };
  belgeleri_yaz(belgeler, st);
  const std::vector<double> kart_fiyati = {7, 3, 8};

  // Among the periods, 8 March has purchases but no sale, so both reports must have no rows while
  // hizmet_alim is still 25. 31 March alone tests a purchase made on the last day, and 2 to 30
  // March leaves out both border days.
  for (const auto& [bas, bit] : std::vector<std::pair<std::string, std::string>>{
           {"2025-03-01", "2025-03-31"}, {"2025-03-31", "2025-03-31"}, {"2025-03-08", "2025-03-08"},
           {"2025-03-02", "2025-03-30"}, {"2025-01-01", "2025-12-31"}}) {
    SCOPED_TRACE(bas + " " + bit);
    const Beklenen beklenen = beklenen_toplamlar(belgeler, bas, bit);
    // An ASSERT inside a helper only leaves that helper; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(karzarar_denetle(beklenen, st, kart_fiyati, bas, bit));
    ASSERT_NO_FATAL_FAILURE(satis_analizi_denetle(beklenen, st, bas, bit));
  }
}

}  // namespace
