// Personal notes through the real server: saving, pinning, the order of the
// list and ownership by user and company.
#include <gtest/gtest.h>

#include "collaboration/isbirligi_ortak.h"

namespace {

// Drives the note endpoints through the running server and then reads the table directly, so an
// answer and what was really stored are checked apart. The helpers post as yon when the token is
// empty; another user's token switches the caller. Saving yields an id, that id fetches the stored
// row by SQL, and the list helper returns ids in the order the server sent them. Rows which the
// endpoints would not write, such as a note in another company or one with a chosen stamp, are
// inserted by SQL.
class Not : public IsbirligiTest {
 protected:
  Cevap kaydet(const Json& g, const std::string& tok = "") { return s.post("/api/not", g, tok.empty() ? yon.token : tok); }
  // Answers 0 when the reply carries no id; the failed expectation is recorded but the test goes
  // on.
  int64_t yeni(const Json& g, const std::string& tok = "") {
    Cevap c = kaydet(g, tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json().value("id", int64_t{0});
  }
  // Reads past the server's ownership rules, so a test can also look at another user's row. A
  // deleted or unknown id gives null.
  Json satir(int64_t id) {
    Json r = satirlar_("SELECT * FROM not_defteri WHERE id=?", Json::array({id}));
    return r.empty() ? Json(nullptr) : r[0];
  }
  std::vector<int64_t> liste(const std::string& tok = "") {
    Cevap c = s.get("/api/notlar", tok.empty() ? yon.token : tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    std::vector<int64_t> v;
    for (const auto& r : c.json()) v.push_back(r["id"].get<int64_t>());
    return v;
  }
};

}  // namespace

TEST_F(Not, YeniNot) {
  std::string uzun;
  // In UTF-8 this letter takes two bytes, so a limit counted in bytes would cut the text at half
  // the expected length.
  for (int i = 0; i < 5000; ++i) uzun += "ğ";
  std::string dort_bin;
  for (int i = 0; i < 4000; ++i) dort_bin += "ğ";
  const int64_t a = yeni({{"metin", "  alışveriş listesi  "}});
  EXPECT_EQ(satir(a)["metin"], "alışveriş listesi");
  EXPECT_EQ(satir(a)["sabit"], 0);
  EXPECT_EQ(satir(a)["guncelleme"], nullptr);
  EXPECT_EQ(satir(a)["kullanici_id"], yon.kullanici_id);
  EXPECT_EQ(satir(a)["firma_id"], fid);
  EXPECT_EQ(satir(yeni({{"metin", "x"}, {"sabit", true}}))["sabit"], 1);
  // The text "0" pins, because a non-empty string counts as true, while the number 0 in the next
  // case does not.
  EXPECT_EQ(satir(yeni({{"metin", "x"}, {"sabit", "0"}}))["sabit"], 1);
  EXPECT_EQ(satir(yeni({{"metin", "x"}, {"sabit", 0}}))["sabit"], 0);
  EXPECT_EQ(satir(yeni({{"metin", uzun}}))["metin"], dort_bin);
  // Without an id a pin cannot stand in for the text: the null text with `sabit` true is refused
  // as well.
  for (const Json& g : {Json{{"metin", "   "}}, Json::object(), Json{{"metin", nullptr}, {"sabit", true}},
                        Json{{"metin", ""}, {"id", "0"}}}) {
    Cevap c = kaydet(g);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata(c), "Not boş olamaz") << g.dump();
  }
  Cevap c = kaydet({{"metin", "x"}, {"id", "bir"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata(c), "Geçersiz değer: bir");
  // Five saves succeeded above: the first, three pin variants and the long text. The refused ones
  // left no row.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM not_defteri"), 5);
}

TEST_F(Not, SabitlemeVeMetinDegisikligi) {
  const int64_t n = yeni({{"metin", "ilk"}});
  // Puts a recognisable old stamp on the row, so that a pin change which touched it would show at
  // once.
  sql("UPDATE not_defteri SET guncelleme='2000-01-01T00:00:00' WHERE id=?", Json::array({n}));
  // A pin change alone: the text and its stamp stay.
  struct Durum {
    Json sabit;
    int beklenen;
  };
  // A null that is present unpins, whereas a missing `sabit` is refused further down. The last
  // case leaves the pin at 1, which the text change below relies on.
  for (const Durum& d : std::vector<Durum>{{true, 1}, {false, 0}, {"evet", 1}, {nullptr, 0}, {Json::array(), 0}, {1, 1}}) {
    Cevap c = kaydet({{"id", n}, {"sabit", d.sabit}});
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"id", n}}));
    EXPECT_EQ(satir(n)["sabit"], d.beklenen) << d.sabit.dump();
    EXPECT_EQ(satir(n)["metin"], "ilk");
    EXPECT_EQ(satir(n)["guncelleme"], "2000-01-01T00:00:00");
  }
  // A text change stamps the change time and leaves the pin alone.
  EXPECT_EQ(kaydet({{"id", n}, {"metin", " ikinci "}, {"sabit", false}}).durum, 200);
  const Json r = satir(n);
  EXPECT_EQ(r["metin"], "ikinci");
  EXPECT_EQ(r["sabit"], 1);
  ASSERT_TRUE(r["guncelleme"].is_string());
  EXPECT_EQ(r["guncelleme"].get<std::string>().substr(0, 11), bugun() + "T");
  // Neither text nor pin, or blanks only: refused, nothing changes.
  for (const Json& g : {Json{{"id", n}}, Json{{"id", n}, {"metin", "  "}}}) {
    Cevap c = kaydet(g);
    EXPECT_EQ(c.durum, 400);
    EXPECT_EQ(hata(c), "Not boş olamaz");
  }
  EXPECT_EQ(satir(n)["metin"], "ikinci");
}

TEST_F(Not, SahiplikVeSilme) {
  const int64_t baska_firma = s.oturum_olustur("yonetici").firma_id.value();
  const int64_t benim = yeni({{"metin", "benim"}});
  const int64_t onun = yeni({{"metin", "onun"}}, kul.token);
  // The owner is yon but the company is not, which shows that matching the user alone is not
  // enough to reach a note.
  const int64_t oteki_firma = sql("INSERT INTO not_defteri(firma_id, kullanici_id, metin) VALUES(?,?,?)",
                                  Json::array({baska_firma, yon.kullanici_id, "öteki firmada"}));
  for (int64_t id : {onun, oteki_firma}) {
    for (const Json& g : {Json{{"id", id}, {"metin", "ele geçir"}}, Json{{"id", id}, {"sabit", true}}}) {
      Cevap c = kaydet(g);
      EXPECT_EQ(c.durum, 404);
      EXPECT_EQ(hata(c), "Not bulunamadı");
    }
    // Deleting answers the same whether or not a row was removed, so only the row checks after the
    // loop prove that both notes survived.
    EXPECT_EQ(s.del("/api/not/" + std::to_string(id), yon.token).json(), Json({{"tamam", true}}));
  }
  EXPECT_EQ(satir(onun)["metin"], "onun");
  EXPECT_EQ(satir(onun)["sabit"], 0);
  EXPECT_EQ(satir(oteki_firma)["metin"], "öteki firmada");
  EXPECT_EQ(liste(), std::vector<int64_t>{benim});
  EXPECT_EQ(liste(kul.token), std::vector<int64_t>{onun});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(s.del("/api/not/" + std::to_string(benim), yon.token).json(), Json({{"tamam", true}}));
  EXPECT_TRUE(satir(benim).is_null());
  // Twenty digits do not fit a signed 64-bit integer, yet the delete still answers 200 as for any
  // id that matches nothing.
  EXPECT_EQ(s.del("/api/not/99999999999999999999", yon.token).durum, 200);
  // The caller in another company sees only that company's notes.
  TestOturum orada = s.oturum_olustur("kullanici", true, baska_firma);
  // The one note in that company belongs to yon, so this user gets an empty list.
  EXPECT_EQ(liste(orada.token), std::vector<int64_t>{});
}

TEST_F(Not, ListeSirasi) {
  // Inserts directly because the order depends on both stamps, which must be fixed values here.
  auto ekle = [&](const std::string& metin, int sabit, const std::string& olusturma, Json guncelleme) {
    return sql("INSERT INTO not_defteri(firma_id, kullanici_id, metin, sabit, olusturma, guncelleme) VALUES(?,?,?,?,?,?)",
               Json::array({fid, yon.kullanici_id, metin, sabit, olusturma, guncelleme}));
  };
  const int64_t eski_sabit = ekle("a", 1, "2025-01-01 10:00:00", nullptr);
  const int64_t yeni_sabit = ekle("b", 1, "2024-01-01 10:00:00", "2025-02-01T09:00:00");
  const int64_t degismis = ekle("c", 0, "2025-03-01 08:00:00", "2025-03-05T01:00:00");
  // Same calendar day: the local change stamp with "T" sorts after the UTC
  // creation stamp with a blank, whatever the hours.
  const int64_t ayni_gun_degismis = ekle("d", 0, "2025-03-01 08:00:00", "2025-03-10T00:00:01");
  const int64_t ayni_gun_yeni = ekle("e", 0, "2025-03-10 23:59:59", nullptr);
  const int64_t en_eski = ekle("f", 0, "2020-01-01 00:00:00", nullptr);
  // Pinned notes lead, then the newest of change stamp or, where that is null, creation stamp. So
  // "b", changed in February 2025, precedes "a", created that January, though "b" was created a
  // year earlier.
  EXPECT_EQ(liste(), (std::vector<int64_t>{yeni_sabit, eski_sabit, ayni_gun_degismis, ayni_gun_yeni, degismis, en_eski}));
  Cevap c = s.get("/api/notlar", yon.token);
  EXPECT_EQ(c.json()[0], Json({{"id", yeni_sabit}, {"metin", "b"}, {"sabit", 1}, {"olusturma", "2024-01-01 10:00:00"},
                               {"guncelleme", "2025-02-01T09:00:00"}}));
}
