// The lean movement totals against the views they replace in sums: random
// books of two companies (documents of every kind, direction and state,
// pro-forma and cancelled ones, invoices made from waybills, lines without
// an item, money rows of every kind and account kind, transfers, manual
// stock movements and counts, NULL amounts), summed both ways per card,
// over all cards, narrowed to a few cards, and up to a date.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "ortak/gecici.h"
#include "storage/hareket_toplam.h"
#include "storage/paralel.h"
#include "storage/yardimci.h"

namespace {

struct Kitap {
  std::vector<int64_t> firma, cari, stok, kasa, banka;
};

// Writes random books into the file; every choice comes from `r`.
Kitap kitap_yaz(Baglanti& con, std::mt19937_64& r) {
  auto sec = [&](auto const& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(r)]; };
  auto aralik = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); };
  auto olasilik = [&](double p) { return std::bernoulli_distribution(p)(r); };
  // Money as two-decimal reals, now and then a whole number or NULL.
  auto tutar = [&](bool bos_olabilir = true) -> Json {
    if (bos_olabilir && olasilik(0.05)) return nullptr;
    if (olasilik(0.2)) return aralik(0, 5000);
    return aralik(0, 9999999) / 100.0;
  };
  auto miktar = [&]() -> Json {
    if (olasilik(0.1)) return 0;
    if (olasilik(0.3)) return aralik(1, 40);
    return aralik(1, 999999) / 1000.0;
  };
  auto tarih = [&] { return "2024-0" + std::to_string(aralik(1, 9)) + "-15"; };

  Kitap k;
  for (int f = 0; f < 2; ++f) {
    const int64_t fid =
        con.calistir("INSERT INTO firma(unvan) VALUES(?)", Json::array({"Firma " + std::to_string(f)})).son_id();
    k.firma.push_back(fid);
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(f) + "_" + std::to_string(i);
      k.cari.push_back(con.calistir("INSERT INTO cari(firma_id, kod, unvan) VALUES(?, ?, ?)",
                                    Json::array({fid, "C" + n, "Cari " + n})).son_id());
      k.stok.push_back(con.calistir("INSERT INTO stok(firma_id, kod, ad) VALUES(?, ?, ?)",
                                    Json::array({fid, "S" + n, "Stok " + n})).son_id());
      if (i < 3) {
        k.kasa.push_back(con.calistir("INSERT INTO kasa(firma_id, kod, ad) VALUES(?, ?, ?)",
                                      Json::array({fid, "K" + n, "Kasa " + n})).son_id());
        k.banka.push_back(con.calistir("INSERT INTO banka(firma_id, kod, ad) VALUES(?, ?, ?)",
                                       Json::array({fid, "B" + n, "Banka " + n})).son_id());
      }
    }
  }
  const std::vector<std::string> TUR = {"fatura", "irsaliye", "siparis", "teklif"};
  const std::vector<std::string> YON = {"satis", "alis", "satis_iade", "alis_iade", "baska"};
  const std::vector<Json> DURUM = {"acik", "kapali", "iptal", nullptr};
  const std::vector<Json> BAYRAK = {0, 1, nullptr};
  for (int i = 0; i < 300; ++i) {
    const int64_t fid = sec(k.firma);
    // Cards of the other company too now and then: the company filter
    // must follow the document, not the card.
    const Json cari = olasilik(0.1) ? Json(nullptr) : Json(sec(k.cari));
    const int64_t bid =
        con.calistir("INSERT INTO belge(firma_id, tur, yon, no, tarih, cari_id, proforma, irsaliyeli, durum, odenecek)"
                     " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     Json::array({fid, sec(TUR), sec(YON), "N" + std::to_string(i), tarih(), cari,
                                  olasilik(0.8) ? Json(0) : sec(BAYRAK), olasilik(0.7) ? Json(0) : sec(BAYRAK),
                                  sec(DURUM), tutar()}))
            .son_id();
    for (int s = aralik(0, 4); s > 0; --s)
      con.calistir("INSERT INTO belge_satir(belge_id, stok_id, miktar, tutar) VALUES(?, ?, ?, ?)",
                   Json::array({bid, olasilik(0.1) ? Json(nullptr) : Json(sec(k.stok)), miktar(), tutar()}));
  }
  const std::vector<std::string> FIN = {"tahsilat", "odeme",  "gelir",  "gider",     "virman",     "borc_dekont",
                                        "alacak_dekont", "acilis", "cek_tahsil", "cek_odeme", "baska"};
  const std::vector<Json> HESAP_TUR = {"kasa", "banka", "cek", nullptr, "x"};
  for (int i = 0; i < 300; ++i) {
    const Json htur = sec(HESAP_TUR);
    const Json hid = htur == "kasa" ? Json(sec(k.kasa)) : htur == "banka" ? Json(sec(k.banka))
                                                                          : olasilik(0.5) ? Json(nullptr) : Json(1);
    const Json hedef_tur = olasilik(0.6) ? sec(HESAP_TUR) : Json(nullptr);
    const Json hedef_id = hedef_tur == "kasa" ? Json(sec(k.kasa)) : hedef_tur == "banka" ? Json(sec(k.banka))
                                                                                         : Json(nullptr);
    con.calistir("INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar,"
                 " odeme_sekli) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 Json::array({sec(k.firma), tarih(), sec(FIN), olasilik(0.3) ? Json(nullptr) : Json(sec(k.cari)), htur,
                              hid, hedef_tur, hedef_id, olasilik(0.05) ? Json(0) : tutar(false),
                              olasilik(0.5) ? Json("Nakit") : Json(nullptr)}));
  }
  const std::vector<std::string> STOK = {"giris", "cikis", "fire", "devir", "sayim_fazla", "sayim_eksik", "baska"};
  for (int i = 0; i < 150; ++i)
    con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar, fiyat) VALUES(?, ?, ?, ?, ?, ?)",
                 Json::array({sec(k.firma), tarih(), sec(k.stok), sec(STOK), miktar(), tutar()}));
  con.commit();
  return k;
}

// The totals of `sql` per card, as the card answers show them (rounded to
// `hane` places, the difference too), with the SQL type of each raw sum.
Json ozet(Baglanti& con, const std::string& sql, const Json& p, int hane) {
  const std::string h = std::to_string(hane);
  auto q = con.calistir("WITH x(k, a, b) AS (" + sql + ") SELECT k, ROUND(COALESCE(a,0)," + h +
                            ") AS a, ROUND(COALESCE(b,0)," + h + ") AS b, ROUND(COALESCE(a,0)-COALESCE(b,0)," + h +
                            ") AS fark, typeof(a) AS ta, typeof(b) AS tb FROM x ORDER BY k",
                        p);
  return satirlar(q);
}

struct Tur {
  const char* ad;
  int hane;
  std::string (*yalin)(const ToplamSuzgeci&);
  // The view-based sum with a filter on the card column and on the date.
  std::string (*gorunum)(const std::string& kimlik, const std::string& tarih);
};

std::string _ve(const std::string& sutun, const std::string& m) { return m.empty() ? "" : " AND " + sutun + " " + m; }

const std::vector<Tur> TURLER = {
    {"cari", 2, [](const ToplamSuzgeci& s) { return cari_toplam_sql(s); },
     [](const std::string& k, const std::string& t) {
       return "SELECT cari_id, SUM(borc), SUM(alacak) FROM v_cari_hareket WHERE firma_id=:fid" + _ve("cari_id", k) +
              _ve("tarih", t) + " GROUP BY cari_id";
     }},
    {"kasa", 2, [](const ToplamSuzgeci& s) { return hesap_toplam_sql("kasa", s); },
     [](const std::string& k, const std::string& t) {
       return "SELECT hesap_id, SUM(giris), SUM(cikis) FROM v_hesap_hareket WHERE firma_id=:fid AND hesap_tur='kasa'" +
              _ve("hesap_id", k) + _ve("tarih", t) + " GROUP BY hesap_id";
     }},
    {"banka", 2, [](const ToplamSuzgeci& s) { return hesap_toplam_sql("banka", s); },
     [](const std::string& k, const std::string& t) {
       return "SELECT hesap_id, SUM(giris), SUM(cikis) FROM v_hesap_hareket WHERE firma_id=:fid AND "
              "hesap_tur='banka'" +
              _ve("hesap_id", k) + _ve("tarih", t) + " GROUP BY hesap_id";
     }},
    {"stok", 3, [](const ToplamSuzgeci& s) { return stok_toplam_sql(s); },
     [](const std::string& k, const std::string& t) {
       return "SELECT stok_id, SUM(giris), SUM(cikis) FROM v_stok_hareket WHERE firma_id=:fid" + _ve("stok_id", k) +
              _ve("tarih", t) + " GROUP BY stok_id";
     }},
};

TEST(HareketToplam, GorunumlerleAyniToplamlar) {
  for (uint64_t tohum : {1u, 2u, 3u, 20261231u}) {
    GeciciVeritabani v;
    Baglanti con = v.db().baglan();
    std::mt19937_64 r(tohum);
    const Kitap k = kitap_yaz(con, r);
    // Three cards of each kind, one of them of the other company, and one
    // id that names no card.
    const Json kimlikler = {{"k0", k.cari[1]}, {"k1", k.stok[2]}, {"k2", k.kasa[4]}, {"k3", 999999}};
    const std::vector<std::pair<ToplamSuzgeci, Json>> SUZGECLER = {
        {{}, Json::object()},
        {{"IN (:k0,:k1,:k2,:k3)", ""}, Json::object()},
        {{"", "<=:son"}, {{"son", "2024-05-15"}}},
        {{"IN (:k0,:k1,:k2,:k3)", "BETWEEN :bas AND :son"}, {{"bas", "2024-03-15"}, {"son", "2024-07-15"}}},
    };
    for (const Tur& t : TURLER) {
      for (const auto& [s, ek] : SUZGECLER) {
        for (int64_t fid : k.firma) {
          Json p = ek;
          p["fid"] = fid;
          if (!s.kimlik.empty()) p.update(kimlikler);
          const std::string ne = std::string(t.ad) + " tohum " + std::to_string(tohum) + " firma " +
                                 std::to_string(fid) + " [" + s.kimlik + "|" + s.tarih + "]";
          const Json yalin = ozet(con, t.yalin(s), p, t.hane);
          const Json gorunum = ozet(con, t.gorunum(s.kimlik, s.tarih), p, t.hane);
          EXPECT_EQ(yalin, gorunum) << ne;
          if (s.kimlik.empty() && s.tarih.empty()) {
            EXPECT_GE(gorunum.size(), 2u) << ne << ": kitap boş kaldı";
          }
        }
      }
    }
  }
}

// The stock and account totals merged in the program against the views,
// over every card, with each date bound open or set on a day that has
// movements (so that the edges count), and with bounds that leave nothing.
TEST(HareketToplam, ProgramdaToplananlarGorunumlerleAyni) {
  struct Donem {
    Json bas, son;
  };
  const std::vector<Donem> DONEMLER = {
      {nullptr, nullptr},           {"2024-03-15", nullptr},      {nullptr, "2024-05-15"},
      {"2024-03-15", "2024-07-15"}, {"2024-04-15", "2024-04-15"}, {"2024-09-16", nullptr},
      {nullptr, "2024-01-14"},      {"2024-07-15", "2024-03-15"},
  };
  struct Program {
    const char* islev;
    const char* gorunum;
    int hane;
  };
  const std::vector<Program> PROGRAMLAR = {
      {"SELECT stok_id, giris, cikis FROM stok_toplamlari(:fid, :bas, :son)",
       "SELECT stok_id, SUM(giris), SUM(cikis) FROM v_stok_hareket WHERE firma_id=:fid", 3},
      {"SELECT cari_id, borc, alacak FROM cari_toplamlari(:fid, :bas, :son)",
       "SELECT cari_id, SUM(borc), SUM(alacak) FROM v_cari_hareket WHERE firma_id=:fid", 2},
  };
  for (uint64_t tohum : {4u, 5u, 6u, 7u, 8u}) {
    GeciciVeritabani v;
    Baglanti con = v.db().baglan();
    std::mt19937_64 r(tohum);
    const Kitap k = kitap_yaz(con, r);
    Baglanti yan = v.db().baglan();
    for (const Program& pr : PROGRAMLAR) {
      uint64_t yan_yana_okuma = 0;
      const std::string kimlik = std::string(pr.islev).substr(7, 7);
      for (const Donem& d : DONEMLER) {
        for (int64_t fid : k.firma) {
          Json p = {{"fid", fid}, {"bas", d.bas}, {"son", d.son}};
          std::string tarih;
          if (!d.bas.is_null()) tarih += " AND tarih>=:bas";
          if (!d.son.is_null()) tarih += " AND tarih<=:son";
          const std::string ne = std::string(pr.islev) + " tohum " + std::to_string(tohum) + " firma " +
                                 std::to_string(fid) + " [" + d.bas.dump() + ", " + d.son.dump() + "]";
          const Json program = ozet(con, pr.islev, p, pr.hane);
          const Json gorunum = ozet(con, pr.gorunum + tarih + " GROUP BY " + kimlik, p, pr.hane);
          EXPECT_EQ(program, gorunum) << ne;
          // Inside a reading transaction the sums are cut into parts read
          // side by side on connections of their own: to the last digit
          // and type the same as in turn.
          const std::string ham = std::string("SELECT *, typeof(2), typeof(3) FROM (") + pr.islev + ") ORDER BY 1";
          const Json sirayla = [&] {
            auto q = con.calistir(ham, p);
            return satirlar(q);
          }();
          ASSERT_EQ(sqlite3_exec(yan.ham(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
          const uint64_t once = paralel_okumalar();
          const Json yan_yana = [&] {
            auto q = yan.calistir(ham, p);
            return satirlar(q);
          }();
          ASSERT_EQ(sqlite3_exec(yan.ham(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
          yan_yana_okuma += paralel_okumalar() - once;
          EXPECT_EQ(sirayla, yan_yana) << ne;
          if (d.bas.is_null() && d.son.is_null()) {
            EXPECT_GE(gorunum.size(), 2u) << ne << ": kitap boş kaldı";
          }
        }
      }
      // Periods with movements were summed side by side (where the
      // library has snapshots).
#ifdef PV_SQLITE_ANLIK
      EXPECT_GE(yan_yana_okuma, 8u) << pr.islev;
#else
      EXPECT_EQ(yan_yana_okuma, 0u) << pr.islev;
#endif
    }
  }
}

// The totals kept on a connection are not served again once the books have
// changed, through the same connection or through another one; a join to
// the cards gives each item its own totals.
TEST(HareketToplam, ProgramdaToplananStokDegisinceYenilenir) {
  GeciciVeritabani v;
  Baglanti con = v.db().baglan();
  Baglanti baska = v.db().baglan();
  std::mt19937_64 r(9);
  const Kitap k = kitap_yaz(con, r);
  const int64_t fid = k.firma[0];
  const Json p = {{"fid", fid}};
  const std::string program = "SELECT stok_id, giris, cikis FROM stok_toplamlari(:fid)";
  const std::string gorunum = "SELECT stok_id, SUM(giris), SUM(cikis) FROM v_stok_hareket WHERE firma_id=:fid GROUP BY stok_id";
  const std::string kartlar =
      "SELECT t.id, h.giris, h.cikis FROM stok t LEFT JOIN (" + program + ") h ON h.stok_id=t.id "
      "WHERE t.firma_id=:fid ORDER BY t.id";
  const std::string kartlar_gorunum =
      "SELECT t.id, h.a AS giris, h.b AS cikis FROM stok t LEFT JOIN (SELECT stok_id, SUM(giris) AS a, SUM(cikis) AS b "
      "FROM v_stok_hareket WHERE firma_id=:fid GROUP BY stok_id) h ON h.stok_id=t.id WHERE t.firma_id=:fid ORDER BY t.id";
  auto oku = [&](const std::string& sql) {
    Sorgu q = con.calistir(sql, p);
    return satirlar(q);
  };
  EXPECT_EQ(ozet(con, program, p, 3), ozet(con, gorunum, p, 3));
  EXPECT_EQ(oku(kartlar), oku(kartlar_gorunum));
  // A waybill of the company with one line of its first item, first written
  // through the other connection, then a movement through this one.
  int64_t stok = 0;
  for (int64_t s : k.stok)
    if (tek(con, "SELECT firma_id FROM stok WHERE id=?", Json::array({s})) == Json(fid)) { stok = s; break; }
  const int64_t bid = baska.calistir("INSERT INTO belge(firma_id, tur, yon, no, tarih, proforma, irsaliyeli, durum)"
                                     " VALUES(?, 'irsaliye', 'alis', 'YENI', '2024-05-15', 0, 0, 'acik')",
                                     Json::array({fid})).son_id();
  baska.calistir("INSERT INTO belge_satir(belge_id, stok_id, miktar) VALUES(?, ?, 7.25)", Json::array({bid, stok}));
  baska.commit();
  const Json once = oku(kartlar);
  EXPECT_EQ(once, oku(kartlar_gorunum));
  con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2024-05-16', ?, 'fire', 2)",
               Json::array({fid, stok}));
  const Json sonra = oku(kartlar);
  EXPECT_EQ(sonra, oku(kartlar_gorunum));
  EXPECT_NE(once, sonra);
  EXPECT_EQ(ozet(con, program, p, 3), ozet(con, gorunum, p, 3));
  // Rolled back, the movement is gone: neither the data version nor the
  // change count says so, and the totals must not come from before.
  con.rollback();
  EXPECT_EQ(oku(kartlar), once);
  EXPECT_EQ(oku(kartlar), oku(kartlar_gorunum));
  // The same in a new transaction of this connection, before it writes.
  con.calistir("BEGIN IMMEDIATE");
  con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2024-05-16', ?, 'fire', 3)",
               Json::array({fid, stok}));
  EXPECT_NE(oku(kartlar), once);
  con.rollback();
  con.calistir("BEGIN IMMEDIATE");
  EXPECT_EQ(oku(kartlar), once);
  con.rollback();
}

// Kept totals go on being brought up to date card by card over many
// transactions, each reading inside a transaction as a request does, far
// more cards in all than one write may touch; they end where a full sum
// on a new connection ends, to the last bit.
TEST(HareketToplam, TutulanToplamlarIslemlerBoyuncaKartKartYenilenir) {
  GeciciVeritabani v;
  Baglanti con = v.db().baglan();
  std::mt19937_64 r(11);
  const Kitap k = kitap_yaz(con, r);
  const int64_t fid = k.firma[0];
  std::vector<int64_t> stoklar;
  for (int i = 0; i < 700; ++i)
    stoklar.push_back(con.calistir("INSERT INTO stok(firma_id, kod, ad) VALUES(?, ?, ?)",
                                   Json::array({fid, "Y" + std::to_string(i), "Yeni " + std::to_string(i)}))
                          .son_id());
  con.commit();
  const Json p = {{"fid", fid}};
  auto oku = [&](Baglanti& b) {
    b.calistir("BEGIN");
    Sorgu q = b.calistir("SELECT * FROM stok_toplamlari(:fid)", p);
    Json j = q.hepsi();
    b.commit();
    return j;
  };
  oku(con);
  const uint64_t once = artimli_toplamlar();
  for (size_t i = 0; i < stoklar.size(); ++i) {
    con.calistir("INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar) VALUES(?, '2024-05-16', ?, ?, ?)",
                 Json::array({fid, stoklar[i], i % 2 ? "giris" : "fire", double(i) / 7}));
    con.commit();
    oku(con);
  }
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  EXPECT_EQ(artimli_toplamlar() - once, stoklar.size());
#else
  EXPECT_EQ(artimli_toplamlar() - once, 0u);
#endif
  Baglanti yeni = v.db().baglan();
  EXPECT_EQ(oku(con), oku(yeni));
}

TEST(HareketToplam, HesapTuruSabit) {
  EXPECT_THROW(hesap_toplam_sql("kasa' OR 1=1 --"), std::invalid_argument);
  EXPECT_THROW(hesap_toplam_sql("cek"), std::invalid_argument);
}

}  // namespace
