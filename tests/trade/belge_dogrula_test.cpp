// The reference checks, on a real database file.
#include <gtest/gtest.h>

#include <functional>

#include "ortak/gecici.h"
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

namespace {

// Two companies, each with its own records, let the tests tell a record that does not exist from
// one that belongs to somebody else.
class Dogrula : public ::testing::Test {
 protected:
  GeciciVeritabani v;
  // Must stay below v: members are initialised in declaration order, and this one is opened from
  // v.
  Baglanti con = v.baglan();
  int64_t f1 = 0, f2 = 0, cari1 = 0, cari_pasif = 0, cari2 = 0, kasa1 = 0, banka1 = 0, kasa2 = 0;
  void SetUp() override {
    f1 = con.calistir("INSERT INTO firma(unvan) VALUES('A')").son_id();
    f2 = con.calistir("INSERT INTO firma(unvan) VALUES('B')").son_id();
    cari1 = con.calistir("INSERT INTO cari(firma_id,kod,unvan) VALUES(?, 'C1', 'Bir')", Json::array({f1})).son_id();
    cari_pasif =
        con.calistir("INSERT INTO cari(firma_id,kod,unvan,aktif) VALUES(?, 'C2', 'Pasif', 0)", Json::array({f1}))
            .son_id();
    // Shares the code C1 with cari1 but belongs to f2, so a lookup that ignored the company would
    // find it.
    cari2 = con.calistir("INSERT INTO cari(firma_id,kod,unvan) VALUES(?, 'C1', 'Öteki')", Json::array({f2})).son_id();
    kasa1 = con.calistir("INSERT INTO kasa(firma_id,kod,ad) VALUES(?, 'K1', 'Kasa')", Json::array({f1})).son_id();
    // a bank account whose id is not that of any cash box of the company
    con.calistir("INSERT INTO banka(firma_id,kod,ad) VALUES(?, 'B0', 'Boş')", Json::array({f2}));
    con.calistir("INSERT INTO banka(firma_id,kod,ad) VALUES(?, 'B00', 'Boş')", Json::array({f2}));
    // The two rows above push this id up: in tables that start empty, kasa1 is 1, kasa2 is 2 and
    // banka1 is 3.
    banka1 = con.calistir("INSERT INTO banka(firma_id,kod,ad) VALUES(?, 'B1', 'Banka')", Json::array({f1})).son_id();
    kasa2 = con.calistir("INSERT INTO kasa(firma_id,kod,ad) VALUES(?, 'K1', 'Öteki')", Json::array({f2})).son_id();
    con.commit();
  }
  // Runs f and returns the message of the Hata it throws, or an empty string if it returns
  // normally. Another exception type is not caught here and fails the test through gtest.
  std::string hata(const std::function<void()>& f) {
    try {
      f();
    } catch (const Hata& h) {
      EXPECT_EQ(h.kod, 400);
      return h.mesaj;
    }
    return "";
  }
};

TEST_F(Dogrula, Cari) {
  Json r = cari_dogrula(con, f1, cari1);
  EXPECT_EQ(r["unvan"], "Bir");
  EXPECT_EQ(r["kod"], "C1");
  EXPECT_TRUE(r.contains("risk_limit"));  // every column
  // An inactive customer passes the check; the caller gets aktif = 0 and can decide for itself.
  EXPECT_EQ(cari_dogrula(con, f1, cari_pasif)["aktif"], 0);
  EXPECT_EQ(hata([&] { cari_dogrula(con, f1, std::nullopt); }), "Lütfen bir cari seçin");
  // Zero counts as nothing selected, while an unknown id such as 999 gets the not-found message.
  EXPECT_EQ(hata([&] { cari_dogrula(con, f1, 0); }), "Lütfen bir cari seçin");
  // The row exists in the other company, yet the answer is the same as for an id that exists
  // nowhere.
  EXPECT_EQ(hata([&] { cari_dogrula(con, f1, cari2); }), "Cari bulunamadı");
  EXPECT_EQ(hata([&] { cari_dogrula(con, f1, 999); }), "Cari bulunamadı");
}

TEST_F(Dogrula, Hesap) {
  // An empty result means that nothing was thrown.
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa", kasa1); }), "");
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "banka", banka1); }), "");
  const std::string tur = "Lütfen kasa veya banka hesabı seçin";
  const std::string yok = "Kasa/banka hesabı bulunamadı";
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "cek", kasa1); }), tur);
  // Kind and id are both missing and the message is about the kind, so the kind is checked first.
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, nullptr, std::nullopt); }), tur);
  // The kind is compared with its case and as a whole; a text that merely begins with "kasa" is
  // refused too.
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "Kasa", kasa1); }), tur);
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa; DROP TABLE kasa", kasa1); }), tur);
  // Unlike cari_dogrula, a missing or zero id has no message of its own here.
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa", std::nullopt); }), yok);
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa", 0); }), yok);
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa", kasa2); }), yok);
  // each kind looks in its own table only
  ASSERT_NE(banka1, kasa1);
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "banka", kasa1); }), yok);
  EXPECT_EQ(hata([&] { hesap_dogrula(con, f1, "kasa", banka1); }), yok);
}

}  // namespace
