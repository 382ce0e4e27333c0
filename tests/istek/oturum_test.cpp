// Sessions on a real database file: tokens and their stored digests,
// loading with renewal, closing and one company's row.
#include "istek/oturum.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>

#include "istek/ayarlar.h"
#include "ortak/gecici.h"
#include "storage/yardimci.h"

namespace {

// A user with an open session, put in with SQL.
struct Kayitli {
  std::string token;  // the cookie value
  int64_t kullanici_id = 0;
  std::optional<int64_t> firma_id;
};

// A company, a user of role `rol` on it, and a session of a full lifetime.
// The password columns hold placeholders: no test here signs in.
Kayitli oturumlu_kullanici(Baglanti& con, const std::string& rol) {
  static int sayac = 0;
  const std::string n = std::to_string(++sayac);
  Kayitli k;
  k.firma_id = con.calistir("INSERT INTO firma(unvan) VALUES(?)", Json::array({"Firma " + n})).son_id();
  k.kullanici_id = con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol, aktif) "
                                "VALUES(?, ?, 'x', 'y', ?, 1)",
                                Json::array({"Kullanıcı " + n, "k" + n, rol}))
                       .son_id();
  k.token = yeni_token();
  con.calistir("INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?, ?, ?, ?)",
               Json::array({oturum_ozeti(k.token), k.kullanici_id, *k.firma_id, unix_simdi() + OTURUM_SURE}));
  con.commit();
  return k;
}

}  // namespace

TEST(Oturum, YenilemeKilitliVeritabanindaAtlanir) {
  GeciciVeritabani v;
  Baglanti con = v.baglan();
  Kayitli o = oturumlu_kullanici(con, "kullanici");
  const double az = unix_simdi() + 100;
  con.calistir("UPDATE oturum SET bitis=? WHERE kullanici_id=?", Json::array({az, o.kullanici_id}));
  con.commit();
  // Another connection holds the write lock; a short busy time-out fails fast.
  Baglanti tutan = v.baglan();
  tutan.calistir("INSERT INTO meta(anahtar, deger) VALUES('kilit', '1')");
  Baglanti kisa = Baglanti::ac(v->yol, 50);
  Json kayit = oturum_yukle(kisa, o.token);
  ASSERT_TRUE(kayit.is_object());
  EXPECT_EQ(kayit["id"], o.kullanici_id);
  EXPECT_DOUBLE_EQ(kayit["bitis"].get<double>(), az);
  EXPECT_FALSE(kisa.islem_acik());  // rolled back before the request goes on
  tutan.rollback();
  EXPECT_DOUBLE_EQ(tek(con, "SELECT bitis FROM oturum WHERE kullanici_id=?", Json::array({o.kullanici_id})).get<double>(), az);
}

TEST(Oturum, TokenVeFirma) {
  GeciciVeritabani v;
  std::set<std::string> gorulen;
  for (int i = 0; i < 50; ++i) {
    const std::string t = yeni_token();
    EXPECT_TRUE(std::regex_match(t, std::regex("[A-Za-z0-9_-]{43}"))) << t;
    gorulen.insert(t);
  }
  EXPECT_EQ(gorulen.size(), 50u);
  EXPECT_EQ(oturum_ozeti("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Baglanti con = v.baglan();
  EXPECT_EQ(firma_getir(con, 12345), nullptr);
  EXPECT_EQ(oturum_yukle(con, ""), nullptr);
  Kayitli a = oturumlu_kullanici(con, "kullanici");
  const std::string b_token = yeni_token();
  con.calistir("INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?, ?, NULL, ?)",
               Json::array({oturum_ozeti(b_token), a.kullanici_id, unix_simdi() + 1000}));
  con.commit();
  oturumlari_kapat(con, a.kullanici_id, oturum_ozeti(a.token));
  con.commit();
  EXPECT_TRUE(oturum_yukle(con, a.token).is_object());
  EXPECT_EQ(oturum_yukle(con, b_token), nullptr);
  oturumlari_kapat(con, a.kullanici_id);
  con.commit();
  EXPECT_EQ(oturum_yukle(con, a.token), nullptr);
}
