// User administration and the password change through the real server.
#include <algorithm>
#include <future>

#include "accounts/hesap_test.h"

namespace {

// Drives user creation, listing, editing and the password change over HTTP, then reads the
// database to see what was stored. The base SetUp has to run first, as it puts the limiter on the
// test clock; after it an administrator's session is opened, and kaydet sends its token with each
// request. A negative id makes kaydet create with POST, any other id edits with PUT. kullanici
// returns the whole row, or null when there is none, so a snapshot taken before a refused request
// can be compared with the row after it. That administrator is itself a user with one session,
// which the counts below include.
class KullaniciTest : public HesapTest {
 protected:
  void SetUp() override {
    HesapTest::SetUp();
    yonetici = s.oturum_olustur("yonetici");
  }
  Json kullanici(int64_t id) {
    auto r = satir_listesi("SELECT * FROM kullanici WHERE id=?", Json::array({id}));
    return r.empty() ? Json(nullptr) : r[0];
  }
  Cevap kaydet(const Json& govde, int64_t id = -1) {
    if (id < 0) return s.post("/api/kullanicilar", govde, yonetici.token);
    return s.put("/api/kullanicilar/" + std::to_string(id), govde, yonetici.token);
  }
  int oturum_sayisi(int64_t uid) {
    return deger("SELECT COUNT(*) FROM oturum WHERE kullanici_id=?", Json::array({uid})).get<int>();
  }
  TestOturum yonetici;
};

TEST_F(KullaniciTest, OlusturListeleGirisYap) {
  // Blanks around both names are cut before storing, and four characters is the shortest password
  // accepted.
  Cevap c = kaydet({{"ad", " Zeynep "}, {"kullanici_adi", " zeynep "}, {"sifre", "abcd"}, {"rol", "kasiyer"}});
  ASSERT_EQ(c.durum, 200) << c.govde;
  const int64_t id = c.json()["id"];
  EXPECT_EQ(c.json(), (Json{{"id", id}}));
  Json u = kullanici(id);
  EXPECT_EQ(u["ad"], "Zeynep");
  EXPECT_EQ(u["kullanici_adi"], "zeynep");
  EXPECT_EQ(u["rol"], "kasiyer");
  EXPECT_EQ(u["aktif"], 1);
  EXPECT_EQ(u["tuz"].get<std::string>().size(), 32u);
  EXPECT_EQ(giris("zeynep", "abcd").durum, 200);

  ASSERT_EQ(kaydet({{"ad", "Ahmet"}, {"kullanici_adi", "pasif"}, {"sifre", "abcd"}, {"aktif", 0}}).durum, 200);
  Cevap l = s.get("/api/kullanicilar", yonetici.token);
  ASSERT_EQ(l.durum, 200);
  Json j = l.json();
  std::vector<std::string> adlar;
  // The key list is compared in order, so both a new column in the answer and a changed column
  // order fail here.
  for (const Json& r : j) {
    adlar.push_back(r["ad"]);
    std::vector<std::string> k;
    for (const auto& [ad, v] : r.items()) k.push_back(ad);
    EXPECT_EQ(k, (std::vector<std::string>{"id", "ad", "kullanici_adi", "rol", "aktif", "son_giris"}));
  }
  // The comparison goes by bytes, where letters outside ASCII come after Z; names added to this
  // test should begin with plain letters.
  EXPECT_TRUE(std::is_sorted(adlar.begin(), adlar.end()));
  // Three are the administrator from SetUp, Zeynep and Ahmet.
  EXPECT_EQ(adlar.size(), 3u);  // the inactive one too
  EXPECT_EQ(adlar.front(), "Ahmet");
  // The search runs over the raw body, so the hash or salt would be found at any depth and not
  // just as a key of a row.
  EXPECT_EQ(l.govde.find("sifre_hash"), std::string::npos);
  EXPECT_EQ(l.govde.find("tuz"), std::string::npos);
}

TEST_F(KullaniciTest, OlusturmaRedleriSiraIle) {
  kullanici_ekle("Mevcut", "Mevcut", "abcd");
  // The cases run against one stored user, Mevcut. MEVCUT and mevcut both clash with it, because
  // sign-in names are compared without regard to ASCII case.
  const std::pair<Json, std::string> durumlar[] = {
      {{{"kullanici_adi", "a"}, {"sifre", "abcd"}}, "Ad ve kullanıcı adı zorunludur"},
      {{{"ad", "A"}, {"kullanici_adi", "   "}, {"sifre", "abcd"}}, "Ad ve kullanıcı adı zorunludur"},
      {{{"ad", "A"}, {"kullanici_adi", "a"}}, "Şifre en az 4 karakter olmalı"},
      {{{"ad", "A"}, {"kullanici_adi", "a"}, {"sifre", "abc"}}, "Şifre en az 4 karakter olmalı"},
      {{{"ad", "A"}, {"kullanici_adi", "MEVCUT"}, {"sifre", "abcd"}}, "Bu kullanıcı adı zaten var"},
      // on creation the short password is reported before the taken name
      {{{"ad", "A"}, {"kullanici_adi", "mevcut"}, {"sifre", "ab"}}, "Şifre en az 4 karakter olmalı"},
  };
  // Taken after Mevcut is added and compared once after the loop, so a row left behind by any of
  // the refused bodies shows up.
  const Json sayi = deger("SELECT COUNT(*) FROM kullanici");
  for (const auto& [govde, hata] : durumlar) {
    Cevap c = kaydet(govde);
    EXPECT_EQ(c.durum, 400) << govde.dump();
    EXPECT_EQ(hata_metni(c), hata);
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kullanici"), sayi);
  // A dotted capital İ and a small i are different letters for the name.
  kullanici_ekle("İnci", "İnci", "abcd");
  // The display name is "inci 2" on purpose: plain "inci" would equal "İnci" in Turkish lower case
  // and be refused by the display name rule, hiding what is tested about the sign-in name.
  EXPECT_EQ(kaydet({{"ad", "inci 2"}, {"kullanici_adi", "inci"}, {"sifre", "abcd"}}).durum, 200);
  // A name that is no text is the client's mistake and stores nothing.
  Cevap c = kaydet({{"ad", 5}, {"kullanici_adi", "sayi"}, {"sifre", "abcd"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Geçersiz veri");
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kullanici WHERE kullanici_adi='sayi'"), 0);
}

// Two creations of one sign-in name at once: the second is told it exists.
TEST_F(KullaniciTest, AyniAndaAyniAdlaIkiOlusturma) {
  std::vector<std::future<Cevap>> f;
  // The display names differ (Aynı 0, Aynı 1, Aynı 2), which leaves the sign-in name as the one
  // thing that can clash. std::launch::async gives each request its own thread; a deferred call
  // would not start until get() and the requests would run one after another.
  for (int i = 0; i < 3; ++i)
    f.push_back(std::async(std::launch::async, [this, i] {
      return kaydet({{"ad", "Aynı " + std::to_string(i)}, {"kullanici_adi", "ayni"}, {"sifre", "abcd"}});
    }));
  std::vector<std::string> cevaplar;
  for (auto& x : f) {
    Cevap c = x.get();
    cevaplar.push_back(c.durum == 200 ? "tamam" : hata_metni(c));
  }
  // Which request wins is not fixed, so the answers are sorted before comparing; capital B comes
  // before small t.
  std::sort(cevaplar.begin(), cevaplar.end());
  EXPECT_EQ(cevaplar, (std::vector<std::string>{"Bu kullanıcı adı zaten var", "Bu kullanıcı adı zaten var", "tamam"}));
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kullanici WHERE kullanici_adi='ayni'"), 1);
}

TEST_F(KullaniciTest, RolVeAktifOkunusu) {
  struct Durum {
    Json govde_ek;
    std::string rol;
    int aktif;
  };
  // Each row is laid over a valid body. A role that is not an exact known word, such as "Yonetici"
  // or 5, becomes kullanici instead of an error. For aktif, a missing field and the text "0" both
  // mean active, false and null mean inactive, and 2 is stored as 1.
  const Durum durumlar[] = {
      {Json::object(), "kullanici", 1},          {{{"rol", "Yonetici"}}, "kullanici", 1},
      {{{"rol", "yonetici"}}, "yonetici", 1},    {{{"rol", 5}}, "kullanici", 1},
      {{{"aktif", "0"}}, "kullanici", 1},        {{{"aktif", false}}, "kullanici", 0},
      {{{"aktif", nullptr}}, "kullanici", 0},    {{{"aktif", 2}}, "kullanici", 1},
  };
  int n = 0;
  for (const Durum& d : durumlar) {
    // The counter gives K1/k1, K2/k2 and so on, since a repeated display or sign-in name would be
    // refused before the role and aktif values mattered.
    Json g = {{"ad", "K" + std::to_string(++n)}, {"kullanici_adi", "k" + std::to_string(n)}, {"sifre", "abcd"}};
    for (const auto& [k, v] : d.govde_ek.items()) g[k] = v;
    Cevap c = kaydet(g);
    // Stops here on failure, because the next line reads an id that an error answer does not
    // carry.
    ASSERT_EQ(c.durum, 200) << g.dump();
    Json u = kullanici(c.json()["id"]);
    EXPECT_EQ(u["rol"], d.rol) << g.dump();
    EXPECT_EQ(u["aktif"], d.aktif) << g.dump();
  }
  // PUT to the number 0 creates.
  Cevap c = s.put("/api/kullanicilar/0", {{"ad", "Sıfır"}, {"kullanici_adi", "sifir"}, {"sifre", "abcd"}},
                  yonetici.token);
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(kullanici(c.json()["id"])["ad"], "Sıfır");
}

TEST_F(KullaniciTest, DuzenlemeDortAlaniBirdenYazar) {
  const int64_t id = kullanici_ekle("Eski", "eski", "abcd", "kasiyer", 0);
  const Json once = kullanici(id);
  // An edit replaces all four fields and does not merge: the user was kasiyer and inactive, and
  // leaving out rol and aktif turns it into an active kullanici. A client has to send both to keep
  // them.
  Cevap c = kaydet({{"ad", "Yeni"}, {"kullanici_adi", "yeni"}}, id);  // no rol, no aktif, no sifre
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), (Json{{"id", id}}));
  Json u = kullanici(id);
  EXPECT_EQ(u["ad"], "Yeni");
  EXPECT_EQ(u["kullanici_adi"], "yeni");
  EXPECT_EQ(u["rol"], "kullanici");
  EXPECT_EQ(u["aktif"], 1);
  // The password is the exception to the full replacement; without one, hash and salt stay as they
  // were.
  EXPECT_EQ(u["sifre_hash"], once["sifre_hash"]);
  EXPECT_EQ(u["tuz"], once["tuz"]);
  // An empty password keeps the old one.
  ASSERT_EQ(kaydet({{"ad", "Yeni"}, {"kullanici_adi", "yeni"}, {"sifre", ""}}, id).durum, 200);
  EXPECT_EQ(kullanici(id)["tuz"], once["tuz"]);

  // A short password rolls back the name and role change of the same request.
  c = kaydet({{"ad", "Başka"}, {"kullanici_adi", "baska"}, {"rol", "yonetici"}, {"sifre", "abc"}}, id);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "Şifre en az 4 karakter olmalı");
  // The name is still the one from the earlier edit, so nothing of the refused request was kept.
  EXPECT_EQ(kullanici(id)["ad"], "Yeni");
  EXPECT_EQ(kullanici(id)["rol"], "kullanici");
}

TEST_F(KullaniciTest, DuzenlemedeAlinmisGirisAdiKisitCevabi) {
  kullanici_ekle("Dolu", "dolu", "abcd");
  const int64_t id = kullanici_ekle("Bos", "bos", "abcd");
  // The order is the reverse of creation, where the short password is reported first. With "ab"
  // both rules are broken and the answer is still about the name.
  for (const Json& sifre : {Json(""), Json("ab")}) {  // the taken name answers before a short password
    Cevap c = kaydet({{"ad", "Bos"}, {"kullanici_adi", "DOLU"}, {"sifre", sifre}}, id);
    EXPECT_EQ(c.durum, 400);
    // rfind with position 0 tests for a prefix; the text after the colon is left open. Creation
    // words the same clash differently, as "Bu kullanıcı adı zaten var".
    EXPECT_EQ(hata_metni(c).rfind("Kayıt kurallara uymuyor: ", 0), 0u) << hata_metni(c);
  }
  EXPECT_EQ(kullanici(id)["kullanici_adi"], "bos");
}

TEST_F(KullaniciTest, KendiYoneticiYetkisiniKaldiramaz) {
  const int64_t ben = yonetici.kullanici_id;
  const Json once = kullanici(ben);
  // The first body names no role at all. Since a missing rol is read as kullanici, it would take
  // the administrator's role away just as the second one does, and is refused too.
  const Json govdeler[] = {
      {{"ad", yonetici.ad}, {"kullanici_adi", yonetici.kullanici_adi}},
      {{"ad", yonetici.ad}, {"kullanici_adi", yonetici.kullanici_adi}, {"rol", "kullanici"}},
      {{"ad", yonetici.ad}, {"kullanici_adi", yonetici.kullanici_adi}, {"rol", "yonetici"}, {"aktif", 0}},
      {{"ad", yonetici.ad}, {"kullanici_adi", yonetici.kullanici_adi}, {"rol", "yonetici"}, {"aktif", false}},
  };
  for (const Json& g : govdeler) {
    Cevap c = kaydet(g, ben);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata_metni(c), "Kendi yönetici yetkinizi kaldıramazsınız");
  }
  // The whole row is compared, so neither the name, the role nor the password data may have moved.
  EXPECT_EQ(kullanici(ben), once);
  // Own name and password with the role kept: allowed; this session goes on.
  Cevap c = kaydet({{"ad", "Patron"}, {"kullanici_adi", yonetici.kullanici_adi}, {"rol", "yonetici"}, {"sifre", "yeni1"}},
                   ben);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(kullanici(ben)["ad"], "Patron");
  // The token from before the password change still works, unlike when an administrator sets the
  // password of another user.
  EXPECT_EQ(s.get("/api/kullanicilar", yonetici.token).durum, 200);
  EXPECT_EQ(giris(yonetici.kullanici_adi, "yeni1").durum, 200);
}

TEST_F(KullaniciTest, PasifYapmakOturumlariBitirir) {
  TestOturum k = s.oturum_olustur("kullanici");
  ASSERT_EQ(giris(k.kullanici_adi, TEST_SIFRE).durum, 200);  // a second session
  // One session comes from oturum_olustur and one from giris; with two, ending just a single
  // session would not pass.
  ASSERT_EQ(oturum_sayisi(k.kullanici_id), 2);
  Cevap c = kaydet({{"ad", k.ad}, {"kullanici_adi", k.kullanici_adi}, {"aktif", 0}}, k.kullanici_id);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(oturum_sayisi(k.kullanici_id), 0);
  Cevap r = s.get("/api/firmalar", k.token);
  EXPECT_EQ(r.durum, 401);
  EXPECT_EQ(hata_metni(r), "Oturumunuz sona erdi, lütfen tekrar giriş yapın");
  // The password is still the right one; the sign-in fails because the user is inactive.
  EXPECT_EQ(giris(k.kullanici_adi, TEST_SIFRE).durum, 401);
  // The administrator's own session is untouched, so the clean-up is limited to the edited user.
  EXPECT_EQ(oturum_sayisi(yonetici.kullanici_id), 1);
}

// An administrator's new password for a user ends that user's sessions.
TEST_F(KullaniciTest, YeniSifreKullanicininOturumlariniBitirir) {
  TestOturum k = s.oturum_olustur("kullanici");
  const Json once = kullanici(k.kullanici_id);
  Cevap c = kaydet({{"ad", k.ad}, {"kullanici_adi", k.kullanici_adi}, {"sifre", "tazesifre"}}, k.kullanici_id);
  ASSERT_EQ(c.durum, 200) << c.govde;
  // A new password comes with a new salt, so a changed tuz shows that the password data was
  // rewritten.
  EXPECT_NE(kullanici(k.kullanici_id)["tuz"], once["tuz"]);
  EXPECT_EQ(s.get("/api/firmalar", k.token).durum, 401);
  EXPECT_EQ(giris(k.kullanici_adi, TEST_SIFRE).durum, 401);
  EXPECT_EQ(giris(k.kullanici_adi, "tazesifre").durum, 200);
  // Editing without a password leaves sessions alone.
  ASSERT_EQ(kaydet({{"ad", k.ad}, {"kullanici_adi", k.kullanici_adi}}, k.kullanici_id).durum, 200);
  // The count goes 1, then 0 when the password is set, stays 0 after the failed sign-in, and is 1
  // after the sign-in with the new password. The edit without a password leaves that one in place.
  EXPECT_EQ(oturum_sayisi(k.kullanici_id), 1);
}

TEST_F(KullaniciTest, OlmayanKullanici404) {
  const Json sayi = deger("SELECT COUNT(*) FROM kullanici");
  // The second id has 30 digits and does not fit in 64 bits, whose signed maximum has 19. It has
  // to be answered like an unknown user, not as a server error or as some wrapped number. The
  // address is built by hand because kaydet takes an int64_t.
  for (const char* id : {"9999", "123456789012345678901234567890"}) {
    Cevap c = s.put(std::string("/api/kullanicilar/") + id, {{"ad", "X"}, {"kullanici_adi", "x"}, {"sifre", "abcd"}},
                    yonetici.token);
    EXPECT_EQ(c.durum, 404) << id;
    EXPECT_EQ(hata_metni(c), "Kullanıcı bulunamadı");
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM kullanici"), sayi);
}

// Display names are unique in Turkish lower case: I pairs with ı, İ with i.
TEST_F(KullaniciTest, GorunenAdlarTekTurkceKucukHarfle) {
  const int64_t irmak = kullanici_ekle("IRMAK Su", "irmak", "abcd");
  const std::string RED = "Bu ad başka bir kullanıcıda kayıtlı; her kullanıcının adı farklı olmalı";
  // "IRMAK Su" becomes "ırmak su" in Turkish lower case, which is exactly the name sent here. The
  // sign-in name is a new one, so the refusal can come from the display name alone.
  Cevap c = kaydet({{"ad", "ırmak su"}, {"kullanici_adi", "irmak2"}, {"sifre", "abcd"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), RED);
  c = kaydet({{"ad", "irmak su"}, {"kullanici_adi", "irmak3"}, {"sifre", "abcd"}});  // i is not ı
  ASSERT_EQ(c.durum, 200) << c.govde;
  const int64_t diger = c.json()["id"];
  // The same rule on an edit: "Irmak SU" also lowers to "ırmak su". The user keeps its own sign-in
  // name irmak3, which is no clash.
  c = kaydet({{"ad", "Irmak SU"}, {"kullanici_adi", "irmak3"}}, diger);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), RED);
  EXPECT_EQ(kullanici(diger)["ad"], "irmak su");
  // Keeping one's own name is no clash.
  EXPECT_EQ(kaydet({{"ad", "IRMAK Su"}, {"kullanici_adi", "irmak"}}, irmak).durum, 200);
}

TEST_F(KullaniciTest, YonetimYalnizcaYoneticiye) {
  TestOturum k = s.oturum_olustur("kullanici");
  // 403 means signed in but without the right; a request without a valid session gets 401.
  EXPECT_EQ(s.get("/api/kullanicilar", k.token).durum, 403);
  Cevap c = s.post("/api/kullanicilar", {{"ad", "A"}, {"kullanici_adi", "a"}, {"sifre", "abcd"}}, k.token);
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Bu işlem için yönetici yetkisi gerekir");
  // The user addresses its own record and asks for the administrator role, so owning the record
  // gives no way round the role check.
  EXPECT_EQ(s.put("/api/kullanicilar/" + std::to_string(k.kullanici_id), {{"ad", "A"}, {"kullanici_adi", "a"}, {"rol", "yonetici"}},
                  k.token)
                .durum,
            403);
  EXPECT_EQ(kullanici(k.kullanici_id)["rol"], "kullanici");
}

// ---------------------------------------------------------------------------
// Password change.

TEST_F(KullaniciTest, SifreDegistirme) {
  TestOturum k = s.oturum_olustur("kasiyer");  // every role may
  ASSERT_EQ(giris(k.kullanici_adi, TEST_SIFRE).durum, 200);  // another session of the same user
  const Json once = kullanici(k.kullanici_id);
  // The old password is checked before the new one's length: a wrong old one with "ab" is answered
  // as wrong. A missing eski counts as wrong and a missing yeni as too short. The leading blank in
  // the last case is not trimmed, so it makes the password a different one.
  const std::pair<Json, std::string> redler[] = {
      {{{"eski", "yanlis"}, {"yeni", "yenisifre"}}, "Mevcut şifre hatalı"},
      {{{"eski", "yanlis"}, {"yeni", "ab"}}, "Mevcut şifre hatalı"},
      {{{"yeni", "yenisifre"}}, "Mevcut şifre hatalı"},
      {{{"eski", TEST_SIFRE}, {"yeni", "abc"}}, "Yeni şifre en az 4 karakter olmalı"},
      {{{"eski", TEST_SIFRE}}, "Yeni şifre en az 4 karakter olmalı"},
      {{{"eski", std::string(" ") + TEST_SIFRE}, {"yeni", "abcd"}}, "Mevcut şifre hatalı"},
  };
  for (const auto& [g, hata] : redler) {
    Cevap c = s.post("/api/sifre-degistir", g, k.token);
    EXPECT_EQ(c.durum, 400) << g.dump();
    EXPECT_EQ(hata_metni(c), hata);
  }
  EXPECT_EQ(kullanici(k.kullanici_id), once);
  EXPECT_EQ(duraklama.load(), 0);  // no pause, no limiter count

  // "şşşş" is four characters in eight bytes, and the later sign-in shows that it is stored and
  // compared unchanged.
  Cevap c = s.post("/api/sifre-degistir", {{"eski", TEST_SIFRE}, {"yeni", "şşşş"}}, k.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), (Json{{"tamam", true}}));
  EXPECT_NE(kullanici(k.kullanici_id)["tuz"], once["tuz"]);
  // This session goes on; the user's other session has ended.
  EXPECT_EQ(s.get("/api/firmalar", k.token).durum, 200);
  // There were two sessions, from oturum_olustur and giris; the one that sent the request is left.
  EXPECT_EQ(oturum_sayisi(k.kullanici_id), 1);
  EXPECT_EQ(giris(k.kullanici_adi, TEST_SIFRE).durum, 401);
  EXPECT_EQ(giris(k.kullanici_adi, "şşşş").durum, 200);
  // Without a token the answer is 401 although the old password given is correct; knowing it does
  // not replace a session.
  EXPECT_EQ(s.post("/api/sifre-degistir", {{"eski", "şşşş"}, {"yeni", "abcd"}}).durum, 401);
}

}  // namespace
