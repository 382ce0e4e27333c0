// The cashier gate and answer filter, table-driven, on a real database
// with documents and money rows inserted directly.
#include <gtest/gtest.h>

#include "istek/baglam.h"
#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "server/kasiyer.h"
#include "server/rota.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace {

// These texts are compared character for character with the thrown Hata and with the "hata" field
// of the HTTP answers, so a change of wording in the gate has to be made here too. In the table
// RET goes with closed routes and purchase documents, DEGISTIR with a sale that is not this
// cashier's or not of today, and BELGE_YOK with code 404.
const std::string RET = "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";
const std::string DEGISTIR =
    "Yalnızca kendi kestiğiniz bugünkü belgeleri değiştirebilirsiniz. Diğer belgeler için yöneticinize "
    "başvurun.";
const std::string TAHSILAT = "Satış / Kasiyer yetkisiyle yalnızca nakit, kredi kartı veya havale tahsilatı alınabilir.";
const std::string BELGE_YOK = "Belge bulunamadı";

// Company 1 and 2; documents 17 (purchase), 18 (sale of company 2), 21
// (this cashier's sale of today), 22 (this cashier's sale of three days
// ago), 23 (another user's sale of today), 24 (this cashier's sales return
// of today); money rows 8 (payment), 9 (collection), 10 (company 2).
void fikstur(Baglanti& con) {
  // Document 22 has its own INSERT because it sets olusturma, which the other rows leave to the
  // column's default. Documents 21 and 22 share firma_id, tur, yon, tarih and olusturan, so the
  // different answers to a PUT on them come from olusturma and not from tarih. The companies go in
  // first because later rows name them by firma_id.
  con.betik(R"(
    INSERT INTO firma(id, unvan) VALUES (1, 'Bir'), (2, 'İki');
    INSERT INTO belge(id, firma_id, tur, yon, no, tarih, olusturan) VALUES
      (17, 1, 'fatura', 'alis', 'A1', '2026-01-01', 'Kasa Ayşe'),
      (18, 2, 'fatura', 'satis', 'S1', '2026-01-01', 'Kasa Ayşe'),
      (21, 1, 'fatura', 'satis', 'S2', '2026-01-01', 'Kasa Ayşe'),
      (23, 1, 'siparis', 'satis', 'S4', '2026-01-01', 'Başkası'),
      (24, 1, 'fatura', 'satis_iade', 'S5', '2026-01-01', 'Kasa Ayşe');
    INSERT INTO belge(id, firma_id, tur, yon, no, tarih, olusturan, olusturma) VALUES
      (22, 1, 'fatura', 'satis', 'S3', '2026-01-01', 'Kasa Ayşe', datetime('now', '-3 days'));
    INSERT INTO finans(id, firma_id, tarih, tur, tutar) VALUES
      (8, 1, '2026-01-01', 'odeme', 10), (9, 1, '2026-01-01', 'tahsilat', 10),
      (10, 2, '2026-01-01', 'odeme', 10);
  )");
}

// The session has to fit the fixture: firma_id 1 makes document 18 and money row 10 another
// company's, and ad equals the olusturan of documents 21, 22 and 24. The kullanici_adi value
// appears in no row, so ownership in these tests rests on the display name.
Json kasiyer() {
  return Json{{"token", "x"}, {"firma_id", 1}, {"bitis", 0.0}, {"id", 5},
              {"ad", "Kasa Ayşe"}, {"kullanici_adi", "ayse"}, {"rol", "kasiyer"}};
}

// One row of the gate table: the first four fields are the request, the last two the expected
// outcome. With kod 0 the message is not compared, because a pass throws nothing.
struct Kapi {
  const char* metod;
  std::string yol;
  std::map<std::string, std::string> q;
  Json govde;
  int kod;  // 0: passes
  std::string mesaj;
};

}  // namespace

TEST(KasiyerKapisi, Tablo) {
  rotalari_kaydet();  // the subsystems' checks come with the route table
  GeciciVeritabani v;
  Baglanti con = v.baglan();
  fikstur(con);
  // An empty object stands for a body without fields. It is a case of its own: a PUT on document
  // 21 passes with it, while a POST to /api/belge is refused because yon is missing.
  const Json bos = Json::object();
  // Rows for the same path differ in method, query or body. Document 22 shows why: its conversion
  // passes, yet changing it is refused because it is three days old. Document 18 is a sale but
  // gives 404 like the unknown 99, so the answer does not reveal that another company has it. The
  // twenty-digit id does not fit 64 bits and must still end as not found, not as a conversion
  // error.
  const std::vector<Kapi> durumlar = {
      // The table of open routes.
      {"GET", "/api/durum", {}, bos, 0, ""},
      {"GET", "/api/firmalar", {}, bos, 0, ""},
      {"POST", "/api/giris", {}, bos, 0, ""},
      {"POST", "/api/pos", {}, bos, 0, ""},
      {"POST", "/api/hatirlatma/3/tamam", {}, bos, 0, ""},
      {"DELETE", "/api/not/3", {}, bos, 0, ""},
      {"DELETE", "/api/hatirlatma/3", {}, bos, 0, ""},
      {"GET", "/api/cek", {}, bos, 403, RET},
      {"POST", "/api/cek/3/islem", {}, bos, 403, RET},
      {"POST", "/api/stokhareket", {}, bos, 403, RET},
      {"GET", "/api/rapor/kdv", {}, bos, 403, RET},
      {"GET", "/api/rapor/boyle_rapor_yok", {}, bos, 403, RET},
      {"GET", "/api/rapor/kasiyer", {}, bos, 0, ""},
      {"GET", "/api/rapor/cari_ekstre", {}, bos, 0, ""},
      {"GET", "/api/rapor/stok_ekstre", {}, bos, 0, ""},
      {"POST", "/api/k/stok", {}, bos, 403, RET},
      {"PUT", "/api/k/stok/3", {}, bos, 403, RET},
      {"DELETE", "/api/k/cari/3", {}, bos, 403, RET},
      {"POST", "/api/k/cari", {}, bos, 0, ""},
      {"PUT", "/api/k/cari/3", {}, bos, 0, ""},
      {"GET", "/api/k/kasa", {}, bos, 0, ""},
      {"GET", "/api/k/stok/5", {}, bos, 0, ""},
      {"POST", "/api/toplu-fiyat", {}, bos, 403, RET},
      {"POST", "/api/ice-aktar/cari", {}, bos, 403, RET},
      {"DELETE", "/api/finans/9", {}, bos, 403, RET},
      // One document: read, convert, change.
      {"GET", "/api/belge/17", {}, bos, 403, RET},
      {"GET", "/api/belge/18", {}, bos, 404, BELGE_YOK},
      {"GET", "/api/belge/99", {}, bos, 404, BELGE_YOK},
      {"GET", "/api/belge/99999999999999999999", {}, bos, 404, BELGE_YOK},
      {"GET", "/api/belge/21", {}, bos, 0, ""},
      {"GET", "/api/belge/23", {}, bos, 0, ""},
      {"POST", "/api/belge/23/donustur", {}, bos, 0, ""},
      {"POST", "/api/belge/22/donustur", {}, bos, 0, ""},
      {"POST", "/api/belge/17/donustur", {}, bos, 403, RET},
      {"DELETE", "/api/belge/21", {}, bos, 403, RET},
      {"PUT", "/api/belge/21", {}, bos, 0, ""},
      {"PUT", "/api/belge/24", {}, bos, 0, ""},
      {"PUT", "/api/belge/21", {}, Json{{"yon", "satis"}}, 0, ""},
      {"PUT", "/api/belge/21", {}, Json{{"yon", ""}}, 0, ""},
      {"PUT", "/api/belge/21", {}, Json{{"yon", nullptr}}, 0, ""},
      {"PUT", "/api/belge/21", {}, Json{{"yon", "alis"}}, 403, RET},
      {"PUT", "/api/belge/22", {}, bos, 403, DEGISTIR},
      {"PUT", "/api/belge/23", {}, bos, 403, DEGISTIR},
      {"PUT", "/api/belge/17", {}, bos, 403, RET},
      // New documents and numbers.
      {"POST", "/api/belge", {}, bos, 403, RET},
      {"POST", "/api/belge", {}, Json{{"yon", "alis"}}, 403, RET},
      {"POST", "/api/belge", {}, Json{{"yon", "SATIS"}}, 403, RET},
      {"POST", "/api/belge", {}, Json{{"yon", "satis"}}, 0, ""},
      {"POST", "/api/belge", {}, Json{{"yon", "satis_iade"}}, 0, ""},
      {"GET", "/api/belge-no", {}, bos, 403, RET},
      {"GET", "/api/belge-no", {{"yon", "alis"}}, bos, 403, RET},
      {"GET", "/api/belge-no", {{"yon", "satis_iade"}}, bos, 0, ""},
      // Money.
      {"GET", "/api/finans/8", {}, bos, 403, RET},
      {"GET", "/api/finans/9", {}, bos, 0, ""},
      {"GET", "/api/finans/10", {}, bos, 0, ""},  // another company's: the route's own 404
      {"GET", "/api/finans/999", {}, bos, 0, ""},
      {"GET", "/api/finans/99999999999999999999", {}, bos, 0, ""},
      {"POST", "/api/finans", {}, Json{{"tur", "tahsilat"}, {"hesap_tur", "cek"}}, 403, TAHSILAT},
      {"POST", "/api/finans", {}, Json{{"tur", "tahsilat"}}, 403, TAHSILAT},
      {"POST", "/api/finans", {}, Json{{"tur", "odeme"}, {"hesap_tur", "kasa"}}, 403, TAHSILAT},
      {"POST", "/api/finans", {}, bos, 403, TAHSILAT},
      {"POST", "/api/finans", {}, Json{{"tur", "tahsilat"}, {"hesap_tur", "kasa"}}, 0, ""},
      {"POST", "/api/finans", {}, Json{{"tur", "tahsilat"}, {"hesap_tur", "banka"}}, 0, ""},
  };
  for (const auto& d : durumlar) {
    // The gate may rewrite the query held in the context, as the next test shows, so a new context
    // per row keeps one row's narrowing out of the following one.
    Baglam c(con, kasiyer(), d.q, d.govde, {}, std::nullopt);
    try {
      // The gate has no result to look at: returning means the request passes, throwing Hata means
      // it is refused. The next check therefore fails just for rows that expected a refusal.
      kasiyer_kapisi(c, d.metod, d.yol);
      EXPECT_EQ(d.kod, 0) << d.metod << " " << d.yol << " geçti";
    } catch (const Hata& h) {
      // A row that expected a pass but was refused fails here, since the thrown code is compared
      // with 0.
      EXPECT_EQ(h.kod, d.kod) << d.metod << " " << d.yol;
      EXPECT_EQ(h.mesaj, d.mesaj) << d.metod << " " << d.yol;
    }
  }
}

TEST(KasiyerKapisi, SorguDaraltilir) {
  rotalari_kaydet();
  GeciciVeritabani v;
  Baglanti con = v.baglan();
  // Pairs of the yon given and the yon the handler will read. Entries match exactly, without
  // trimming or case folding, and those kept retain their order and repeats:
  // "alis,satis,x,satis_iade" loses alis and x, while "satis,satis" stays. When nothing is left,
  // as with " satis" or "SATIS", both sales directions are filled in rather than an empty filter.
  const std::vector<std::pair<std::optional<std::string>, std::string>> yonler = {
      {std::nullopt, "satis,satis_iade"}, {"", "satis,satis_iade"},
      {"alis", "satis,satis_iade"},       {"SATIS", "satis,satis_iade"},
      {" satis", "satis,satis_iade"},     {"satis,satis", "satis,satis"},
      {"satis_iade,alis", "satis_iade"},  {"alis,satis,x,satis_iade", "satis,satis_iade"},
  };
  for (const auto& [verilen, beklenen] : yonler) {
    std::map<std::string, std::string> q = {{"tur", "fatura"}};
    // The key is set just when a value was given, so an absent yon and an empty one are tested as
    // separate cases.
    if (verilen) q["yon"] = *verilen;
    Baglam c(con, kasiyer(), q, Json::object(), {}, std::nullopt);
    kasiyer_kapisi(c, "GET", "/api/belge");
    // The narrowing happens in place in c.q, so a handler needs no cashier rule of its own; tur,
    // which the gate does not restrict on this route, must come through unchanged.
    EXPECT_EQ(c.q["yon"], beklenen) << verilen.value_or("<yok>");
    EXPECT_EQ(c.q["tur"], "fatura");
  }
  // For money rows the type is forced: both a missing tur and "odeme,tahsilat" end as tahsilat, so
  // payments stay out of the list.
  for (const auto& tur : {std::optional<std::string>(), std::optional<std::string>("odeme,tahsilat")}) {
    std::map<std::string, std::string> q;
    if (tur) q["tur"] = *tur;
    Baglam c(con, kasiyer(), q, Json::object(), {}, std::nullopt);
    kasiyer_kapisi(c, "GET", "/api/finans");
    EXPECT_EQ(c.q["tur"], "tahsilat");
  }
}

TEST(KasiyerSuzgeci, Tablo) {
  // The reminder panel's rule comes with the route table.
  rotalari_kaydet();
  // The 7 and the row without bakiye check that the filter passes over elements that are not
  // objects and tolerates a missing field.
  const Json kasa = Json::array({Json{{"id", 1}, {"ad", "Merkez"}, {"bakiye", 12.5}}, 7, Json{{"id", 2}}});
  EXPECT_EQ(kasiyer_suz("/api/k/kasa", kasa).dump(),
            Json::array({Json{{"id", 1}, {"ad", "Merkez"}}, 7, Json{{"id", 2}}}).dump());
  // A single card arrives as an object instead of an array, and the filter has to handle both
  // shapes.
  const Json banka = Json{{"id", 3}, {"bakiye", 1.0}};
  EXPECT_EQ(kasiyer_suz("/api/k/banka/3", banka).dump(), "{\"id\":3}");
  // Stock loses its purchase price but keeps the selling price and quantity, so the hidden fields
  // depend on the table in the path.
  const Json stok = Json{{"id", 5}, {"alis_fiyat", 3.0}, {"satis_fiyat", 5.0}, {"miktar", 2.0}};
  EXPECT_EQ(kasiyer_suz("/api/k/stok/5", stok).dump(),
            Json({{"id", 5}, {"satis_fiyat", 5.0}, {"miktar", 2.0}}).dump());
  // Current accounts and groups keep everything.
  const Json cari = Json::array({Json{{"id", 1}, {"bakiye", -4.0}, {"alis_fiyat", 1}}});
  EXPECT_EQ(kasiyer_suz("/api/k/cari", cari), cari);
  EXPECT_EQ(kasiyer_suz("/api/k/grup", cari), cari);

  // Cost shows up at two depths here: alis_fiyat inside stok and birim_fiyat in the rows of
  // satirlar. Both must go, while toplam and the non-object row 4 stay.
  const Json ekstre = Json{{"stok", {{"ad", "Çay"}, {"alis_fiyat", 2.0}}},
                           {"satirlar", Json::array({Json{{"miktar", 1}, {"birim_fiyat", 3.0}}, 4})},
                           {"toplam", 1}};
  EXPECT_EQ(kasiyer_suz("/api/rapor/stok_ekstre", ekstre).dump(),
            Json({{"stok", {{"ad", "Çay"}}}, {"satirlar", Json::array({Json{{"miktar", 1}}, 4})}, {"toplam", 1}})
                .dump());
  // A null where the list of rows is expected must come back unchanged instead of raising an
  // error.
  const Json bos_satir = Json{{"satirlar", nullptr}};
  EXPECT_EQ(kasiyer_suz("/api/rapor/stok_ekstre", bos_satir), bos_satir);
  // The same body under another report's path keeps its prices, which shows that the path and not
  // the field names triggers the filter.
  EXPECT_EQ(kasiyer_suz("/api/rapor/cari_ekstre", ekstre), ekstre);

  // The cheque entries are dropped from the lists and sayi is counted again from gecikmis and
  // bugun. Before, 2 + 1 gives 3; after, 1 + 0 gives 1. The entries left in yaklasan and stok do
  // not count towards it.
  const Json panel = Json::parse(R"({"gecikmis": [{"kaynak": "cek", "id": 1}, {"kaynak": "fatura", "id": 2}],
    "sayi": 3, "bugun": [{"kaynak": "cek", "id": 3}], "yaklasan": [{"kaynak": "elle"}, {"kaynak": "cek"}],
    "stok": [{"kaynak": "stok"}]})");
  EXPECT_EQ(kasiyer_suz("/api/hatirlatmalar", panel).dump(),
            Json::parse(R"({"gecikmis": [{"kaynak": "fatura", "id": 2}], "sayi": 1, "bugun": [],
              "yaklasan": [{"kaynak": "elle"}], "stok": [{"kaynak": "stok"}]})").dump());
  // A null list counts as zero, and sayi is written even though the input had none.
  EXPECT_EQ(kasiyer_suz("/api/hatirlatmalar", Json{{"gecikmis", nullptr}})["sayi"], 0);
  EXPECT_EQ(kasiyer_suz("/api/belge", Json("metin")), Json("metin"));
}

namespace {

// Counts handler runs, so the test can tell a request stopped by the gate from one whose answer
// was merely replaced. r_hata does not count itself.
int _calisti = 0;
// Sends back the query as it stands after the gate, which makes the narrowing visible to an HTTP
// client.
Yanit r_yanki(Baglam& c) {
  ++_calisti;
  Json q = Json::object();
  for (const auto& [k, v] : c.q) q[k] = v;
  return Json{{"q", q}, {"m", c.m}};
}
// Returns both sensitive fields whatever table is asked for, so a field missing from the answer
// was taken out by the filter.
Yanit r_kart(Baglam& c) {
  ++_calisti;
  return Json{{"id", 5}, {"tur", c.m[0]}, {"alis_fiyat", 3.0}, {"bakiye", 9.0}, {"satis_fiyat", 5.0}};
}
Yanit r_hata(Baglam&) { throw Hata("stok_id gerekli", 400); }

}  // namespace

TEST(KasiyerUctanUca, SunucudaKapiVeSuzgec) {
  const std::string K = "/api/k/(cari|stok|kasa|banka|grup)";
  TestSunucu s({},
               {test_rota("GET", "/api/durum", Yetki::acik, r_yanki),
                test_rota("GET", K + "/(\\d+)", Yetki::oturum, r_kart),
                test_rota("GET", "/api/belge", Yetki::oturum, r_yanki),
                test_rota("GET", "/api/belge/(\\d+)", Yetki::oturum, r_yanki),
                test_rota("GET", "/api/cek", Yetki::oturum, r_yanki),
                test_rota("GET", "/api/rapor/(\\w+)", Yetki::oturum, r_hata),
                test_rota("GET", "/api/yedekler", Yetki::yonetici, r_yanki)},
               false);
  TestOturum kas = s.oturum_olustur("kasiyer");
  const std::string yon = s.oturum_hazirla("yonetici", false);
  // This administrator shares the cashier's company, so differences between their answers come
  // from the role and not from the company.
  const std::string yon_firmali =
      s.oturum_olustur("yonetici", true, kas.firma_id).token;
  Baglanti con = s.baglan();
  con.calistir("INSERT INTO belge(id, firma_id, tur, yon, no, tarih, olusturan) VALUES(17, ?, 'fatura', 'alis', 'A', '2026-01-01', 'x')",
               Json::array({*kas.firma_id}));
  // The server reads through other connections, which cannot see document 17 until it is
  // committed. Without this the cashier would get 404 instead of the 403 expected below.
  con.commit();

  _calisti = 0;
  Cevap liste = s.get("/api/belge?tur=fatura&yon=alis", kas.token);
  EXPECT_EQ(liste.json()["q"].dump(), Json({{"tur", "fatura"}, {"yon", "satis,satis_iade"}}).dump());
  Cevap belge = s.get("/api/belge/17", kas.token);
  EXPECT_EQ(belge.durum, 403);
  EXPECT_EQ(belge.json()["hata"], RET);
  EXPECT_EQ(s.get("/api/cek", kas.token).json()["hata"], RET);
  EXPECT_EQ(s.get("/api/rapor/kdv", kas.token).json()["hata"], RET);
  // Four requests were sent and one was counted: the list ran, while document 17, the cheques and
  // the kdv report were refused.
  EXPECT_EQ(_calisti, 1);  // refused requests never reach the handler
  // The filter runs on results only: the handler's own error comes through.
  EXPECT_EQ(s.get("/api/rapor/stok_ekstre", kas.token).json()["hata"], "stok_id gerekli");
  // The route's own demand for an administrator answers here, with its own text instead of the
  // cashier refusal.
  EXPECT_EQ(s.get("/api/yedekler", kas.token).json()["hata"], "Bu işlem için yönetici yetkisi gerekir");

  Json stok = s.get("/api/k/stok/5", kas.token).json();
  EXPECT_FALSE(stok.contains("alis_fiyat"));
  // The handler gave bakiye for stock as well, and it stays: that field is hidden for cash and
  // bank accounts, not for stock.
  EXPECT_TRUE(stok.contains("bakiye"));
  EXPECT_FALSE(s.get("/api/k/kasa/5", kas.token).json().contains("bakiye"));
  EXPECT_TRUE(s.get("/api/k/cari/5", kas.token).json().contains("bakiye"));
  // Other roles see everything and keep their query.
  EXPECT_TRUE(s.get("/api/k/stok/5", yon_firmali).json().contains("alis_fiyat"));
  EXPECT_EQ(s.get("/api/belge?yon=alis", yon_firmali).json()["q"]["yon"], "alis");
  // The very document refused to the cashier above opens for an administrator of the same company.
  EXPECT_EQ(s.get("/api/belge/17", yon_firmali).durum, 200);
  EXPECT_EQ(s.get("/api/yedekler", yon).durum, 200);
  // Without a session nobody is a cashier.
  EXPECT_EQ(s.get("/api/durum").durum, 200);
}
