// The movement totals kept on a connection and brought up to date card by
// card against a full sum, after random writes of every kind through the
// real routes: documents created, edited, cancelled, deleted and converted,
// returns, money rows and their deletion, cheques and their moves, manual
// stock movements and counts, a restore, and a write from another
// connection. After every write the connection that served it reads the
// totals again; they must be those a fresh connection sums in full, to the
// last bit and in the same order, and so must the screens built on them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rapor_ortak.h"
#include "storage/hareket_toplam.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

// The day `gun` days before today, as the books write dates.
std::string gun_once(int gun) {
  using namespace std::chrono;
  const std::string g = bugun();
  const year_month_day t{year(std::stoi(g.substr(0, 4))), month(unsigned(std::stoi(g.substr(5, 2)))),
                         day(unsigned(std::stoi(g.substr(8, 2))))};
  const year_month_day s{sys_days(t) - days(gun)};
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02u", int(s.year()), unsigned(s.month()), unsigned(s.day()));
  return tampon;
}

// The first day of the dashboard's days: of the oldest of the twelve months
// up to this one, or of the year.
std::string ozet_alti() {
  const std::string g = bugun();
  int y = std::stoi(g.substr(0, 4)), m = std::stoi(g.substr(5, 2)) - 11;
  if (m <= 0) m += 12, --y;
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "%04d-%02d-01", y % 10000, m % 100);
  return std::min(std::string(tampon), g.substr(0, 4));
}

// A double as its bits, so that equal Json means equal to the last bit.
Json bitler(double d) {
  char t[32];
  std::snprintf(t, sizeof t, "%a", d);
  return t;
}
Json bitler(const SqlDegeri& d) {
  if (d.tip == SQLITE_INTEGER) return d.tam;
  if (d.tip == SQLITE_FLOAT) return bitler(d.sayi);
  return nullptr;
}

const char* const TOPLAMLAR[] = {"SELECT * FROM stok_toplamlari(:fid)", "SELECT * FROM cari_toplamlari(:fid)"};

// The screens that read the totals.
const char* const EKRANLAR[] = {"/api/k/stok",          "/api/k/cari",        "/api/rapor/stok_durum",
                                "/api/rapor/cari_bakiye", "/api/rapor/ozet",   "/api/hatirlatmalar"};

class ArtimliToplam : public RaporTest {
 protected:
  // Both kinds' totals on `con`, rows in the order they come.
  Json toplamlar(Baglanti& con) {
    Json j = Json::array();
    for (const char* sql : TOPLAMLAR) {
      Sorgu q = con.calistir(sql, Json{{"fid", fid}});
      j.push_back(q.hepsi());
    }
    return j;
  }
  // The dashboard's kept sums on `con`: the cash and bank groups, the
  // transfers and the invoice days, every amount to the last bit.
  Json ozet_toplamlari(Baglanti& con) {
    Json j = {{"gruplar", Json::array()}, {"virman", Json::array()}, {"gunler", Json::array()}};
    const auto h = hesap_gruplari(con.ham(), fid);
    for (const HesapGrubu& g : h->gruplar) j["gruplar"].push_back({g.hesap_tur, g.hesap_id, g.tur, bitler(g.toplam)});
    for (const auto& [t, v] : h->virman) j["virman"].push_back({t, bitler(v)});
    const auto d = gun_toplamlari(con.ham(), fid, ozet_alti());
    for (const GunToplami& g : d->gunler)
      j["gunler"].push_back({g.tarih, g.ay, g.yil, bitler(g.satis), bitler(g.alis)});
    return j;
  }
  Json tam_ozet_toplamlari() {
    Baglanti con = s.baglan();
    return ozet_toplamlari(con);
  }
  Json tutulan_ozet_toplamlari() {
    OduncBaglanti con = s.db().havuz.al();
    return ozet_toplamlari(*con);
  }
  // The totals as a connection that has summed nothing yet sums them.
  Json tam_toplamlar() {
    Baglanti con = s.baglan();
    return toplamlar(con);
  }
  // The totals on the connection the pool hands out next: the one that
  // served the last request.
  Json tutulan_toplamlar() {
    OduncBaglanti con = s.db().havuz.al();
    return toplamlar(*con);
  }
  Json ekranlar() {
    Json j = Json::array();
    for (const char* e : EKRANLAR) {
      Cevap c = s.get(e, o.token);
      EXPECT_EQ(c.durum, 200) << e << " " << c.govde;
      j.push_back(c.json());
    }
    return j;
  }
  // A write's connection goes back to the pool once it has brought its
  // totals up to date, after the answer: waited for, within a bound.
  void yazan_bitsin() {
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.db().havuz.odunc() > 0 && std::chrono::steady_clock::now() < son)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(s.db().havuz.odunc(), 0u);
  }
  int64_t sayi(const std::string& sql, const Json& p = nullptr) {
    const Json v = tek_deger(sql, p);
    return v.is_number_integer() ? v.get<int64_t>() : 0;
  }

  // ---- The random writes of RastgeleYazmalardanSonraTamToplamlaAyni: the
  // ---- cards they write to and one drawing sequence, in a fixed order.
  std::mt19937_64 r{20270105};
  std::vector<int64_t> cariler, stoklar, kasalar, bankalar;
  std::string yedek;      // the last backup taken, to restore
  int geri_yukleme = 0;   // restores made
  int aralik(int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); }
  bool olasilik(double p) { return std::bernoulli_distribution(p)(r); }
  template <class T>
  T sec(const std::vector<T>& v) { return v[size_t(aralik(0, int(v.size()) - 1))]; }
  // Half the dates fall in the dashboard's days, a few of them today.
  std::string tarih() {
    if (olasilik(0.5)) return gun_once(olasilik(0.2) ? 0 : aralik(0, 400));
    return "2025-0" + std::to_string(aralik(1, 9)) + "-1" + std::to_string(aralik(0, 9));
  }
  void kartlari_yaz() {
    for (int i = 0; i < 4; ++i) cariler.push_back(cari("Cari " + std::to_string(i), i % 2 ? "tedarikci" : "musteri"));
    for (int i = 0; i < 6; ++i) stoklar.push_back(stok("Ürün " + std::to_string(i), 10, 15, i % 3 ? 0 : 50));
    kasalar = {hesap("kasa", "Kasa"), hesap("kasa", "İkinci kasa")};
    bankalar = {hesap("banka", "Banka"), hesap("banka", "İkinci banka")};
  }
  std::vector<Json> rastgele_satirlar() {
    std::vector<Json> v;
    for (int n = aralik(1, 3); n > 0; --n)
      v.push_back(satir(olasilik(0.1) ? Json(nullptr) : Json(sec(stoklar)),
                        olasilik(0.3) ? aralik(1, 20) : aralik(1, 99999) / 1000.0, aralik(1, 99999) / 100.0));
    return v;
  }
  // One row of `tablo` under `kosul`, chosen by `r`; 0 when none.
  int64_t kayit_sec(const std::string& tablo, const std::string& kosul) {
    const int64_t n = sayi("SELECT count(*) FROM " + tablo + " WHERE firma_id=? " + kosul, Json::array({fid}));
    if (n == 0) return int64_t(0);
    return sayi("SELECT id FROM " + tablo + " WHERE firma_id=? " + kosul + " ORDER BY id LIMIT 1 OFFSET ?",
                Json::array({fid, int64_t(r() % uint64_t(n))}));
  }
  int64_t belge_sec(const std::string& kosul) { return kayit_sec("belge", kosul); }

  // Write `ne` (0-14) of step `adim`; none (nullopt) when there was nothing
  // to write to. `iz` gains what the trace should say.
  std::optional<Cevap> rastgele_yaz(int ne, int adim, std::string& iz) {
    if (ne <= 5) return belge_yaz_rastgele(ne);
    if (ne <= 9) return para_yaz_rastgele(ne, adim);
    if (ne <= 11) return stok_yaz_rastgele(ne);
    return baska_yaz_rastgele(ne, iz);
  }
  // Documents: created (0, 1), edited (2), cancelled (3), deleted (4),
  // converted (5).
  std::optional<Cevap> belge_yaz_rastgele(int ne) {
    static const std::vector<std::string> TUR = {"fatura", "fatura", "irsaliye", "siparis", "teklif"};
    static const std::vector<std::string> YON = {"satis", "alis", "satis_iade", "alis_iade"};
    switch (ne) {
      case 0:
      case 1:
        return s.post("/api/belge",
                      {{"tur", sec(TUR)}, {"yon", sec(YON)}, {"tarih", tarih()}, {"cari_id", sec(cariler)},
                       {"satirlar", rastgele_satirlar()}, {"proforma", olasilik(0.1) ? 1 : 0}},
                      o.token);
      case 2: {  // edited: lines, direction, date, account
        const int64_t id = belge_sec("AND durum!='iptal'");
        if (!id) return std::nullopt;
        return s.put("/api/belge/" + std::to_string(id),
                     {{"tur", sec(TUR)}, {"yon", sec(YON)}, {"tarih", tarih()}, {"cari_id", sec(cariler)},
                      {"satirlar", rastgele_satirlar()}},
                     o.token);
      }
      case 3: {  // cancelled, with its lines as they are
        const int64_t id = belge_sec("AND durum!='iptal'");
        if (!id) return std::nullopt;
        Cevap b = s.get("/api/belge/" + std::to_string(id), o.token);
        if (b.durum != 200) return std::nullopt;
        Json g = b.json();
        g["durum"] = "iptal";
        return s.put("/api/belge/" + std::to_string(id), g, o.token);
      }
      case 4: {
        const int64_t id = belge_sec("");
        if (!id) return std::nullopt;
        return s.del("/api/belge/" + std::to_string(id), o.token);
      }
      default: {  // a waybill, an order or a quote made an invoice
        const int64_t id = belge_sec("AND tur IN ('irsaliye','siparis','teklif') AND durum!='iptal'");
        if (!id) return std::nullopt;
        return s.post("/api/belge/" + std::to_string(id) + "/donustur", {{"hedef", "fatura"}}, o.token);
      }
    }
  }
  // Money: a row of any kind (6, 7), one deleted (8), a cheque received,
  // given or moved (9).
  std::optional<Cevap> para_yaz_rastgele(int ne, int adim) {
    if (ne == 6 || ne == 7) {
      static const std::vector<std::string> FIN = {"tahsilat", "odeme", "borc_dekont", "alacak_dekont", "gelir",
                                                   "gider",    "virman", "acilis"};
      const std::string tur = sec(FIN);
      Json g = {{"tur", tur}, {"tutar", aralik(1, 999999) / 100.0}, {"tarih", tarih()}};
      if (tur != "gelir" && tur != "gider" && tur != "virman" && tur != "acilis") g["cari_id"] = sec(cariler);
      auto hesap_sec = [&](const char* tur_alani, const char* id_alani) {
        g[tur_alani] = olasilik(0.5) ? "kasa" : "banka";
        g[id_alani] = g[tur_alani] == "kasa" ? sec(kasalar) : sec(bankalar);
      };
      if (tur != "borc_dekont" && tur != "alacak_dekont") hesap_sec("hesap_tur", "hesap_id");
      if (tur == "virman")
        do hesap_sec("hedef_tur", "hedef_id");
        while (g["hedef_tur"] == g["hesap_tur"] && g["hedef_id"] == g["hesap_id"]);
      return s.post("/api/finans", g, o.token);
    }
    if (ne == 8) {
      const int64_t id = kayit_sec("finans", "AND cek_id IS NULL");
      if (!id) return std::nullopt;
      return s.del("/api/finans/" + std::to_string(id), o.token);
    }
    // A cheque received or given, or one in the portfolio moved.
    const int64_t cek = kayit_sec("cek", "AND durum='portfoy'");
    if (cek && olasilik(0.6)) {
      const bool alinan = tek_deger("SELECT yon FROM cek WHERE id=?", Json::array({cek})) == "alinan";
      Json g = {{"islem", alinan ? sec(std::vector<std::string>{"tahsil", "iade"}) : std::string("ode")},
                {"hesap_tur", "banka"},
                {"hesap_id", bankalar[0]},
                {"tarih", tarih()}};
      return s.post("/api/cek/" + std::to_string(cek) + "/islem", g, o.token);
    }
    const bool alinan = olasilik(0.6);
    return s.post("/api/finans",
                  {{"tur", alinan ? "tahsilat" : "odeme"},
                   {"tutar", aralik(100, 99999) / 100.0},
                   {"cari_id", sec(cariler)},
                   {"hesap_tur", "cek"},
                   {"tarih", tarih()},
                   {"cek", {{"no", "C" + std::to_string(adim)}, {"vade", "2025-12-31"}}}},
                  o.token);
  }
  // Stock movements: one of any kind or a count (10), one deleted (11).
  std::optional<Cevap> stok_yaz_rastgele(int ne) {
    if (ne == 10) {
      static const std::vector<std::string> STOK = {"giris", "cikis", "fire", "devir", "sayim"};
      return s.post("/api/stokhareket",
                    {{"stok_id", sec(stoklar)}, {"tur", sec(STOK)}, {"miktar", aralik(1, 99999) / 1000.0},
                     {"tarih", tarih()}},
                    o.token);
    }
    const int64_t id = kayit_sec("stok_hareket", "");
    if (!id) return std::nullopt;
    return s.del("/api/stokhareket/" + std::to_string(id), o.token);
  }
  // A backup now or a restore of the one taken before (12), a write from
  // another connection outside the pool (13), a document's state or flags
  // changed alone on the pooled connection (14).
  std::optional<Cevap> baska_yaz_rastgele(int ne, std::string& iz) {
    Cevap c;
    if (ne == 12) {
      if (yedek.empty() || olasilik(0.5)) {
        c = s.post("/api/yedek-simdi", Json::object(), o.token);
        if (c.durum == 200) yedek = c.json()["sonuc"]["dosya"].get<std::string>();
        return c;
      }
      // A restore leaves no session: this one is put back.
      const Json oturumlar = satirlar_al("SELECT token, kullanici_id, firma_id, bitis FROM oturum");
      c = s.post("/api/yedek-geri-yukle", {{"ad", yedek}}, o.token);
      for (const Json& ot : oturumlar)
        sql("INSERT OR IGNORE INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?,?,?,?)",
            Json::array({ot["token"], ot["kullanici_id"], ot["firma_id"], ot["bitis"]}));
      iz += " geri yükleme";
      if (c.durum == 200) ++geri_yukleme;
      return c;
    }
    if (ne == 14) {
      const int64_t id = belge_sec("");
      if (!id) return std::nullopt;
      OduncBaglanti con = s.db().havuz.al();
      const char* const DEGISIKLIK[] = {"durum=CASE WHEN durum='iptal' THEN 'acik' ELSE 'iptal' END",
                                         "proforma=1-COALESCE(proforma,0)", "irsaliyeli=1-COALESCE(irsaliyeli,0)",
                                         "tur=CASE WHEN tur='fatura' THEN 'irsaliye' ELSE 'fatura' END",
                                         "cari_id=?2"};
      const int k = aralik(0, 4);
      con->calistir(std::string("UPDATE belge SET ") + DEGISIKLIK[k] + " WHERE id=?1",
                    k == 4 ? Json::array({id, sec(cariler)}) : Json::array({id}));
      con->commit();
      c.durum = 200;
      return c;
    }
    Baglanti baska = s.baglan();
    baska.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?,?,?,?,?)",
                   Json::array({fid, tarih(), sec(stoklar), "giris", aralik(1, 9999) / 100.0}));
    baska.commit();
    c.durum = 200;
    return c;
  }

  // After a committed write of step `adim`: the kept totals equal a full
  // sum on a second pooled connection reading right after the commit, on
  // the connection that served the write (`tutulan`, answered), and on the
  // screens summed anew.
  void yazmadan_sonra_denetle(int adim, Json& tutulan) {
    {
      OduncBaglanti yazan = s.db().havuz.al();
      OduncBaglanti ikinci = s.db().havuz.al();
      ikinci->calistir("BEGIN");
      const Json t = toplamlar(*ikinci);
      const Json oz = ozet_toplamlari(*ikinci);
      ikinci->commit();
      ASSERT_EQ(t, tam_toplamlar());
      ASSERT_EQ(oz, tam_ozet_toplamlari());
    }
    tutulan = tutulan_toplamlar();
    ASSERT_EQ(tutulan, tam_toplamlar());
    // The dashboard's cash, bank and daily sums kept on that connection.
    ASSERT_EQ(tutulan_ozet_toplamlari(), tam_ozet_toplamlari());
    const Json ekran = ekranlar();
    // The same screens from connections that sum everything anew: a write
    // of a table no screen reads, from outside the pool, leaves the books
    // as they are on another snapshot, which no kept totals are of.
    s.db().havuz.bosalt();
    {
      Baglanti baska = s.baglan();
      meta_yaz(baska, "artimli_toplam_testi", adim);
      baska.commit();
    }
    ASSERT_EQ(ekran, ekranlar());
  }
};

TEST_F(ArtimliToplam, RastgeleYazmalardanSonraTamToplamlaAyni) {
  kartlari_yaz();
  // A reader that keeps its snapshot over several writes.
  Baglanti eski = s.baglan();
  Json eski_toplam;

  const uint64_t artimli_once = artimli_toplamlar();
  int yazma = 0;
  std::vector<int> turler(15, 0);  // successful writes of each kind
  for (int adim = 0; adim < 160; ++adim) {
    int ne = aralik(0, 15);
    if (ne == 15) ne = 5;  // conversions twice as often
    std::string iz = "adım " + std::to_string(adim) + " işlem " + std::to_string(ne);
    const std::optional<Cevap> c = rastgele_yaz(ne, adim, iz);
    if (!c) continue;
    ASSERT_TRUE(c->durum == 200 || c->durum == 400) << iz << ": " << c->govde;
    if (c->durum != 200) continue;
    ++yazma;
    ++turler[size_t(ne)];
    SCOPED_TRACE(iz);
    Json tutulan;
    ASSERT_NO_FATAL_FAILURE(yazmadan_sonra_denetle(adim, tutulan));
    // The old reader's snapshot: its totals stay those it began with.
    if (eski_toplam.is_null() || yazma % 20 == 0) {
      if (!eski_toplam.is_null()) eski.commit();
      eski.calistir("BEGIN");
      eski_toplam = toplamlar(eski);
      ASSERT_EQ(eski_toplam, tutulan);
    } else {
      ASSERT_EQ(toplamlar(eski), eski_toplam);
    }
  }
  eski.commit();
  EXPECT_GE(yazma, 100);
  // Every kind of write was replayed, a restore among them.
  for (size_t i = 0; i < turler.size(); ++i) EXPECT_GT(turler[i], 0) << "işlem " << i;
  EXPECT_GT(geri_yukleme, 0);
  // Most reads after a write were brought up to date card by card.
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  EXPECT_GE(artimli_toplamlar() - artimli_once, uint64_t(yazma));
#else
  EXPECT_EQ(artimli_toplamlar() - artimli_once, 0u);
#endif
}

// Inside a transaction the totals follow its writes, and a savepoint
// rolled back, or the whole transaction, leaves them as they were.
TEST_F(ArtimliToplam, GeriAlinanKayitNoktasiToplamlariBirakir) {
  const int64_t a = cari("Alıcı");
  const int64_t u = stok("Ürün");
  belge("fatura", "satis", "2025-03-01", a, {satir(u, 3.5, 10)});
  OduncBaglanti con = s.db().havuz.al();
  const Json once = toplamlar(*con);
  ASSERT_EQ(once, tam_toplamlar());
  con->calistir("BEGIN");
  con->calistir("SAVEPOINT bir");
  con->calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2025-03-02', ?, 'fire', 1.25)",
                Json::array({fid, u}));
  con->calistir("INSERT INTO finans(firma_id, tarih, tur, cari_id, tutar) VALUES(?, '2025-03-02', 'borc_dekont', ?, 7.5)",
                Json::array({fid, a}));
  con->calistir("UPDATE belge SET yon='alis' WHERE firma_id=?", Json::array({fid}));
  const Json icinde = toplamlar(*con);
  EXPECT_NE(icinde, once);
  con->calistir("ROLLBACK TO bir");
  EXPECT_EQ(toplamlar(*con), once);
  // Written again after the savepoint, then the whole transaction back.
  con->calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2025-03-02', ?, 'giris', 2)",
                Json::array({fid, u}));
  EXPECT_NE(toplamlar(*con), once);
  con->calistir("RELEASE bir");
  con->rollback();
  EXPECT_EQ(toplamlar(*con), once);
  EXPECT_EQ(toplamlar(*con), tam_toplamlar());
  // Committed, the writes show, card by card.
  const uint64_t artimli_once = artimli_toplamlar();
  con->calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2025-03-02', ?, 'giris', 2)",
                Json::array({fid, u}));
  con->commit();
  const Json sonra = toplamlar(*con);
  EXPECT_NE(sonra, once);
  EXPECT_EQ(sonra, tam_toplamlar());
  // Both kinds, the stock's with the item written, the accounts' with none
  // (without the library's hook, both summed in full).
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  EXPECT_EQ(artimli_toplamlar() - artimli_once, 2u);
#else
  EXPECT_EQ(artimli_toplamlar() - artimli_once, 0u);
#endif
}

// The dashboard's cash, bank and daily sums follow a transaction's writes;
// a savepoint rolled back, the whole transaction rolled back or a write
// from another connection leave them as a full sum gives them.
TEST_F(ArtimliToplam, OzetToplamlariGeriAlmadaVeDisYazmadaTamToplamlaAyni) {
  const int64_t a = cari("Alıcı");
  const int64_t u = stok("Ürün");
  const int64_t k = hesap("kasa", "Kasa");
  const int64_t b = hesap("banka", "Banka");
  const std::string g = bugun();
  belge("fatura", "satis", g, a, {satir(u, 3, 10.1)});
  ASSERT_EQ(s.post("/api/finans", {{"tur", "tahsilat"}, {"tutar", 12.3}, {"tarih", g}, {"cari_id", a},
                                   {"hesap_tur", "kasa"}, {"hesap_id", k}}, o.token).durum, 200);
  OduncBaglanti con = s.db().havuz.al();
  const Json once = ozet_toplamlari(*con);
  ASSERT_EQ(once, tam_ozet_toplamlari());
  ASSERT_EQ(once["gunler"].size(), 1u);
  con->calistir("BEGIN");
  con->calistir("SAVEPOINT bir");
  con->calistir("INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar) "
                "VALUES(?, ?, 'virman', 'kasa', ?, 'banka', ?, 0.7)",
                Json::array({fid, g, k, b}));
  con->calistir("UPDATE belge SET genel_toplam=genel_toplam+0.2 WHERE firma_id=?", Json::array({fid}));
  const Json icinde = ozet_toplamlari(*con);
  EXPECT_NE(icinde["virman"], once["virman"]);
  EXPECT_NE(icinde["gunler"], once["gunler"]);
  con->calistir("ROLLBACK TO bir");
  EXPECT_EQ(ozet_toplamlari(*con), once);
  con->calistir("UPDATE finans SET tutar=tutar+0.1 WHERE firma_id=?", Json::array({fid}));
  EXPECT_NE(ozet_toplamlari(*con), once);
  con->calistir("RELEASE bir");
  con->rollback();
  EXPECT_EQ(ozet_toplamlari(*con), once);
  // Committed on the connection: brought up to date group by group.
  const uint64_t artimli_once = artimli_toplamlar();
  con->calistir("INSERT INTO finans(firma_id, tarih, tur, hesap_tur, hesap_id, tutar) VALUES(?, ?, 'gider', 'banka', ?, 4.4)",
                Json::array({fid, g, b}));
  con->commit();
  const Json sonra = ozet_toplamlari(*con);
  EXPECT_NE(sonra, once);
  EXPECT_EQ(sonra, tam_ozet_toplamlari());
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  EXPECT_EQ(artimli_toplamlar() - artimli_once, 2u);
#endif
  // Written through another connection: summed in full, as it is now.
  {
    Baglanti baska = s.baglan();
    baska.calistir("UPDATE belge SET genel_toplam=genel_toplam*3 WHERE firma_id=?", Json::array({fid}));
    baska.calistir("UPDATE finans SET tutar=tutar/3 WHERE firma_id=?", Json::array({fid}));
    baska.commit();
  }
  const uint64_t tam_once = artimli_toplamlar();
  const Json disaridan = ozet_toplamlari(*con);
  EXPECT_EQ(artimli_toplamlar(), tam_once);
  EXPECT_NE(disaridan, sonra);
  EXPECT_EQ(disaridan, tam_ozet_toplamlari());
}

// The connection that served a write brings its kept totals up to date
// right after the commit and shares them: a request on another connection
// right after takes them instead of summing; a reader on an older snapshot
// keeps its own.
TEST_F(ArtimliToplam, YazanBaglantiToplamlariSonrakiOkuyucuyaBirakir) {
  const int64_t a = cari("Alıcı");
  const int64_t u = stok("Ürün", 10, 15, 5);
  const int64_t k = hesap("kasa", "Kasa");
  const std::string g = bugun();
  belge("fatura", "satis", g, a, {satir(u, 3, 10.1)});
  auto ozet = [&] {
    Cevap c = s.get("/api/rapor/ozet", o.token);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  };
  ozet();  // the connection at the top of the pool keeps every total
  yazan_bitsin();
  Baglanti eski = s.baglan();
  eski.calistir("BEGIN");
  const Json eski_toplam = toplamlar(eski);
  const Json eski_ozet = ozet_toplamlari(eski);
  Cevap c = s.post("/api/finans", {{"tur", "tahsilat"}, {"tutar", 12.3}, {"tarih", g}, {"cari_id", a},
                                   {"hesap_tur", "kasa"}, {"hesap_id", k}}, o.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  yazan_bitsin();
  belge("fatura", "satis", g, a, {satir(u, 2, 7.7)});
  yazan_bitsin();
  const uint64_t ortak_once = ortak_toplamlar(), artimli_once = artimli_toplamlar();
  Json yeni_ozet;
  {
    // The writer held out of the pool: the request is served by another.
    OduncBaglanti yazan = s.db().havuz.al();
    yeni_ozet = ozet();
  }
#if defined(PV_SQLITE_ANLIK) && defined(SQLITE_ENABLE_PREUPDATE_HOOK)
  // Stock, accounts, cash and bank groups, days: taken, none summed.
  EXPECT_EQ(ortak_toplamlar() - ortak_once, 4u);
  EXPECT_EQ(artimli_toplamlar(), artimli_once);
#endif
  // What connections summing in full answer.
  s.db().havuz.bosalt();
  EXPECT_EQ(yeni_ozet, ozet());
  EXPECT_NE(yeni_ozet, Json());
  EXPECT_EQ(toplamlar(eski), eski_toplam);
  EXPECT_EQ(ozet_toplamlari(eski), eski_ozet);
  EXPECT_NE(eski_ozet, tam_ozet_toplamlari());
  eski.commit();
  // A write from another connection: the next writer's totals are summed
  // in full, not shared as brought up to date.
  {
    Baglanti baska = s.baglan();
    baska.calistir("UPDATE finans SET tutar=tutar*2 WHERE firma_id=?", Json::array({fid}));
    baska.commit();
  }
  ozet();
  belge("fatura", "satis", g, a, {satir(u, 1, 1.5)});
  yazan_bitsin();
  {
    OduncBaglanti yazan = s.db().havuz.al();
    yeni_ozet = ozet();
  }
  s.db().havuz.bosalt();
  EXPECT_EQ(yeni_ozet, ozet());
}

// A connection reading the very snapshot another one summed its totals on
// inside a reading transaction takes them; one reading an older snapshot
// keeps its own.
TEST_F(ArtimliToplam, AyniAnliktakiBaglantiOrtakToplamlariAlir) {
  const int64_t a = cari("Alıcı");
  const int64_t u = stok("Ürün");
  belge("fatura", "satis", "2025-03-01", a, {satir(u, 3.5, 10)});
  auto islemde = [&](Baglanti& con) {
    con.calistir("BEGIN");
    return toplamlar(con);
  };
  Baglanti eski = s.baglan();
  const Json eski_toplam = islemde(eski);
  Cevap c = s.post("/api/stokhareket", {{"stok_id", u}, {"tur", "fire"}, {"miktar", 0.7}}, o.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Baglanti bir = s.baglan(), iki = s.baglan();
  const Json ilk = islemde(bir);
  bir.commit();
  const uint64_t once = ortak_toplamlar();
  EXPECT_EQ(islemde(iki), ilk);
  iki.commit();
#ifdef PV_SQLITE_ANLIK
  EXPECT_EQ(ortak_toplamlar() - once, 2u);
#else
  EXPECT_EQ(ortak_toplamlar() - once, 0u);
#endif
  // The older snapshot keeps its own; outside a transaction, a full sum.
  EXPECT_EQ(toplamlar(eski), eski_toplam);
  EXPECT_NE(eski_toplam, ilk);
  eski.commit();
  EXPECT_EQ(tam_toplamlar(), ilk);
}

}  // namespace
