// Power cuts and disk faults swept over every write and sync of the saving
// paths: a document, a money transaction with its cheque and the cheque's
// collection, a quick sale and a stock count. After a cut the file must be
// sound, every answered save whole, and the books must add up; after a full
// disk or an I/O error the request is refused in plain words, nothing of it
// is stored, reads go on and the same save succeeds once the fault is gone.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>
#include <cmath>
#include <iostream>

#include "dayaniklilik/ortam.h"
#include "ortak/gecici.h"

namespace {

// Row ids of the cards that SetUp inserts. They stay valid in each copy of the prepared folder,
// because a copy carries the same database rows.
struct Kimlik {
  int64_t firma = 0, cari = 0, stok = 0, stok2 = 0, kasa = 0, banka = 0;
};

// One saving path: `tekrar` requests in a row; request i answered 200 is
// checked whole by `tam`; `iz` is a picture of every row the path writes.
struct Yol {
  // Printed in traces and summaries, and also compared by the concurrent test to recognise the
  // stock count path, so changing that text there needs the same change here.
  std::string ad;
  int tekrar;
  // `onceki` holds the answers of requests 0 to i-1, so that a request can refer to a row an
  // earlier one made. The concurrent test passes an empty list, which rules out paths that read
  // it.
  std::function<Cevap(Ortam&, const Kimlik&, int i, const std::vector<Json>& onceki)> istek;
  std::function<void(Baglanti&, const Kimlik&, int i, const Json& cevap)> tam;
  // The picture must change whenever a request of the path stores something. It is compared before
  // and after a refused request, so a table left out of it would hide leftover rows.
  std::function<Json(Baglanti&)> iz;
  // Checks that need to know how many requests were answered (may be empty).
  std::function<void(Baglanti&, const Kimlik&, size_t cevaplanan)> son;
};

Json satirlar_json(Baglanti& con, const std::string& sql) {
  Sorgu q = con.calistir(sql);
  return q.hepsi();
}

// What must hold in every state the file can be found in.
void defter_tutarli(Baglanti& con) {
  // The checks below share one form: the query selects the rows that break a rule, so an empty
  // array is the passing result and a failure prints the offending ids.
  EXPECT_EQ(tek_satir(con, "PRAGMA integrity_check")["integrity_check"], "ok");
  EXPECT_EQ(satirlar_json(con, "PRAGMA foreign_key_check"), Json::array());
  EXPECT_EQ(satirlar_json(con, "SELECT id FROM belge b WHERE NOT EXISTS "
                               "(SELECT 1 FROM belge_satir s WHERE s.belge_id=b.id)"),
            Json::array())
      << "a document without its lines";
  // The inner join drops documents that have no lines, which the query before this one reports.
  // The tolerance of 0.005 absorbs floating point noise in the sums while still catching a
  // difference of one hundredth.
  EXPECT_EQ(satirlar_json(con, "SELECT b.id FROM belge b JOIN belge_satir s ON s.belge_id=b.id GROUP BY b.id "
                               "HAVING abs(b.kdv_toplam - sum(s.kdv_tutar)) > 0.005"),
            Json::array())
      << "a document whose VAT differs from its lines";
  EXPECT_EQ(satirlar_json(con, "SELECT id FROM finans WHERE hesap_tur IN ('cek','senet') AND "
                               "(cek_id IS NULL OR NOT EXISTS (SELECT 1 FROM cek WHERE cek.id=finans.cek_id))"),
            Json::array())
      << "a money row without its cheque";
  EXPECT_EQ(satirlar_json(con, "SELECT id FROM cek WHERE NOT EXISTS (SELECT 1 FROM finans f WHERE f.cek_id=cek.id)"),
            Json::array())
      << "a cheque without its money row";
  // Both sides are truth values, so the comparison catches both directions: a cheque marked
  // collected without a collection row, and a collection row whose cheque was not marked.
  EXPECT_EQ(satirlar_json(con, "SELECT c.id FROM cek c WHERE (c.durum='tahsil') != EXISTS "
                               "(SELECT 1 FROM finans f WHERE f.cek_id=c.id AND f.tur='cek_tahsil')"),
            Json::array())
      << "a cheque whose state differs from its collection";
  // Quick sales are recognised by their description text alone. The payment must match the amount
  // due, so a sale stored with a partial or missing collection is reported.
  EXPECT_EQ(satirlar_json(con, "SELECT id FROM belge b WHERE b.aciklama='Hızlı satış (POS)' AND NOT EXISTS "
                               "(SELECT 1 FROM finans f WHERE f.belge_id=b.id AND abs(f.tutar-b.odenecek)<0.005)"),
            Json::array())
      << "a quick sale without its collection";
}

// Every balance the card routes answer equals the sum of its movements.
void bakiyeler_tutarli(Ortam& o, Baglanti& con, const Kimlik& k) {
  struct B {
    std::string yol, sql;
    int64_t id;
    // Name of the field in the route's answer that holds the balance; the stock card answers a
    // quantity instead.
    const char* alan;
  };
  const std::vector<B> liste = {
      {"/api/k/kasa/", "SELECT coalesce(sum(giris-cikis),0) AS t FROM v_hesap_hareket WHERE hesap_tur='kasa' AND hesap_id=?",
       k.kasa, "bakiye"},
      {"/api/k/banka/", "SELECT coalesce(sum(giris-cikis),0) AS t FROM v_hesap_hareket WHERE hesap_tur='banka' AND hesap_id=?",
       k.banka, "bakiye"},
      {"/api/k/cari/", "SELECT coalesce(sum(borc-alacak),0) AS t FROM v_cari_hareket WHERE cari_id=?", k.cari, "bakiye"},
      {"/api/k/stok/", "SELECT coalesce(sum(giris-cikis),0) AS t FROM v_stok_hareket WHERE stok_id=?", k.stok, "miktar"},
  };
  for (const B& b : liste) {
    Cevap c = o.get(b.yol + std::to_string(b.id));
    // The assertion leaves only this function, so the calling sweep goes on to clean up its copy
    // and stops at its next HasFailure check.
    ASSERT_EQ(c.durum, 200) << b.yol << c.govde;
    const double t = tek_satir(con, b.sql, Json::array({b.id}))["t"].get<double>();
    EXPECT_NEAR(c.json()[b.alan].get<double>(), t, 0.005) << b.yol;
  }
}

// Falls back to the raw body when the answer has no error text, so that a failed comparison shows
// what was really answered.
std::string hata_metni(const Cevap& c) {
  Json j = c.json();
  return j.is_object() && j.contains("hata") && j["hata"].is_string() ? j["hata"].get<std::string>() : c.govde;
}

// SetUp prepares one template folder per test, and each fault point works on its own copy, since a
// cut or a refused save may leave the file changed. The fault plan and step counter belong to
// HataVfs and not to a copy, so the sweeps open the copy first, then arm the fault, and clear it
// before the checks that need a working disk.
class Kesinti : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HataVfs::kur(); }

  void SetUp() override {
    // The program's error reports of thousands of refused requests.
    eski_cerr_ = std::cerr.rdbuf(sessiz_.rdbuf());
    // A test that stopped early may have left a fault armed, and the inserts below must run
    // without one.
    HataVfs::temizle();
    sablon_ = calisma_.yol() / "sablon";
    fs::create_directories(sablon_);
    Ortam o(sablon_);
    o.ac();
    Baglanti con = o.db().baglan();
    k_.firma = con.calistir("INSERT INTO firma(unvan) VALUES('Dayanıklı Ticaret')").son_id();
    con.calistir("INSERT INTO kullanici(ad,kullanici_adi,sifre_hash,tuz,rol,aktif) "
                 "VALUES('Yönetici','yonetici','x','y','yonetici',1)");
    const int64_t kul = tek_satir(con, "SELECT id FROM kullanici")["id"].get<int64_t>();
    token_ = yeni_token();
    // The table holds a digest while the requests send the token itself. The end lies ten session
    // lengths ahead, which keeps the session away from the renewal that happens near its end and
    // would add writes to the counted steps.
    con.calistir("INSERT INTO oturum(token,kullanici_id,firma_id,bitis) VALUES(?,?,?,?)",
                 Json::array({oturum_ozeti(token_), kul, k_.firma, unix_simdi() + 10 * OTURUM_SURE}));
    k_.cari = con.calistir("INSERT INTO cari(firma_id,kod,unvan) VALUES(?,'C1','Akın Gıda')",
                           Json::array({k_.firma})).son_id();
    k_.stok = con.calistir("INSERT INTO stok(firma_id,kod,ad) VALUES(?,'S1','Çay')", Json::array({k_.firma})).son_id();
    k_.stok2 = con.calistir("INSERT INTO stok(firma_id,kod,ad) VALUES(?,'S2','Şeker')", Json::array({k_.firma})).son_id();
    k_.kasa = con.calistir("INSERT INTO kasa(firma_id,kod,ad) VALUES(?,'K1','Merkez Kasa')", Json::array({k_.firma})).son_id();
    k_.banka = con.calistir("INSERT INTO banka(firma_id,kod,ad) VALUES(?,'B1','Ziraat')", Json::array({k_.firma})).son_id();
    // The quick sale requests name no cash account, so the firm needs a default one for their
    // collection.
    con.calistir("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({k_.kasa, k_.firma}));
    con.commit();
    // Connection and program are closed before the folder is copied, so that the copies are taken
    // from files nobody is writing to.
    con.kapat();
    o.kapat();
  }
  void TearDown() override {
    HataVfs::temizle();
    // The old buffer has to go back before `sessiz_` is destroyed, otherwise std::cerr would keep
    // pointing at a buffer that no longer exists.
    std::cerr.rdbuf(eski_cerr_);
  }

  // A fresh copy of the prepared folder.
  std::unique_ptr<Ortam> kopya() {
    const fs::path hedef = calisma_.yol() / ("k" + std::to_string(++sayac_));
    fs::copy(sablon_, hedef, fs::copy_options::recursive);
    auto o = std::make_unique<Ortam>(hedef);
    o->token = token_;
    return o;
  }
  void sil(Ortam& o) {
    // The program lets go of its files before they are deleted. Errors of the deletion are
    // ignored, as a folder left behind says nothing about the behaviour under test.
    o.kapat();
    std::error_code ec;
    fs::remove_all(o.klasor(), ec);
  }

  // Runs the path without faults; answers the step count after each request.
  std::vector<int64_t> kuru_calisma(const Yol& y) {
    auto o = kopya();
    o->ac();
    // Cleared after the program has opened, so that the start-up steps are not counted and step 1
    // is the first step of the first request.
    HataVfs::temizle();
    std::vector<Json> cevaplar;
    std::vector<int64_t> adimlar;
    for (int i = 0; i < y.tekrar; ++i) {
      Cevap c = y.istek(*o, k_, i, cevaplar);
      EXPECT_EQ(c.durum, 200) << y.ad << " " << i << ": " << c.govde;
      cevaplar.push_back(c.json());
      // The counts are cumulative. They are read right after each answer, before the checks below
      // open a connection of their own.
      adimlar.push_back(HataVfs::adim());
    }
    Baglanti con = o->db().baglan();
    defter_tutarli(con);
    for (size_t i = 0; i < cevaplar.size(); ++i) y.tam(con, k_, int(i), cevaplar[i]);
    if (y.son) y.son(con, k_, cevaplar.size());
    con.kapat();
    sil(*o);
    return adimlar;
  }

  // A power cut at about `kisa` steps of the whole path (every step on
  // request), and one after its last step, when only what was never
  // synced is lost.
  void kesinti_taramasi(const Yol& y, int64_t kisa) {
    const std::vector<int64_t> adimlar = kuru_calisma(y);
    // Without a clean dry run the step counts mean nothing, so no fault points are derived from
    // them.
    if (HasFailure()) return;
    const int64_t toplam = adimlar.back();
    int64_t denenen = 0, kesilen = 0, cevaplanan = 0;
    for (const int64_t n : noktalar(toplam + 1, kisa)) {
      if (HasFailure()) break;
      SCOPED_TRACE(y.ad + ": kesinti adımı " + std::to_string(n));
      auto o = kopya();
      o->ac();
      // Armed only after the start-up, which matches the counting of the dry run; step n therefore
      // falls inside the requests.
      HataVfs::kesinti(n);
      std::vector<Json> cevaplar;
      for (int i = 0; i < y.tekrar; ++i) {
        Cevap c = y.istek(*o, k_, i, cevaplar);
        // A refusal is acceptable only once the power is gone. The loop then ends, because later
        // requests of a path may build on the one that failed.
        if (c.durum != 200) {
          EXPECT_TRUE(HataVfs::kesildi()) << c.govde;
          break;
        }
        cevaplar.push_back(c.json());
      }
      ++denenen;
      kesilen += HataVfs::kesildi();
      // The order matters: the program is closed first, then the unsynced writes are dropped from
      // the files, and only then is the database opened again to recover from what is left.
      o->kapat();
      HataVfs::kesintiyi_uygula();
      o->ac();  // the start-up after the power came back
      Baglanti con = o->db().baglan();
      defter_tutarli(con);
      // Only answered requests are required to be present. The one that was cut off may be stored
      // or missing, but if it is stored the bookkeeping checks above demand that it is whole.
      for (size_t i = 0; i < cevaplar.size(); ++i) y.tam(con, k_, int(i), cevaplar[i]);
      if (y.son) y.son(con, k_, cevaplar.size());
      bakiyeler_tutarli(*o, con, k_);
      cevaplanan += int64_t(cevaplar.size());
      con.kapat();
      sil(*o);
    }
    std::cout << "[kesinti] " << y.ad << ": " << toplam << " adım, " << denenen << " kesinti denendi, " << kesilen
              << " kesildi, " << cevaplanan << " cevaplanmış kayıt denetlendi" << std::endl;
  }

  // A full disk (kept until cleared) or a single I/O error at about `kisa`
  // steps of each request of the path (every step on request).
  void hata_taramasi(const Yol& y, int kod, bool kalici, int64_t kisa) {
    const std::vector<int64_t> adimlar = kuru_calisma(y);
    if (HasFailure()) return;
    int64_t denenen = 0, reddedilen = 0;
    for (int i = 0; i < y.tekrar && !HasFailure(); ++i) {
      // The dry run gives running totals, so the steps of one request are the difference to the
      // one before. With totals 12 and 30, request 1 owns 18 steps and its faults are planned at 1
      // to 18.
      const int64_t bas = i == 0 ? 0 : adimlar[size_t(i - 1)];
      const int64_t adet = adimlar[size_t(i)] - bas;
      for (const int64_t n : noktalar(adet, kisa)) {
      if (HasFailure()) break;
        SCOPED_TRACE(y.ad + ": istek " + std::to_string(i) + ", hata adımı " + std::to_string(n));
        auto o = kopya();
        o->ac();
        std::vector<Json> cevaplar;
        // The earlier requests are replayed without a fault, so that request i meets the same
        // books as in the dry run and its steps can be counted from one again.
        for (int j = 0; j < i; ++j) {
          Cevap c = y.istek(*o, k_, j, cevaplar);
          ASSERT_EQ(c.durum, 200) << c.govde;
          cevaplar.push_back(c.json());
        }
        // Opened before the fault is armed and kept open, so that the same connection gives the
        // picture before and after the request.
        Baglanti con = o->db().baglan();
        const Json once = y.iz(con);
        HataVfs::hata(n, kod, kalici);
        Cevap c = y.istek(*o, k_, i, cevaplar);
        ++denenen;
        if (c.durum == 200) {
          // The fault came after the save was made durable.
          y.tam(con, k_, i, c.json());
        } else {
          ++reddedilen;
          // Makes sure the refusal came from the planned fault and not from an unrelated error in
          // the request.
          EXPECT_GE(HataVfs::verilen_hata(), 1);
          // The low byte of an SQLite result code is its primary code, so extended codes are
          // sorted the same way: a full disk answers 507, an I/O error 503.
          EXPECT_EQ(c.durum, (kod & 0xff) == SQLITE_FULL ? 507 : 503) << c.govde;
          EXPECT_EQ(hata_metni(c), disk_hatasi_metni(kod)) << c.govde;
          // Compared before the fault is cleared. With a lasting fault, this query and the card
          // request below also show that reading works while writing still fails.
          EXPECT_EQ(y.iz(con), once) << "a refused save left rows behind";
          Cevap r = o->get("/api/k/cari/" + std::to_string(k_.cari));
          EXPECT_EQ(r.durum, 200) << "reads must go on: " << r.govde;
          HataVfs::temizle();
          // The same request with the same earlier answers is sent again, so the refused attempt
          // must not have left anything that blocks it.
          Cevap t = y.istek(*o, k_, i, cevaplar);
          ASSERT_EQ(t.durum, 200) << "the save once the disk is back: " << t.govde;
          y.tam(con, k_, i, t.json());
        }
        // Also needed after an accepted save, where a planned fault may not have been reached yet
        // and would otherwise strike during the checks.
        HataVfs::temizle();
        defter_tutarli(con);
        con.kapat();
        sil(*o);
      }
    }
    std::cout << "[disk hatası] " << y.ad << " (" << sqlite3_errstr(kod) << (kalici ? ", kalıcı" : ", bir kez")
              << "): " << denenen << " nokta denendi, " << reddedilen << " istek reddedildi" << std::endl;
  }

  std::ostringstream sessiz_;
  std::streambuf* eski_cerr_ = nullptr;
  GeciciKlasor calisma_;
  fs::path sablon_;
  Kimlik k_;
  std::string token_;
  // Numbers the copies, so that each gets a folder name not used before in this test.
  int sayac_ = 0;
};

// The VAT rate is fixed at 20 per cent, which is where the factor 1.2 in the document check comes
// from.
Json satir_json(double miktar, double fiyat, int64_t stok) {
  return {{"stok_id", stok}, {"aciklama", "Satır"}, {"miktar", miktar}, {"fiyat", fiyat}, {"kdv_oran", 20}};
}

Yol belge_yolu() {
  Yol y;
  y.ad = "belge";
  y.tekrar = 3;
  // The first quantity grows with i, so the three documents have different totals and an answer
  // tied to the wrong document is noticed.
  y.istek = [](Ortam& o, const Kimlik& k, int i, const std::vector<Json>&) {
    return o.post("/api/belge", {{"tur", "fatura"},
                                 {"yon", "satis"},
                                 {"tarih", "2025-03-15"},
                                 {"cari_id", k.cari},
                                 {"satirlar", {satir_json(1 + i, 100, k.stok), satir_json(2, 7.5, k.stok2)}}});
  };
  y.tam = [](Baglanti& con, const Kimlik&, int i, const Json& c) {
    const Json b = tek_satir(con, "SELECT b.no, (SELECT count(*) FROM belge_satir s WHERE s.belge_id=b.id) AS n, "
                                  "b.odenecek FROM belge b WHERE b.id=?",
                             Json::array({c["id"]}));
    ASSERT_TRUE(b.is_object()) << "answered document lost: " << c.dump();
    EXPECT_EQ(b["n"], 2);
    // Prices are net here. For i = 2 the lines are 3*100 and 2*7.5, together 315, and with VAT
    // 378.
    EXPECT_NEAR(b["odenecek"].get<double>(), ((1 + i) * 100 + 15) * 1.2, 0.005);
  };
  y.iz = [](Baglanti& con) {
    return satirlar_json(con, "SELECT (SELECT count(*) FROM belge) AS b, (SELECT count(*) FROM belge_satir) AS s");
  };
  return y;
}

// Even requests take in a cheque and odd ones collect the cheque of the request before. The pair
// covers both an insert spread over two tables and a change of an existing row.
Yol para_yolu() {
  Yol y;
  y.ad = "para ve çek";
  y.tekrar = 4;  // cheque in, its collection, cheque in, its collection
  y.istek = [](Ortam& o, const Kimlik& k, int i, const std::vector<Json>& onceki) {
    if (i % 2 == 0)
      return o.post("/api/finans", {{"tur", "tahsilat"},
                                    {"tutar", 250 + i},
                                    {"cari_id", k.cari},
                                    {"hesap_tur", "cek"},
                                    {"cek", {{"no", "C" + std::to_string(i)}, {"vade", "2025-06-30"}}}});
    Baglanti con = o.db().baglan();
    // The answer to the money request carries the id of the money row, so the cheque's own id is
    // looked up through it. The list must hold the answer i-1, or `at` throws.
    const Json cek = tek_satir(con, "SELECT cek_id FROM finans WHERE id=?", Json::array({onceki.at(size_t(i - 1))["id"]}));
    con.kapat();
    return o.post("/api/cek/" + std::to_string(cek["cek_id"].get<int64_t>()) + "/islem",
                  {{"islem", "tahsil"}, {"hesap_tur", "kasa"}, {"hesap_id", k.kasa}});
  };
  y.tam = [](Baglanti& con, const Kimlik&, int i, const Json& c) {
    if (i % 2 == 0) {
      const Json f = tek_satir(con, "SELECT f.tutar, c.tutar AS cek_tutar FROM finans f JOIN cek c ON c.id=f.cek_id "
                                    "WHERE f.id=?",
                               Json::array({c["id"]}));
      ASSERT_TRUE(f.is_object()) << "answered money row or its cheque lost: " << c.dump();
      EXPECT_EQ(f["tutar"], f["cek_tutar"]);
    } else {
      // The collection is checked through the cheque's state and not through the answer. Request 3
      // looks for the cheque C2 that request 2 took in.
      const Json n = tek_satir(con, "SELECT count(*) AS n FROM cek WHERE durum='tahsil' AND no=?",
                               Json::array({"C" + std::to_string(i - 1)}));
      EXPECT_EQ(n["n"], 1) << "answered cheque collection lost";
    }
  };
  // A count alone would miss the collection's effect on the cheque, which changes a state and adds
  // no cheque row, so the ids and states are joined into the picture.
  y.iz = [](Baglanti& con) {
    return satirlar_json(con, "SELECT (SELECT count(*) FROM finans) AS f, "
                              "(SELECT group_concat(id||durum) FROM cek) AS c");
  };
  return y;
}

Yol pos_yolu() {
  Yol y;
  y.ad = "hızlı satış";
  y.tekrar = 3;
  y.istek = [](Ortam& o, const Kimlik& k, int i, const std::vector<Json>&) {
    // The single line is wrapped with Json::array explicitly, because nested braces around one
    // element can be read as that element itself instead of a list of one.
    return o.post("/api/pos", {{"odeme", "nakit"},
                               {"satirlar", Json::array({{{"stok_id", k.stok}, {"miktar", 1 + i}, {"fiyat", 60}, {"kdv_oran", 20}}})}});
  };
  y.tam = [](Baglanti& con, const Kimlik&, int i, const Json& c) {
    const Json b = tek_satir(con, "SELECT b.odenecek, (SELECT sum(tutar) FROM finans f WHERE f.belge_id=b.id) AS odenen, "
                                  "(SELECT count(*) FROM belge_satir s WHERE s.belge_id=b.id) AS n FROM belge b WHERE b.id=?",
                             Json::array({c["id"]}));
    ASSERT_TRUE(b.is_object()) << "answered sale lost: " << c.dump();
    EXPECT_EQ(b["n"], 1);
    // Unlike in the document path, the price already contains the VAT: for i = 2 the amount due is
    // 3*60 = 180, and the collection must be the same.
    EXPECT_NEAR(b["odenecek"].get<double>(), 60.0 * (1 + i), 0.005);
    EXPECT_NEAR(b["odenen"].get<double>(), 60.0 * (1 + i), 0.005);
  };
  // Cards are counted too, so a refused sale may not leave a new customer card behind.
  y.iz = [](Baglanti& con) {
    return satirlar_json(con, "SELECT (SELECT count(*) FROM belge) AS b, (SELECT count(*) FROM finans) AS f, "
                              "(SELECT count(*) FROM cari) AS c");
  };
  return y;
}

// A sum over no rows is NULL in SQL, so coalesce turns an item without movements into zero before
// the value is read as a number.
double stok_miktari(Baglanti& con, int64_t stok) {
  return tek_satir(con, "SELECT coalesce(sum(giris-cikis),0) AS t FROM v_stok_hareket WHERE stok_id=?",
                   Json::array({stok}))["t"]
      .get<double>();
}

Yol sayim_yolu() {
  Yol y;
  y.ad = "stok sayımı";
  y.tekrar = 3;
  y.istek = [](Ortam& o, const Kimlik& k, int i, const std::vector<Json>&) {
    // A count states the quantity found, not a change: the three requests bring the stock to 10,
    // 15 and 20.
    return o.post("/api/stokhareket", {{"stok_id", k.stok}, {"tur", "sayim"}, {"miktar", 10 + 5 * i}});
  };
  y.tam = [](Baglanti& con, const Kimlik&, int, const Json& c) {
    // Only the row's existence is checked here, since later counts move the quantity on; the
    // quantity itself is left to `son`.
    EXPECT_TRUE(tek_satir(con, "SELECT id FROM stok_hareket WHERE id=?", Json::array({c["id"]})).is_object())
        << "answered count lost: " << c.dump();
  };
  y.son = [](Baglanti& con, const Kimlik& k, size_t n) {
    // The last answered count stands, or the next one when its answer
    // was lost on the way but its commit was made durable.
    const double m = stok_miktari(con, k.stok);
    // With two answered counts the stock must be 15, or 20 if the third was stored without its
    // answer arriving. With none it must be 0 or 10.
    const double son = n == 0 ? 0 : 10 + 5 * double(n - 1);
    const double sonraki = 10 + 5 * double(n);
    EXPECT_TRUE(std::abs(m - son) < 1e-9 || std::abs(m - sonraki) < 1e-9) << m << " after " << n << " counts";
  };
  y.iz = [](Baglanti& con) { return satirlar_json(con, "SELECT count(*) AS n FROM stok_hareket"); };
  return y;
}

struct Tarama {
  const char* ad;
  Yol (*yol)();
};
const Tarama YOLLAR[] = {{"belge", belge_yolu}, {"para", para_yolu}, {"pos", pos_yolu}, {"sayim", sayim_yolu}};

}  // namespace

TEST_F(Kesinti, KesintidenSonraKayitlarYerinde) {
  for (const Tarama& t : YOLLAR) {
    SCOPED_TRACE(t.ad);
    kesinti_taramasi(t.yol(), 24);
  }
}

TEST_F(Kesinti, DiskDoluykenKayitReddedilirVeYerAcilincaYapilir) {
  for (const Tarama& t : YOLLAR) {
    SCOPED_TRACE(t.ad);
    // The fault lasts until it is cleared, so a retry inside the program cannot get past it.
    hata_taramasi(t.yol(), SQLITE_FULL, true, 8);
  }
}

TEST_F(Kesinti, GirdiCiktiHatasiTekIstegiDurdurur) {
  for (const Tarama& t : YOLLAR) {
    SCOPED_TRACE(t.ad);
    // The fault strikes once, so what follows in the same request already meets a working disk and
    // must not turn the failed save into a partial one.
    hata_taramasi(t.yol(), SQLITE_IOERR, false, 8);
  }
}

namespace {

// The names in a folder (none when it is missing), sorted.
std::vector<std::string> adlar(const fs::path& klasor) {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& g : fs::directory_iterator(klasor, ec)) v.push_back(g.path().filename().string());
  // Directory order is unspecified, and callers compare two listings for equality.
  std::sort(v.begin(), v.end());
  return v;
}

void dosya_yaz(const fs::path& p, const std::string& icerik) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary that is closed at the end of the statement, so the content is in the
  // file when the function returns.
  std::ofstream(p, std::ios::binary) << icerik;
}

// Every automatic backup in `klasor` is a whole database.
void yedekler_butun(const fs::path& klasor) {
  for (const std::string& ad : adlar(klasor)) {
    // The length is tested before the ending is compared, because the subtraction would wrap round
    // for a shorter name. Files with other endings are not counted as backups.
    if (ad.rfind("otomatik_2099", 0) == 0 || ad.size() < 3 || ad.compare(ad.size() - 3, 3, ".db") != 0) continue;
    if (ad.rfind("otomatik_2024", 0) == 0) continue;  // the placed old names
    Baglanti k = Baglanti::ac((klasor / ad).string(), 1000);
    EXPECT_EQ(tek_satir(k, "PRAGMA integrity_check")["integrity_check"], "ok") << ad;
    // The prepared books hold one card, so a backup that opens but is empty fails here.
    EXPECT_GE(tek_satir(k, "SELECT count(*) AS n FROM cari")["n"].get<int64_t>(), 1) << ad;
  }
}

}  // namespace

// A backup with its rotation and the copy to a chosen second folder: a
// fault anywhere in it is answered in plain words, leaves no new file in
// either folder and deletes none; the next backup succeeds.
TEST_F(Kesinti, YedekHatasiDosyaBirakmazRotasyonSilmez) {
  // Old automatic backups of one month, most of which the rotation deletes.
  auto hazirla = [&](Ortam& o) {
    // The second folder lies beside the copy and not inside it, so `sil` does not remove it and
    // each use below has to delete it separately.
    const fs::path usb = o.klasor().string() + "_usb";
    fs::create_directories(usb);
    for (int g = 1; g <= 9; ++g) {
      const std::string ad = "otomatik_202401" + std::string(g < 10 ? "0" : "") + std::to_string(g) + "_120000.db";
      // The old backups hold plain text and no database. The rotation is expected to go by their
      // names, and the wholeness check skips them.
      dosya_yaz(o.klasor() / "yedek" / ad, "eski");
      dosya_yaz(usb / "Polvarine Yedek" / ad, "eski");
    }
    Baglanti con = o.db().baglan();
    meta_yaz(con, "yedek_ikinci_tur", "klasor");
    meta_yaz(con, "yedek_ikinci", usb.string());
    con.commit();
    return usb / "Polvarine Yedek";
  };
  auto yedekle = [&](Ortam& o) { return o.post("/api/yedek-simdi", Json::object()); };

  int64_t toplam = 0;
  {
    auto o = kopya();
    o->ac();
    const fs::path ikinci = hazirla(*o);
    HataVfs::temizle();
    Cevap c = yedekle(*o);
    ASSERT_EQ(c.durum, 200) << c.govde;
    // Read before the checks, so the total covers the backup request alone and can serve as the
    // range of the fault points.
    toplam = HataVfs::adim();
    const std::string ad = c.json()["sonuc"]["dosya"];
    // A failure of the second copy has a field of its own in the answer, so status 200 alone would
    // not prove that both copies were made.
    EXPECT_EQ(c.json()["sonuc"]["ikinci_hata"], "");
    EXPECT_TRUE(fs::exists(o->klasor() / "yedek" / ad));
    EXPECT_TRUE(fs::exists(ikinci / ad));
    // Nine old files and one new one make ten, so a smaller number shows that at least one was
    // deleted.
    EXPECT_LT(adlar(o->klasor() / "yedek").size(), 10u) << "the rotation deleted nothing";
    yedekler_butun(o->klasor() / "yedek");
    yedekler_butun(ikinci);
    sil(*o);
    fs::remove_all(ikinci.parent_path());
  }
  int64_t reddedilen = 0, denenen = 0;
  for (const auto& [kod, kalici] : {std::pair{SQLITE_FULL, true}, std::pair{SQLITE_IOERR, false}}) {
    for (const int64_t n : noktalar(toplam, 16)) {
      if (HasFailure()) break;
      SCOPED_TRACE(std::string(sqlite3_errstr(kod)) + ", adım " + std::to_string(n));
      auto o = kopya();
      o->ac();
      const fs::path ikinci = hazirla(*o);
      // Both listings are taken after the old files are placed and before the fault is armed. An
      // equal listing afterwards proves that nothing was added and nothing rotated away.
      const auto yerel_once = adlar(o->klasor() / "yedek");
      const auto ikinci_once = adlar(ikinci);
      HataVfs::hata(n, kod, kalici);
      Cevap c = yedekle(*o);
      ++denenen;
      if (c.durum != 200) {
        ++reddedilen;
        EXPECT_EQ(hata_metni(c), disk_hatasi_metni(kod)) << c.govde;
        EXPECT_EQ(adlar(o->klasor() / "yedek"), yerel_once) << "a failed backup left a file or rotated";
        EXPECT_EQ(adlar(ikinci), ikinci_once);
        EXPECT_EQ(o->get("/api/yedekler").durum, 200);
        HataVfs::temizle();
        c = yedekle(*o);
        EXPECT_EQ(c.durum, 200) << "the backup once the disk is back: " << c.govde;
      }
      HataVfs::temizle();
      yedekler_butun(o->klasor() / "yedek");
      yedekler_butun(ikinci);
      Baglanti con = o->db().baglan();
      defter_tutarli(con);
      con.kapat();
      sil(*o);
      fs::remove_all(ikinci.parent_path());
    }
  }
  std::cout << "[disk hatası] yedek: " << toplam << " adım, " << denenen << " nokta denendi, " << reddedilen
            << " reddedildi" << std::endl;

  // Power cuts: the live books stay sound and every backup under a
  // backup name is whole.
  int64_t kesilen = 0;
  for (const int64_t n : noktalar(toplam + 1, 16)) {
      if (HasFailure()) break;
    SCOPED_TRACE("kesinti adımı " + std::to_string(n));
    auto o = kopya();
    o->ac();
    const fs::path ikinci = hazirla(*o);
    HataVfs::kesinti(n);
    // The answer is not looked at, because a cut may fall before or after it. What counts is the
    // state of both folders once the power is back.
    yedekle(*o);
    kesilen += HataVfs::kesildi();
    o->kapat();
    HataVfs::kesintiyi_uygula();
    o->ac();
    Baglanti con = o->db().baglan();
    defter_tutarli(con);
    con.kapat();
    yedekler_butun(o->klasor() / "yedek");
    yedekler_butun(ikinci);
    sil(*o);
    fs::remove_all(ikinci.parent_path());
  }
  std::cout << "[kesinti] yedek: " << kesilen << " kesinti denendi" << std::endl;
}

// A restore of an uploaded backup: after a fault the books are the old
// ones, whole; after a power cut either the old or the restored ones,
// never a mixture.
TEST_F(Kesinti, GeriYuklemeYaEskiYaYeniKitaplar) {
  std::string yedek;
  {
    // This works on the template itself. The backup is taken first and the card C9 added
    // afterwards, so every later copy starts with C1 and C9 while the backup knows only C1. The
    // list of codes therefore tells old books from restored ones.
    Ortam o(sablon_);
    o.token = token_;
    o.ac();
    Cevap c = o.get("/api/yedek");
    ASSERT_EQ(c.durum, 200) << c.govde;
    yedek = c.govde;
    Baglanti con = o.db().baglan();
    con.calistir("INSERT INTO cari(firma_id,kod,unvan) VALUES(?,'C9','Sonradan Gelen')", Json::array({k_.firma}));
    con.commit();
    con.kapat();
    o.kapat();
  }
  auto yukle = [&](Ortam& o) {
    return o.istek("POST", "/api/geri-yukle", yedek, {{"Content-Type", "application/octet-stream"}});
  };
  auto kodlar = [](Ortam& o) {
    Baglanti con = o.db().baglan();
    // The inner query sorts the codes first, so the joined text can be compared with a fixed
    // string.
    const Json r = tek_satir(con, "SELECT group_concat(kod) AS k FROM (SELECT kod FROM cari ORDER BY kod)");
    return r["k"].get<std::string>();
  };
  int64_t toplam = 0;
  {
    auto o = kopya();
    o->ac();
    HataVfs::temizle();
    Cevap c = yukle(*o);
    ASSERT_EQ(c.durum, 200) << c.govde;
    toplam = HataVfs::adim();
    EXPECT_EQ(kodlar(*o), "C1");
    sil(*o);
  }
  int64_t denenen = 0, reddedilen = 0, kesilen = 0, yeni = 0;
  for (const auto& [kod, kalici] : {std::pair{SQLITE_FULL, true}, std::pair{SQLITE_IOERR, false}}) {
    for (const int64_t n : noktalar(toplam, 12)) {
      if (HasFailure()) break;
      SCOPED_TRACE(std::string(sqlite3_errstr(kod)) + ", adım " + std::to_string(n));
      auto o = kopya();
      o->ac();
      HataVfs::hata(n, kod, kalici);
      Cevap c = yukle(*o);
      ++denenen;
      if (c.durum != 200) {
        ++reddedilen;
        EXPECT_EQ(hata_metni(c), disk_hatasi_metni(kod)) << c.govde;
        EXPECT_EQ(kodlar(*o), "C1,C9") << "a failed restore changed the books";
        // A refused restore signs nobody out.
        Cevap r = o->get("/api/k/cari/" + std::to_string(k_.cari));
        EXPECT_EQ(r.durum, 200) << r.govde;
        HataVfs::temizle();
        c = yukle(*o);
        EXPECT_EQ(c.durum, 200) << "the restore once the disk is back: " << c.govde;
      }
      HataVfs::temizle();
      // Holds on both ways here: either the first restore was accepted despite the fault, or the
      // repeated one succeeded.
      EXPECT_EQ(kodlar(*o), "C1");
      Baglanti con = o->db().baglan();
      defter_tutarli(con);
      con.kapat();
      sil(*o);
    }
  }
  for (const int64_t n : noktalar(toplam + 1, 12)) {
      if (HasFailure()) break;
    SCOPED_TRACE("kesinti adımı " + std::to_string(n));
    auto o = kopya();
    o->ac();
    HataVfs::kesinti(n);
    Cevap c = yukle(*o);
    kesilen += HataVfs::kesildi();
    o->kapat();
    HataVfs::kesintiyi_uygula();
    o->ac();
    const std::string k = kodlar(*o);
    // An answered restore must survive the cut. An unanswered one may have taken effect or not, so
    // the check after this accepts both sets of books.
    if (c.durum == 200) {
      EXPECT_EQ(k, "C1") << "an answered restore was lost";
    }
    EXPECT_TRUE(k == "C1" || k == "C1,C9") << k;
    yeni += k == "C1";
    Baglanti con = o->db().baglan();
    defter_tutarli(con);
    con.kapat();
    sil(*o);
  }
  // At least one cut point has to end with the restored books, otherwise the sweep would pass even
  // if a restore were always undone.
  EXPECT_GT(yeni, 0) << "a cut after the answered restore lost it";
  std::cout << "[geri yükleme] " << toplam << " adım; disk hatası: " << denenen << " nokta, " << reddedilen
            << " reddedildi; kesinti: " << kesilen << " kesildi, " << yeni << " kez yeni kitaplar" << std::endl;
}

// The schema completion at start-up over a file that lacks an index and a
// view: a cut or a disk fault anywhere in it leaves a file that the next
// start completes, with every row kept.
TEST_F(Kesinti, SemaTamamlamaKesintiyeDayanir) {
  {
    // The objects are dropped from the template, so each copy starts with the incomplete schema.
    Baglanti con = Baglanti::ac((sablon_ / "halvoren.db").string(), 1000);
    con.betik("DROP INDEX ix_finans_hesap_tarih; DROP VIEW v_stok_hareket;");
    con.kapat();
  }
  auto tamam_mi = [&](const std::string& yol) {
    Baglanti con = Baglanti::ac(yol, 1000);
    EXPECT_EQ(tek_satir(con, "PRAGMA integrity_check")["integrity_check"], "ok");
    EXPECT_EQ(tek_satir(con, "SELECT count(*) AS n FROM sqlite_master WHERE name IN "
                             "('ix_finans_hesap_tarih','v_stok_hareket')")["n"],
              2);
    EXPECT_EQ(tek_satir(con, "SELECT count(*) AS n FROM cari")["n"], 1);
    EXPECT_EQ(tek_satir(con, "SELECT count(*) AS n FROM oturum")["n"], 1);
  };
  int64_t toplam = 0;
  {
    auto o = kopya();
    // The program is not started on this copy; constructing the database object alone performs the
    // completion, so only its steps are counted.
    HataVfs::temizle();
    { Veritabani db(o->db_yolu()); }
    toplam = HataVfs::adim();
    tamam_mi(o->db_yolu());
    sil(*o);
  }
  int64_t kesilen = 0, reddedilen = 0;
  for (const int64_t n : noktalar(toplam, 16)) {
      if (HasFailure()) break;
    SCOPED_TRACE("adım " + std::to_string(n));
    // Round 0 cuts the power, round 1 fills the disk until cleared, and round 2 gives one I/O
    // error, each on a new copy at the same step.
    for (int tur = 0; tur < 3; ++tur) {
      auto o = kopya();
      if (tur == 0) HataVfs::kesinti(n);
      else HataVfs::hata(n, tur == 1 ? SQLITE_FULL : SQLITE_IOERR, tur == 1);
      try {
        Veritabani db(o->db_yolu());
      } catch (const VeritabaniHatasi& e) {
        ++reddedilen;
        // A null text would mean the code is not a disk error, so the start may fail only for the
        // planned kind of reason.
        EXPECT_NE(disk_hatasi_metni(e.kod), nullptr) << e.what();
      }
      if (tur == 0) {
        kesilen += HataVfs::kesildi();
        HataVfs::kesintiyi_uygula();
      }
      // The next start has to run without a fault, as it is the one that must complete the schema.
      HataVfs::temizle();
      { Veritabani db(o->db_yolu()); }
      tamam_mi(o->db_yolu());
      sil(*o);
    }
  }
  std::cout << "[şema tamamlama] " << toplam << " adım, " << kesilen << " kesinti, " << reddedilen
            << " başlangıç hatası" << std::endl;
}

// The fault layer itself: a commit that was synced survives a cut, one
// that was never synced (synchronous=OFF) is gone, and a full disk fails
// exactly the planned step.
TEST(HataVfsKendisi, EsitlenmeyenYazilarKesintideKaybolur) {
  HataVfs::kur();
  GeciciKlasor k;
  // `kalan` is the number of rows after the cut. Row 1 is in the database file in both cases; row
  // 2 survives only if its commit was synced, which gives 2 for FULL and 1 for OFF.
  struct D {
    const char* esitleme;
    int64_t kalan;
  };
  for (const D& d : {D{"FULL", 2}, D{"OFF", 1}}) {
    SCOPED_TRACE(d.esitleme);
    const std::string yol = k.dosya(std::string("a_") + d.esitleme + ".db");
    {
      Baglanti con = Baglanti::ac(yol, 1000);
      con.betik("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
      con.kapat();  // the last close checkpoints into the database file
    }
    Baglanti con = Baglanti::ac(yol, 1000);
    // This setting belongs to the connection and is not stored in the file, so it is made on the
    // connection that writes row 2.
    con.calistir(std::string("PRAGMA synchronous=") + d.esitleme);
    HataVfs::temizle();
    con.calistir("INSERT INTO t VALUES(2)");
    con.commit();
    // Armed after row 2 is committed, so the first step of the next insert is the cut and row 2 is
    // the last commit that had a chance to be synced.
    HataVfs::kesinti(1);
    EXPECT_THROW(
        {
          con.calistir("INSERT INTO t VALUES(3)");
          con.commit();
          con.calistir("INSERT INTO t VALUES(4)");
          con.commit();
        },
        VeritabaniHatasi);
    EXPECT_TRUE(HataVfs::kesildi());
    con.kapat();
    HataVfs::kesintiyi_uygula();
    Baglanti yeni = Baglanti::ac(yol, 1000);
    EXPECT_EQ(tek_satir(yeni, "PRAGMA integrity_check")["integrity_check"], "ok");
    EXPECT_EQ(tek_satir(yeni, "SELECT count(*) AS n FROM t")["n"], d.kalan);
  }

  const std::string yol = k.dosya("b.db");
  Baglanti con = Baglanti::ac(yol, 1000);
  con.betik("CREATE TABLE t(x);");
  HataVfs::hata(1, SQLITE_FULL, false);
  try {
    con.calistir("INSERT INTO t VALUES(1)");
    con.commit();
    ADD_FAILURE() << "the full disk was not reported";
  } catch (const VeritabaniHatasi& e) {
    EXPECT_EQ(e.kod & 0xff, SQLITE_FULL) << e.what();
  }
  // Ends the failed transaction, so that the repeated insert starts afresh and the table holds one
  // row and not two.
  con.rollback();
  EXPECT_EQ(HataVfs::verilen_hata(), 1);
  con.calistir("INSERT INTO t VALUES(1)");
  con.commit();
  EXPECT_EQ(tek_satir(con, "SELECT count(*) AS n FROM t")["n"], 1);
  HataVfs::temizle();
}

// A session near its end is renewed by the next request; on a full disk
// the renewal cannot be written, and the read is served all the same.
TEST_F(Kesinti, DiskDoluykenOturumYenilenemesedeOkumaSurer) {
  auto o = kopya();
  o->ac();
  // Opens a new connection for each reading, so it sees what is committed at that moment.
  const auto bitis = [&] {
    Baglanti con = o->db().baglan();
    return tek_satir(con, "SELECT bitis FROM oturum")["bitis"].get<double>();
  };
  {
    Baglanti con = o->db().baglan();
    // Leaves the session 100 seconds, near enough to its end that the next request tries to renew
    // it.
    con.calistir("UPDATE oturum SET bitis=?", Json::array({unix_simdi() + 100}));
    con.commit();
  }
  const double once = bitis();
  for (const int kod : {SQLITE_FULL, SQLITE_IOERR}) {
    SCOPED_TRACE(sqlite3_errstr(kod));
    // Fails from the first step on and stays, for both codes, so neither the renewal nor the note
    // after it can be written.
    HataVfs::hata(1, kod, true);
    Cevap c = o->get("/api/k/cari/" + std::to_string(k_.cari));
    EXPECT_EQ(c.durum, 200) << c.govde;
    EXPECT_GE(HataVfs::verilen_hata(), 1) << "the renewal was not tried";
    c = o->post("/api/not", {{"metin", "Dolu diske not"}});
    EXPECT_EQ(c.durum, (kod & 0xff) == SQLITE_FULL ? 507 : 503) << c.govde;
    EXPECT_EQ(hata_metni(c), disk_hatasi_metni(kod));
    HataVfs::temizle();
    EXPECT_EQ(bitis(), once);
  }
  EXPECT_EQ(o->get("/api/k/cari/" + std::to_string(k_.cari)).durum, 200);
  // A renewal moves the end by roughly a whole session length. Half of it as the limit leaves room
  // for the seconds that remained and for the time the test takes.
  EXPECT_GT(bitis(), once + OTURUM_SURE / 2) << "renewed once the disk is back";
  ASSERT_EQ(o->post("/api/not", {{"metin", "Yer açıldı"}}).durum, 200);
  sil(*o);
}

// A power cut while eight clients save documents, quick sales and counts
// at once: every save answered before the cut is there whole.
TEST_F(Kesinti, EszamanliKayitlardaKesinti) {
  // The cheque path is left out because its collections need the answers of earlier requests, and
  // the clients here pass none.
  const std::vector<Yol> yollar = {belge_yolu(), pos_yolu(), sayim_yolu()};
  int64_t cevaplanan = 0, denenen = 0;
  // The steps of eight clients interleave differently every time: a few
  // cut points spread over the run (sixty in the long sweep).
  std::vector<int64_t> kesintiler;
  // With six intervals the points are 1, 334, 667, 1001, 1334, 1667 and 2001; both ends are
  // included.
  for (int64_t j = 0, adet = hepsi_mi() ? 60 : 6; j <= adet; ++j) kesintiler.push_back(1 + j * 2000 / adet);
  for (const int64_t n : kesintiler) {
    if (HasFailure()) break;
    SCOPED_TRACE("kesinti adımı " + std::to_string(n));
    auto o = kopya();
    o->ac();
    HataVfs::kesinti(n);
    std::mutex mu;
    std::vector<std::tuple<size_t, int, Json>> cevaplar;  // path, request, answer
    std::atomic<int> erken{0};                            // refused before the cut
    std::vector<std::thread> is;
    for (int t = 0; t < 8; ++t) {
      is.emplace_back([&, t] {
        // Eight clients share three paths: three save documents, three make quick sales and two
        // count stock.
        const size_t yi = size_t(t) % yollar.size();
        const Yol& y = yollar[yi];
        for (int tur = 0; tur < 40; ++tur) {
          const int i = tur % y.tekrar;
          Cevap c = y.istek(*o, k_, i, {});
          if (c.durum != 200) {
            // A count that finds the quantity already right is refused.
            if (!HataVfs::kesildi() && y.ad != "stok sayımı") ++erken;
            if (HataVfs::kesildi()) return;
            continue;
          }
          // Held only while the answer is stored, so the requests themselves still run side by
          // side.
          std::lock_guard<std::mutex> k(mu);
          cevaplar.emplace_back(yi, i, c.json());
        }
      });
    }
    for (auto& t : is) t.join();
    EXPECT_EQ(erken.load(), 0);
    ++denenen;
    o->kapat();
    HataVfs::kesintiyi_uygula();
    o->ac();
    Baglanti con = o->db().baglan();
    defter_tutarli(con);
    // Each answered save is checked for itself. `son` is not called, as counts from two clients at
    // once have no defined last one.
    for (const auto& [yi, i, j] : cevaplar) yollar[yi].tam(con, k_, i, j);
    bakiyeler_tutarli(*o, con, k_);
    cevaplanan += int64_t(cevaplar.size());
    con.kapat();
    sil(*o);
  }
  std::cout << "[kesinti] eşzamanlı: " << denenen << " kesinti, " << cevaplanan << " cevaplanmış kayıt denetlendi"
            << std::endl;
}
