// Manual reminders through the real server: saving with its refusals and
// conversions, done on repeating reminders, postponement, visibility
// between users and companies, and the rights to change and delete.
#include <gtest/gtest.h>

#include "collaboration/isbirligi_ortak.h"

namespace {

// Changes go through the HTTP routes, while the stored rows are read back with SQL. A test can
// therefore tell what was written apart from what the server answered.
class Hatirlatma : public IsbirligiTest {
 protected:
  // Hands back the raw answer, for tests that expect a refusal. `yeni` is the variant for saves
  // that must succeed.
  Cevap kaydet(const Json& g, const std::string& tok = "") {
    return s.post("/api/hatirlatma", g, tok.empty() ? yon.token : tok);
  }
  int64_t yeni(const Json& g, const std::string& tok = "") {
    Cevap c = kaydet(g, tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    // 0 after a refused save, since an error body has no id to read.
    return c.durum == 200 ? c.json()["id"].get<int64_t>() : 0;
  }
  // A missing row gives null rather than an out-of-range access, so the caller can assert that it
  // got an object.
  Json satir(int64_t id) {
    Json r = satirlar_("SELECT * FROM hatirlatma WHERE id=?", Json::array({id}));
    return r.empty() ? Json(nullptr) : r[0];
  }
  Cevap tamam(int64_t id, const std::string& tok = "") {
    return s.post("/api/hatirlatma/" + std::to_string(id) + "/tamam", Json::object(), tok.empty() ? yon.token : tok);
  }
  // The target is a key in the body and not an id in the path, because automatic items such as
  // cheques and stock can be postponed too and have no reminder row.
  Cevap ertele(const Json& g, const std::string& tok = "") {
    return s.post("/api/hatirlatma-ertele", g, tok.empty() ? yon.token : tok);
  }
  // The ids keep the order of the answer, so comparisons check sorting as well as visibility. The
  // token has no default because the result depends on who asks.
  std::vector<int64_t> liste_idleri(const std::string& tok) {
    Cevap c = s.get("/api/hatirlatma-liste", tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    std::vector<int64_t> ids;
    for (const auto& r : c.json()) ids.push_back(r["id"].get<int64_t>());
    return ids;
  }
};

// The smallest body the route accepts: a title and a date, private and not repeating. `ek` adds or
// replaces members, so a test changes just the one it is about.
Json temel(Json ek = Json::object()) {
  Json g = {{"baslik", "Vergi"}, {"tarih", "2030-05-10"}};
  for (auto& [k, v] : ek.items()) g[k] = v;
  return g;
}

}  // namespace

TEST_F(Hatirlatma, KaydetmeReddi) {
  struct Durum {
    Json ek;
    std::string mesaj;
  };
  // Each case spoils one member of an otherwise valid body, which ties the message to that member.
  // Repeat values must match exactly: neither surrounding space nor capitals are tolerated.
  const std::vector<Durum> durumlar = {
      {{{"baslik", "   "}}, "Hatırlatma başlığı yazın"},
      {{{"baslik", nullptr}}, "Hatırlatma başlığı yazın"},
      {{{"tarih", "31.02.2030"}}, "Geçersiz tarih: 31.02.2030"},
      {{{"tarih", "yarın"}}, "Geçersiz tarih: yarın"},
      {{{"tarih", ""}}, "Tarih seçin"},
      {{{"tarih", nullptr}}, "Tarih seçin"},
      {{{"saat", "9:30"}}, "Saat SS:DD biçiminde olmalı"},
      {{{"saat", "09.30"}}, "Saat SS:DD biçiminde olmalı"},
      {{{"tekrar", " ay"}}, "Geçersiz tekrar seçeneği"},
      {{{"tekrar", "Ay"}}, "Geçersiz tekrar seçeneği"},
      {{{"tekrar", "gun"}}, "Geçersiz tekrar seçeneği"},
      {{{"tutar", "on lira"}}, "Geçersiz sayı: on lira"},
      {{{"cari_id", "abc"}}, "Geçersiz değer: abc"},
      {{{"id", "2.5"}}, "Geçersiz değer: 2.5"},
  };
  for (const auto& d : durumlar) {
    Json g = temel();
    for (auto& [k, v] : d.ek.items()) {
      // Null in the table means the member is left out, so those cases test a missing title or
      // date and not an explicit JSON null.
      if (v.is_null()) g.erase(k);
      else g[k] = v;
    }
    Cevap c = kaydet(g);
    EXPECT_EQ(c.durum, 400) << d.ek.dump();
    EXPECT_EQ(hata(c), d.mesaj) << d.ek.dump();
  }
  // An id that names nothing, or names a reminder of another company.
  EXPECT_EQ(kaydet(temel({{"id", 999}})).durum, 404);
  const int64_t baska = s.oturum_olustur("yonetici").firma_id.value();
  // Shared and owned by the very user who asks, so only the company can be the cause of the 404.
  const int64_t oteki = sql("INSERT INTO hatirlatma(firma_id, kullanici_id, baslik, tarih, herkes) VALUES(?,?,?,?,1)",
                            Json::array({baska, yon.kullanici_id, "Öteki", "2030-01-01"}));
  Cevap c = kaydet(temel({{"id", oteki}}));
  EXPECT_EQ(c.durum, 404);
  EXPECT_EQ(hata(c), "Hatırlatma bulunamadı");
  // The one row counted is the other company's reminder inserted above.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM hatirlatma"), 1);  // nothing written by the refusals
}

TEST_F(Hatirlatma, KaydetmeDonusumleri) {
  const int64_t bizim = cari("Bizim Cari");
  const int64_t baska_firma = s.oturum_olustur("yonetici").firma_id.value();
  // An account of another company is not refused. The reminder is saved with no account, just as
  // for an id that does not exist.
  const int64_t onlarin = cari("Onların Cari", baska_firma);
  const std::string uzun(250, 'x');
  std::string uzun_tr;
  for (int i = 0; i < 250; ++i) uzun_tr += "ş";
  struct Durum {
    Json ek;
    const char* sutun;
    Json beklenen;
  };
  // Each case gives the changed members, the column to read back and the value it must hold. Zero
  // and empty amounts become NULL while a negative one is kept. 2.675 must give 2.68, although the
  // nearest double lies slightly below 2.675 and plain binary rounding would give 2.67.
  const std::vector<Durum> durumlar = {
      {{{"saat", "09:30:15"}}, "saat", "09:30"},
      {{{"saat", "24:99"}}, "saat", "24:99"},
      {{{"saat", "   "}}, "saat", nullptr},
      {{{"tarih", "05.06.2030"}}, "tarih", "2030-06-05"},
      {{{"tarih", " 2030-06-05T10:00 "}}, "tarih", "2030-06-05"},
      {{{"tutar", "1.234,50"}}, "tutar", 1234.5},
      {{{"tutar", 0}}, "tutar", nullptr},
      {{{"tutar", "0"}}, "tutar", nullptr},
      {{{"tutar", ""}}, "tutar", nullptr},
      {{{"tutar", -50}}, "tutar", -50.0},
      {{{"tutar", 2.675}}, "tutar", 2.68},
      {{{"cari_id", bizim}}, "cari_id", bizim},
      {{{"cari_id", std::to_string(bizim)}}, "cari_id", bizim},
      {{{"cari_id", onlarin}}, "cari_id", nullptr},
      {{{"cari_id", 987654}}, "cari_id", nullptr},
      {{{"baslik", uzun}}, "baslik", std::string(200, 'x')},
      {{{"baslik", "  Kira  "}}, "baslik", "Kira"},
      {{{"notlar", "   "}}, "notlar", nullptr},
      {{{"notlar", " not "}}, "notlar", "not"},
      {{{"herkes", "0"}}, "herkes", 1},
      {{{"herkes", true}}, "herkes", 1},
      {{{"herkes", false}}, "herkes", 0},
      {{{"herkes", 0}}, "herkes", 0},
      {Json::object(), "herkes", 0},
      {{{"tekrar", "yil"}}, "tekrar", "yil"},
      {Json::object(), "tekrar", ""},
  };
  for (const auto& d : durumlar) {
    const int64_t id = yeni(temel(d.ek));
    const Json r = satir(id);
    ASSERT_TRUE(r.is_object()) << d.ek.dump();
    EXPECT_EQ(r[d.sutun], d.beklenen) << d.ek.dump();
    // Whatever was converted, a new reminder starts open and belongs to the user who sent it.
    EXPECT_EQ(r["durum"], "acik");
    EXPECT_EQ(r["kullanici_id"], yon.kullanici_id);
  }
  // A cut counts characters, not bytes.
  std::string ikiyuz;
  for (int i = 0; i < 200; ++i) ikiyuz += "ş";
  // "ş" takes two bytes in UTF-8, so the title is 250 characters in 500 bytes. A cut at 200 bytes
  // would leave only 100 letters instead of the 200 expected.
  EXPECT_EQ(satir(yeni(temel({{"baslik", uzun_tr}})))["baslik"], ikiyuz);
}

TEST_F(Hatirlatma, ListeVeGorunurluk) {
  const int64_t diger_firma = s.oturum_olustur("yonetici").firma_id.value();
  TestOturum diger = s.oturum_olustur("kullanici", true, diger_firma);
  const int64_t uzak = yeni(temel({{"tarih", "2099-01-01"}}), kul.token);
  const int64_t eski_saatli = yeni(temel({{"tarih", "2001-01-01"}, {"saat", "10:00"}}), kul.token);
  const int64_t eski = yeni(temel({{"tarih", "2001-01-01"}}), kul.token);
  const int64_t paylasilan = yeni(temel({{"tarih", "2050-01-01"}, {"herkes", true}}), yon.token);
  const int64_t ozel = yeni(temel({{"tarih", "2050-01-01"}}), yon.token);
  const int64_t baska_firmada = yeni(temel({{"herkes", true}}), diger.token);
  const int64_t kapali = yeni(temel(), kul.token);
  ASSERT_EQ(tamam(kapali, kul.token).durum, 200);

  // Sorted by date, and on the same date the one without a time comes first. The list has the
  // user's own reminders and the shared one, but neither the administrator's private one nor the
  // finished one.
  EXPECT_EQ(liste_idleri(kul.token), (std::vector<int64_t>{eski, eski_saatli, paylasilan, uzak}));
  // The two have the same date and no time, and come out in the order they were created.
  EXPECT_EQ(liste_idleri(yon.token), (std::vector<int64_t>{paylasilan, ozel}));
  EXPECT_EQ(liste_idleri(diger.token), (std::vector<int64_t>{baska_firmada}));

  // Another user's private reminder is treated as missing on every route.
  EXPECT_EQ(kaydet(temel({{"id", ozel}}), kul.token).durum, 404);
  // The answer is 404 and not 403, the same as for an id that does not exist.
  EXPECT_EQ(tamam(ozel, kul.token).durum, 404);
  EXPECT_EQ(ertele({{"anahtar", "h:" + std::to_string(ozel)}}, kul.token).durum, 404);
  EXPECT_EQ(s.del("/api/hatirlatma/" + std::to_string(ozel), kul.token).durum, 404);
  // Even the administrator does not see a private reminder of another user.
  EXPECT_EQ(s.del("/api/hatirlatma/" + std::to_string(uzak), yon.token).durum, 404);
  // Sharing ends at the company's border: this one is shared, yet missing for an administrator of
  // another company.
  EXPECT_EQ(tamam(baska_firmada, yon.token).durum, 404);

  // The list object: the table's columns in order, then the account's name.
  const Json liste = s.get("/api/hatirlatma-liste", yon.token).json();
  std::vector<std::string> anahtarlar;
  for (auto& [k, v] : liste[0].items()) anahtarlar.push_back(k);
  // The names are compared in order, so adding or moving a column of the table changes this
  // expectation.
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"id", "firma_id", "kullanici_id", "baslik", "tarih", "saat", "notlar",
                                                  "tutar", "cari_id", "tekrar", "herkes", "durum", "tamam_tarih",
                                                  "olusturma", "cari_unvan"}));
}

TEST_F(Hatirlatma, PaylasilaniYalnizcaSahibiVeYoneticiDegistirir) {
  const int64_t h = yeni(temel({{"herkes", true}, {"baslik", "Ortak"}}), kul.token);
  TestOturum ucuncu = s.oturum_olustur("kullanici", true, fid);
  TestOturum kasa = s.oturum_olustur("kasiyer", true, fid);
  for (const TestOturum* o : {&ucuncu, &kasa}) {
    // The reminder is shared and these users can see it, so the refusal is 403 here, unlike the
    // 404 for a private one.
    Cevap c = kaydet(temel({{"id", h}, {"baslik", "Gizlendi"}, {"herkes", false}}), o->token);
    EXPECT_EQ(c.durum, 403);
    EXPECT_EQ(hata(c), "Bu hatırlatmayı yalnızca ekleyen kişi veya yönetici değiştirebilir");
  }
  // Both attempts tried to rename and to unshare, so both columns are checked for being untouched.
  EXPECT_EQ(satir(h)["baslik"], "Ortak");
  EXPECT_EQ(satir(h)["herkes"], 1);
  // The owner changes it; an administrator changes it and may unshare it,
  // after which only its owner sees it. The owner stays the owner.
  EXPECT_EQ(kaydet(temel({{"id", h}, {"baslik", "Ortak 2"}, {"herkes", 1}}), kul.token).durum, 200);
  EXPECT_EQ(satir(h)["baslik"], "Ortak 2");
  // The body has no "herkes", and saving replaces the whole reminder. The omitted member falls
  // back to 0, which is what unshares it.
  EXPECT_EQ(kaydet(temel({{"id", h}, {"baslik", "Ortak 3"}}), yon.token).durum, 200);
  EXPECT_EQ(satir(h)["baslik"], "Ortak 3");
  EXPECT_EQ(satir(h)["herkes"], 0);
  EXPECT_EQ(satir(h)["kullanici_id"], kul.kullanici_id);
  // The third user could see the reminder while it was shared and now gets an empty list.
  EXPECT_EQ(liste_idleri(ucuncu.token), std::vector<int64_t>{});
  EXPECT_EQ(liste_idleri(kul.token), std::vector<int64_t>{h});
}

TEST_F(Hatirlatma, SilmeYetkisi) {
  const int64_t ortak = yeni(temel({{"herkes", true}}), yon.token);
  TestOturum kasa = s.oturum_olustur("kasiyer", true, fid);
  // Seeing a shared reminder does not include the right to delete it, for an ordinary user or a
  // cashier.
  for (const TestOturum* o : {&kul, &kasa}) {
    Cevap c = s.del("/api/hatirlatma/" + std::to_string(ortak), o->token);
    EXPECT_EQ(c.durum, 403);
    EXPECT_EQ(hata(c), "Bu hatırlatmayı yalnızca ekleyen kişi veya yönetici silebilir");
  }
  const int64_t kulun = yeni(temel({{"herkes", true}}), kul.token);
  // The administrator may delete another user's reminder because it is shared; a private one
  // answers 404 even to the administrator.
  EXPECT_EQ(s.del("/api/hatirlatma/" + std::to_string(kulun), yon.token).json(), Json({{"tamam", true}}));
  const int64_t kendi = yeni(temel(), kasa.token);
  EXPECT_EQ(s.del("/api/hatirlatma/" + std::to_string(kendi), kasa.token).durum, 200);
  // Only `ortak` is left, the one whose deletion was refused twice.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM hatirlatma"), 1);
  // The number does not fit in 64 bits. It must be answered as an unknown reminder and not as a
  // server error.
  EXPECT_EQ(s.del("/api/hatirlatma/99999999999999999999", yon.token).durum, 404);
}

TEST_F(Hatirlatma, TekrarlamayanTamam) {
  const int64_t h = yeni(temel());
  Cevap c = tamam(h);
  // The exact text is compared, so the answer to a reminder that does not repeat has no "sonraki"
  // member.
  EXPECT_EQ(c.govde, R"({"tamam": true})");
  const Json r = satir(h);
  EXPECT_EQ(r["durum"], "tamam");
  ASSERT_TRUE(r["tamam_tarih"].is_string());
  // The first 11 characters are the date and the "T". The length of 19 checked next is that of
  // YYYY-MM-DDTHH:MM:SS, without fractions or a zone.
  EXPECT_EQ(r["tamam_tarih"].get<std::string>().substr(0, 11), bugun() + "T");
  EXPECT_EQ(r["tamam_tarih"].get<std::string>().size(), 19u);
  EXPECT_EQ(liste_idleri(yon.token), std::vector<int64_t>{});
  // The old stamp makes the second call visible. Two calls within one second could otherwise write
  // the same text and hide whether the stamp was renewed.
  sql("UPDATE hatirlatma SET tamam_tarih='2000-01-01T00:00:00' WHERE id=?", Json::array({h}));
  EXPECT_EQ(tamam(h).govde, R"({"tamam": true})");
  EXPECT_NE(satir(h)["tamam_tarih"], "2000-01-01T00:00:00");
}

TEST_F(Hatirlatma, TekrarlayanTamam) {
  // Dates after today move one step; overdue ones to the first date of the
  // series after today, each step from the previous one.
  struct Durum {
    std::string tarih, tekrar;
    std::vector<std::string> sonrakiler;
  };
  // A day that the target month lacks is cut to its last day, and the next step starts from the
  // cut date. From 31 January 2095 that gives 28 February and then 28 March, not 31 March; in the
  // leap year 2096 the day becomes 29.
  std::vector<Durum> durumlar = {
      {"2095-01-31", "ay", {"2095-02-28", "2095-03-28", "2095-04-28"}},
      {"2096-01-31", "ay", {"2096-02-29", "2096-03-29"}},
      {"2096-02-29", "yil", {"2097-02-28", "2098-02-28"}},
      {"2095-12-31", "hafta", {"2096-01-07"}},
      {"2095-12-15", "ay", {"2096-01-15"}},
  };
  const std::string b = bugun();
  // Three weeks overdue: the first weekly date after today, in one request.
  durumlar.push_back({gun(-21), "hafta", {gun(7), gun(14)}});
  // A reminder due today moves a full week. One due a week ago passes over today, since the next
  // date must be later than today, and also lands on gun(7).
  durumlar.push_back({gun(0), "hafta", {gun(7)}});
  durumlar.push_back({gun(-7), "hafta", {gun(7)}});
  for (const auto& d : durumlar) {
    const int64_t h = yeni(temel({{"tarih", d.tarih}, {"tekrar", d.tekrar}}));
    // The same reminder is finished again and again, so each step begins at the date the previous
    // one stored.
    for (const auto& beklenen : d.sonrakiler) {
      Cevap c = tamam(h);
      ASSERT_EQ(c.durum, 200) << c.govde;
      EXPECT_EQ(c.json(), Json({{"tamam", true}, {"sonraki", beklenen}})) << d.tarih << " " << d.tekrar;
      EXPECT_EQ(satir(h)["tarih"], beklenen);
      // A repeating reminder is never closed: it stays open with its new date and gets no
      // completion stamp.
      EXPECT_EQ(satir(h)["durum"], "acik");
      EXPECT_TRUE(satir(h)["tamam_tarih"].is_null());
    }
  }
  // A monthly reminder overdue by years walks month by month, so a day cut
  // to a short month stays cut.
  const int64_t ay = yeni(temel({{"tarih", "2001-01-31"}, {"tekrar", "ay"}}));
  Cevap c = tamam(ay);
  ASSERT_EQ(c.durum, 200);
  const std::string sonraki = c.json()["sonraki"].get<std::string>();
  EXPECT_GT(sonraki, b);
  // The walk stops at the first date after today. The step before it was today or earlier, and a
  // month has at most 31 days.
  EXPECT_LE(sonraki, gun(31));
  // The day was cut to 28 in February 2001, the first step, and every later month has a 28th.
  EXPECT_EQ(sonraki.substr(8), "28");
}

TEST_F(Hatirlatma, DokuzBinDokuzYuzDoksanDokuzSiniri) {
  // One month on would be January 10000, whose year no longer fits the four-digit date. The
  // request is refused and the stored date stays as it was.
  const int64_t h = yeni(temel({{"tarih", "9999-12-20"}, {"tekrar", "ay"}}));
  Cevap c = tamam(h);
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata(c), "Tarih 9999 yılından ileriye taşınamaz");
  EXPECT_EQ(satir(h)["tarih"], "9999-12-20");
  const int64_t y = yeni(temel({{"tarih", "9999-03-01"}, {"tekrar", "yil"}}));
  EXPECT_EQ(tamam(y).durum, 400);
  // One week leads exactly to 31 December 9999, which is still allowed. The refusal comes only
  // with the step after it.
  const int64_t w = yeni(temel({{"tarih", "9999-12-24"}, {"tekrar", "hafta"}}));
  EXPECT_EQ(tamam(w).json()["sonraki"], "9999-12-31");
  EXPECT_EQ(tamam(w).durum, 400);
}

TEST_F(Hatirlatma, ErtelemeSinirlari) {
  const int64_t h = yeni(temel({{"tarih", gun(30)}}));
  const std::string anahtar = "h:" + std::to_string(h);
  struct Durum {
    Json gun_;
    int beklenen;
  };
  // A missing, zero or empty value means one day, fractions are cut off (2.9 gives 2), and the
  // result is kept between 1 and 365, so -3 becomes 1 and 1000 becomes 365.
  const std::vector<Durum> durumlar = {{nullptr, 1}, {0, 1}, {"0", 1}, {"", 1}, {5, 5},
                                       {"12", 12},   {1000, 365}, {-3, 1}, {2.9, 2}};
  for (const auto& d : durumlar) {
    // All cases act on the same reminder. The new date counts from today and not from the stored
    // date, or the days would add up from case to case.
    Json g = {{"anahtar", anahtar}};
    if (!d.gun_.is_null()) g["gun"] = d.gun_;
    Cevap c = ertele(g);
    ASSERT_EQ(c.durum, 200) << c.govde;
    EXPECT_EQ(c.json(), Json({{"tamam", true}, {"kadar", gun(d.beklenen)}})) << d.gun_.dump();
    // For a manual reminder the date in its own row is moved.
    EXPECT_EQ(satir(h)["tarih"], gun(d.beklenen));  // earlier than before, too
  }
  Cevap c = ertele({{"anahtar", anahtar}, {"gun", "abc"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata(c), "Geçersiz değer: abc");
  // A done reminder is postponed all the same, and stays done.
  ASSERT_EQ(tamam(h).durum, 200);
  EXPECT_EQ(ertele({{"anahtar", anahtar}, {"gun", 3}}).durum, 200);
  EXPECT_EQ(satir(h)["tarih"], gun(3));
  EXPECT_EQ(satir(h)["durum"], "tamam");
}

TEST_F(Hatirlatma, ErtelemeAnahtarlari) {
  struct Durum {
    Json anahtar;
    int kod;
    std::string mesaj;
  };
  // For the automatic kinds the prefix is case-sensitive and must be followed by at least one
  // ASCII digit and nothing else. Keys starting with "h:" take another path: the rest is read as
  // an id and looked up, hence 404 for an unknown one and a different message for "abc".
  const std::vector<Durum> durumlar = {
      {"fatura:3", 400, "Geçersiz hatırlatma"}, {"cek:15x", 400, "Geçersiz hatırlatma"},
      {"cek:", 400, "Geçersiz hatırlatma"},     {"", 400, "Geçersiz hatırlatma"},
      {nullptr, 400, "Geçersiz hatırlatma"},    {"CEK:1", 400, "Geçersiz hatırlatma"},
      {" cek:1", 400, "Geçersiz hatırlatma"},   {"cek:-1", 400, "Geçersiz hatırlatma"},
      {"cek:١", 400, "Geçersiz hatırlatma"},    {17, 400, "Geçersiz hatırlatma"},
      {"h:", 404, "Hatırlatma bulunamadı"},     {"h:0", 404, "Hatırlatma bulunamadı"},
      {"h:12345", 404, "Hatırlatma bulunamadı"}, {"h:abc", 400, "Geçersiz değer: abc"},
  };
  for (const auto& d : durumlar) {
    Json g = Json::object();
    if (!d.anahtar.is_null()) g["anahtar"] = d.anahtar;
    Cevap c = ertele(g);
    EXPECT_EQ(c.durum, d.kod) << d.anahtar.dump();
    EXPECT_EQ(hata(c), d.mesaj) << d.anahtar.dump();
  }
  // No refused key may leave a row behind. The exact count of 3 further down also relies on this.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM hatirlatma_ertele"), 0);

  // The same key twice leaves one row with the later answer; the three
  // automatic forms are stored unchanged, per user and company.
  EXPECT_EQ(ertele({{"anahtar", "cek:15"}, {"gun", 10}}).durum, 200);
  // The later request wins even though it is shorter: the row ends at gun(2), not gun(10).
  EXPECT_EQ(ertele({{"anahtar", "cek:15"}, {"gun", 2}}).durum, 200);
  // The leading zeros must survive, because the key is stored as text. No invoice, cheque or stock
  // item was created in this test, so the route accepts a well-formed key without looking for its
  // row.
  EXPECT_EQ(ertele({{"anahtar", "belge:007"}}).durum, 200);
  EXPECT_EQ(ertele({{"anahtar", "stok:4"}}, kul.token).durum, 200);
  const Json satirlar = satirlar_(
      "SELECT kullanici_id, firma_id, anahtar, kadar FROM hatirlatma_ertele ORDER BY kullanici_id, anahtar");
  // Four accepted requests, three rows: the two for "cek:15" share one.
  ASSERT_EQ(satirlar.size(), 3u);
  EXPECT_EQ(satirlar[0], Json({{"kullanici_id", yon.kullanici_id}, {"firma_id", fid}, {"anahtar", "belge:007"},
                               {"kadar", gun(1)}}));
  EXPECT_EQ(satirlar[1], Json({{"kullanici_id", yon.kullanici_id}, {"firma_id", fid}, {"anahtar", "cek:15"},
                               {"kadar", gun(2)}}));
  EXPECT_EQ(satirlar[2], Json({{"kullanici_id", kul.kullanici_id}, {"firma_id", fid}, {"anahtar", "stok:4"},
                               {"kadar", gun(1)}}));
}

TEST_F(Hatirlatma, BitmisErtelemelerYenisindeSilinir) {
  const int64_t diger_firma = s.oturum_olustur("yonetici").firma_id.value();
  auto ekle = [&](int64_t k, int64_t f, const std::string& a, const std::string& kadar) {
    sql("INSERT INTO hatirlatma_ertele(kullanici_id, firma_id, anahtar, kadar) VALUES(?,?,?,?)",
        Json::array({k, f, a, kadar}));
  };
  // The rows differ in end date, user or company, so each one left or removed shows a separate
  // condition of the clean-up.
  ekle(yon.kullanici_id, fid, "cek:1", gun(-10));
  ekle(yon.kullanici_id, fid, "cek:2", gun(0));    // runs out today
  ekle(yon.kullanici_id, fid, "cek:3", gun(1));    // still hides
  ekle(kul.kullanici_id, fid, "cek:4", gun(-10));  // another user's
  ekle(yon.kullanici_id, diger_firma, "cek:5", gun(-10));  // another company's
  // A successful postponement also deletes rows that have run out, but only those of the same user
  // in the same company. An end date of today counts as run out, so "cek:1" and "cek:2" go.
  EXPECT_EQ(ertele({{"anahtar", "stok:9"}}).durum, 200);
  Json kalan = satirlar_("SELECT anahtar FROM hatirlatma_ertele ORDER BY anahtar");
  std::vector<std::string> a;
  for (auto& r : kalan) a.push_back(r["anahtar"].get<std::string>());
  EXPECT_EQ(a, (std::vector<std::string>{"cek:3", "cek:4", "cek:5", "stok:9"}));
  // A refused postponement removes nothing.
  ekle(yon.kullanici_id, fid, "cek:6", gun(-1));
  EXPECT_EQ(ertele({{"anahtar", "cek:x"}}).durum, 400);
  // "cek:6" ended yesterday and would be removed by an accepted request. That it is still there
  // shows the key is checked before anything is deleted, or that the deletion is undone.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM hatirlatma_ertele WHERE anahtar='cek:6'"), 1);
}
