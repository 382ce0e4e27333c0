// The chat through the real server: sending, the message page, read
// markers, the status poll with unread counts, and presence on a clock the
// test moves.
#include <gtest/gtest.h>

#include <atomic>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ortak.h"

namespace {

// Runs the chat endpoints with several signed-in users and checks the answers against the message
// and marker tables. A channel is 0 for the general room and otherwise the id of the other person,
// so the two sides of one conversation name it differently. Sending stores a message and moves the
// sender's own marker; the page, the marker call and the status poll then work from those rows.
// Presence is kept apart from the database in the shared SOHBET_GORULDU, which the fixture clears
// and puts on its own clock for the length of each test.
class Sohbet : public IsbirligiTest {
 protected:
  // The presence record outlives a single fixture, so it is emptied first; otherwise polls from an
  // earlier test could show people as online. The body runs after `saat` has its starting value,
  // so the clock function may read it at once.
  Sohbet() : ali(s.oturum_olustur("kullanici", false)), veli(s.oturum_olustur("kasiyer", false)) {
    SOHBET_GORULDU.temizle();
    SOHBET_GORULDU.saat_ayarla([this] { return saat.load(); });
  }
  // The clock function holds `this`, so it must be taken out before `saat` is destroyed.
  ~Sohbet() override {
    SOHBET_GORULDU.saat_ayarla(nullptr);
    SOHBET_GORULDU.temizle();
  }

  TestOturum ali;   // a user without a company
  TestOturum veli;  // a cashier without a company
  // Seconds, moved only by the tests. Atomic, so that the clock function may read it on one thread
  // while a test sets it on another.
  std::atomic<double> saat{1'000'000.0};

  Cevap gonder(const TestOturum& o, const Json& g) { return s.post("/api/sohbet/gonder", g, o.token); }
  // Also moves the sender's read marker in that channel to the new message, which several tests
  // count on.
  int64_t yaz(const TestOturum& o, int64_t kanal, const std::string& metin) {
    Cevap c = gonder(o, {{"kanal", kanal}, {"metin", metin}});
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json().value("id", int64_t{0});
  }
  // Expects success, so tests of a refused page call the address directly.
  Json sayfa(const TestOturum& o, const std::string& sorgu = "") {
    Cevap c = s.get("/api/sohbet/mesajlar" + (sorgu.empty() ? "" : "?" + sorgu), o.token);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  }
  // Not a neutral read: the poll also records the caller as seen at the current clock time, which
  // decides who is online.
  Json durum(const TestOturum& o, const std::string& sorgu = "") {
    Cevap c = s.get("/api/sohbet/durum" + (sorgu.empty() ? "" : "?" + sorgu), o.token);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  }
  Cevap okundu(const TestOturum& o, const Json& g) { return s.post("/api/sohbet/okundu", g, o.token); }
  // Gives 0 both for a marker of 0 and for no row at all; a test that must tell them apart counts
  // the rows.
  Json isaret(const TestOturum& o, int64_t kanal) {
    return deger("SELECT son_id FROM sohbet_okundu WHERE kullanici_id=? AND kanal=?",
                 Json::array({o.kullanici_id, kanal}));
  }
  // Messages written as rows, for long channels.
  void satirlar_yaz(int64_t gonderen, Json alici, int adet) {
    Baglanti con = s.baglan();
    for (int i = 0; i < adet; ++i)
      con.calistir("INSERT INTO sohbet(gonderen, alici, metin, zaman) VALUES(?,?,?,?)",
                   Json::array({gonderen, alici, "m" + std::to_string(i), "2026-01-01 10:00:00"}));
    // One commit for the whole batch; the server's connections cannot see the rows before it.
    con.commit();
  }
  static std::vector<int64_t> idler(const Json& dizi) {
    std::vector<int64_t> v;
    for (const auto& m : dizi) v.push_back(m["id"].get<int64_t>());
    return v;
  }
};

}  // namespace

TEST_F(Sohbet, GenelOdayaGonderme) {
  int64_t onceki = 0;
  // Five ways to name the general room. The nullopt leaves the key out altogether, which is a
  // different request from sending a null.
  const std::vector<std::optional<Json>> kanallar = {std::nullopt, Json(nullptr), Json(""), Json(0), Json("0")};
  for (const auto& kanal : kanallar) {
    Json g = {{"metin", "  merhaba  "}};
    if (kanal) g["kanal"] = *kanal;
    Cevap c = gonder(ali, g);
    ASSERT_EQ(c.durum, 200) << c.govde;
    const Json m = c.json();
    EXPECT_GT(m["id"].get<int64_t>(), onceki);
    onceki = m["id"].get<int64_t>();
    std::vector<std::string> uyeler;
    for (auto& [k, _] : m.items()) uyeler.push_back(k);
    // Compares the names in the order they arrive, so a reordered answer fails as well as a
    // missing or extra member.
    EXPECT_EQ(uyeler, (std::vector<std::string>{"id", "gonderen", "alici", "metin", "zaman", "gonderen_ad", "ben"}));
    EXPECT_EQ(m["gonderen"], ali.kullanici_id);
    EXPECT_EQ(m["alici"], nullptr);
    EXPECT_EQ(m["metin"], "merhaba");
    EXPECT_EQ(m["gonderen_ad"], ali.ad);
    EXPECT_EQ(m["ben"], true);
    ASSERT_TRUE(m["zaman"].is_string());
    // Ten characters of date, a blank and eight of time make 19. The separator is a blank here,
    // not the "T" of a note's change stamp.
    EXPECT_EQ(m["zaman"].get<std::string>().size(), 19u);
    EXPECT_EQ(m["zaman"].get<std::string>().substr(0, 11), bugun() + " ");
    EXPECT_EQ(isaret(ali, 0), onceki);  // the sender has read up to the own message
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM sohbet WHERE alici IS NULL"), 5);
  // A number is sent as its decimal text; exactly 2000 characters pass.
  EXPECT_EQ(gonder(ali, {{"metin", 42}}).json()["metin"], "42");
  std::string iki_bin;
  for (int i = 0; i < 2000; ++i) iki_bin += "ç";
  // The raw text has 2002 characters, so it passes only because trimming comes before the length
  // check. Each letter is two bytes in UTF-8, so the limit counts characters.
  EXPECT_EQ(gonder(ali, {{"metin", " " + iki_bin + "\n"}}).json()["metin"], iki_bin);
}

TEST_F(Sohbet, GondermeReddi) {
  TestOturum eski = s.oturum_olustur("kullanici", false);
  // Deactivated after the session was made, so the id exists but may no longer be written to.
  sql("UPDATE kullanici SET aktif=0 WHERE id=?", Json::array({eski.kullanici_id}));
  std::string fazla;
  for (int i = 0; i < 2001; ++i) fazla += "a";
  struct Durum {
    Json govde;
    std::string mesaj;
  };
  // Covers the person first, then the text. The sender's own id is refused as number and as text,
  // and an unknown person gives 400, not 404. A `metin` of 0 or false counts as empty although 42
  // is sent as "42", and 2001 characters are refused rather than cut.
  const std::vector<Durum> durumlar = {
      {{{"kanal", ali.kullanici_id}, {"metin", "x"}}, "Kişi bulunamadı"},
      {{{"kanal", std::to_string(ali.kullanici_id)}, {"metin", "x"}}, "Kişi bulunamadı"},
      {{{"kanal", eski.kullanici_id}, {"metin", "x"}}, "Kişi bulunamadı"},
      {{{"kanal", 987654}, {"metin", "x"}}, "Kişi bulunamadı"},
      {{{"kanal", "abc"}, {"metin", "x"}}, "Geçersiz değer: abc"},
      {{{"kanal", Json::array({1})}, {"metin", "x"}}, "Geçersiz değer: [1]"},
      {{{"metin", "  \t\n "}}, "Boş ileti gönderilemez"},
      {{{"metin", nullptr}}, "Boş ileti gönderilemez"},
      {{{"metin", false}}, "Boş ileti gönderilemez"},
      {{{"metin", 0}}, "Boş ileti gönderilemez"},
      {Json::object(), "Boş ileti gönderilemez"},
      {{{"metin", fazla}}, "İleti en fazla 2000 karakter olabilir"},
  };
  for (const auto& d : durumlar) {
    Cevap c = gonder(ali, d.govde);
    EXPECT_EQ(c.durum, 400) << d.govde.dump();
    EXPECT_EQ(hata(c), d.mesaj) << d.govde.dump();
  }
  EXPECT_EQ(deger("SELECT COUNT(*) FROM sohbet"), 0);
  // A successful send would have written a marker for ali, so this shows that a refusal stops
  // before that step too.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM sohbet_okundu"), 0);
  // Signed out: the level's refusal.
  EXPECT_EQ(s.post("/api/sohbet/gonder", {{"metin", "x"}}).durum, 401);
}

TEST_F(Sohbet, DogrudanSayfaYalnizcaIkisininMesajlari) {
  const int64_t a1 = yaz(ali, veli.kullanici_id, "selam veli");
  const int64_t v1 = yaz(veli, ali.kullanici_id, "selam ali");
  yaz(ali, 0, "herkese");
  // This message and the next share veli with the conversation under test, so a page that matched
  // only one end of the pair would pick them up.
  yaz(yon, veli.kullanici_id, "başka çift");
  yaz(veli, yon.kullanici_id, "başka çift 2");
  const int64_t a2 = yaz(ali, veli.kullanici_id, "nasılsın");
  Json p = sayfa(ali, "kanal=" + std::to_string(veli.kullanici_id));
  EXPECT_EQ(p["kanal"], veli.kullanici_id);
  EXPECT_EQ(idler(p["mesajlar"]), (std::vector<int64_t>{a1, v1, a2}));
  EXPECT_EQ(p["mesajlar"][0]["ben"], true);
  EXPECT_EQ(p["mesajlar"][1]["ben"], false);
  EXPECT_EQ(p["mesajlar"][1]["gonderen_ad"], veli.ad);
  EXPECT_EQ(p["mesajlar"][1]["alici"], ali.kullanici_id);
  EXPECT_EQ(p["daha"], false);
  // The other side's marker: veli has read up to v1 by sending it.
  EXPECT_EQ(p["karsi_okudu"], v1);
  // Ali's last message to veli is a2, so ali's marker stands there. Veli's stays at v1 although
  // veli wrote to yon later, because markers are kept per channel.
  EXPECT_EQ(sayfa(veli, "kanal=" + std::to_string(ali.kullanici_id))["karsi_okudu"], a2);
  // The same conversation from veli's side.
  EXPECT_EQ(idler(sayfa(veli, "kanal=" + std::to_string(ali.kullanici_id))["mesajlar"]),
            (std::vector<int64_t>{a1, v1, a2}));
  // The general room holds only its own, with karsi_okudu 0.
  Json g = sayfa(ali);
  EXPECT_EQ(g["mesajlar"].size(), 1u);
  EXPECT_EQ(g["mesajlar"][0]["metin"], "herkese");
  EXPECT_EQ(g["karsi_okudu"], 0);
  EXPECT_EQ(g["kanal"], 0);
  // Never marked: 0.
  TestOturum yeni = s.oturum_olustur("kullanici", false);
  EXPECT_EQ(sayfa(ali, "kanal=" + std::to_string(yeni.kullanici_id))["karsi_okudu"], 0);
  // Refusals of the page.
  for (const std::string& q : {"kanal=" + std::to_string(ali.kullanici_id), std::string("kanal=987654"),
                               std::string("kanal=x"), std::string("once=x")}) {
    Cevap c = s.get("/api/sohbet/mesajlar?" + q, ali.token);
    EXPECT_EQ(c.durum, 400) << q;
  }
}

TEST_F(Sohbet, AltmislikSayfalar) {
  // Exactly 60: the first page says there may be more, the next is empty.
  satirlar_yaz(ali.kullanici_id, nullptr, 60);
  Json p = sayfa(veli);
  // Stops the test on a short page, since `ilk.front()` below needs at least one element.
  ASSERT_EQ(p["mesajlar"].size(), 60u);
  // A full page alone sets `daha`: with 60 rows nothing older is left, yet it is true, and only
  // the empty page after it says false.
  EXPECT_EQ(p["daha"], true);
  const std::vector<int64_t> ilk = idler(p["mesajlar"]);
  EXPECT_TRUE(std::is_sorted(ilk.begin(), ilk.end()));
  // The bound is exclusive: asking below the oldest id shown must not return that message again.
  Json p2 = sayfa(veli, "once=" + std::to_string(ilk.front()));
  EXPECT_EQ(p2["mesajlar"].size(), 0u);
  EXPECT_EQ(p2["daha"], false);
  // 61 and more: the newest 60 first, then the older one below `once`.
  satirlar_yaz(veli.kullanici_id, nullptr, 5);
  // A bound of 0 means none and gives the newest page.
  p = sayfa(ali, "once=0");
  const std::vector<int64_t> yeni = idler(p["mesajlar"]);
  ASSERT_EQ(yeni.size(), 60u);
  // There are 65 rows now, so the newest 60 leave out the first five and begin at index 5 of the
  // earlier page.
  EXPECT_EQ(yeni.front(), ilk[5]);
  p2 = sayfa(ali, "once=" + std::to_string(yeni.front()));
  EXPECT_EQ(idler(p2["mesajlar"]), (std::vector<int64_t>{ilk[0], ilk[1], ilk[2], ilk[3], ilk[4]}));
  EXPECT_EQ(p2["daha"], false);
  // Below the fourth id lie indexes 0, 1 and 2, hence three messages.
  EXPECT_EQ(sayfa(ali, "once=" + std::to_string(ilk[3]))["mesajlar"].size(), 3u);
}

TEST_F(Sohbet, OkunduIsaretleri) {
  const int64_t m1 = yaz(ali, veli.kullanici_id, "1");
  const int64_t m2 = yaz(ali, veli.kullanici_id, "2");
  // Veli's channel for this conversation is ali's id, here as text because it also serves as a key
  // in the counts.
  const std::string kanal = std::to_string(ali.kullanici_id);
  // Nothing to write: missing, 0 or "0".
  for (const Json& g : {Json{{"kanal", kanal}}, Json{{"kanal", kanal}, {"son_id", 0}}, Json{{"kanal", kanal}, {"son_id", "0"}}}) {
    Cevap c = okundu(veli, g);
    EXPECT_EQ(c.json(), Json({{"tamam", true}}));
  }
  EXPECT_EQ(isaret(veli, ali.kullanici_id), 0);
  EXPECT_EQ(okundu(veli, {{"kanal", kanal}, {"son_id", m1}}).durum, 200);
  EXPECT_EQ(isaret(veli, ali.kullanici_id), m1);
  EXPECT_EQ(okundu(veli, {{"kanal", kanal}, {"son_id", m1 - 1}}).durum, 200);
  EXPECT_EQ(isaret(veli, ali.kullanici_id), m1);  // never back
  // Never past the newest message of the channel: a message still to come
  // counts as unread.
  EXPECT_EQ(okundu(veli, {{"kanal", kanal}, {"son_id", m2 + 1000}}).durum, 200);
  EXPECT_EQ(isaret(veli, ali.kullanici_id), m2);
  yaz(yon, 0, "genel");  // a later message elsewhere does not lift this channel's bound
  const int64_t m3 = yaz(ali, veli.kullanici_id, "3");
  // Only the third message lies above the marker at m2. The general message by yon has an id
  // between them and must not be taken for part of this channel.
  EXPECT_EQ(durum(veli)["okunmamis"][kanal], 1);
  // An empty channel takes no marker.
  TestOturum bos = s.oturum_olustur("kullanici", false);
  EXPECT_EQ(okundu(veli, {{"kanal", bos.kullanici_id}, {"son_id", 50}}).durum, 200);
  EXPECT_TRUE(isaret(veli, bos.kullanici_id).is_number());
  EXPECT_EQ(isaret(veli, bos.kullanici_id), 0);
  // The zero above could also be a stored marker, so the count proves that no row was written.
  EXPECT_EQ(deger("SELECT COUNT(*) FROM sohbet_okundu WHERE kullanici_id=? AND kanal=?",
                  Json::array({veli.kullanici_id, bos.kullanici_id})),
            0);
  // Refusals.
  for (const Json& g : {Json{{"kanal", veli.kullanici_id}, {"son_id", m3}}, Json{{"kanal", 987654}, {"son_id", 1}},
                        Json{{"kanal", kanal}, {"son_id", "yok"}}}) {
    Cevap c = okundu(veli, g);
    EXPECT_EQ(c.durum, 400) << g.dump();
  }
  EXPECT_EQ(hata(okundu(veli, {{"kanal", kanal}, {"son_id", "yok"}})), "Geçersiz değer: yok");
  // Still m2 and not m3: the refused calls moved nothing.
  EXPECT_EQ(isaret(veli, ali.kullanici_id), m2);
}

TEST_F(Sohbet, SonradanPasifOlaninMesajlari) {
  TestOturum giden = s.oturum_olustur("kullanici", false);
  const int64_t m1 = yaz(giden, ali.kullanici_id, "görüşürüz");
  yaz(giden, ali.kullanici_id, "hoşça kal");
  // Happens after both messages are stored, so they come from someone who was active when writing.
  sql("UPDATE kullanici SET aktif=0 WHERE id=?", Json::array({giden.kullanici_id}));
  const std::string kanal = std::to_string(giden.kullanici_id);
  Json d = durum(ali);
  EXPECT_EQ(d["okunmamis"][kanal], 2);
  EXPECT_EQ(d["toplam"], 2);
  // The counts can hold a channel whose person is not in `kisiler`, so the total cannot be rebuilt
  // by walking that list.
  for (const auto& k : d["kisiler"]) EXPECT_NE(k["id"], giden.kullanici_id);
  // Still read and marked read; only sending is refused.
  Json p = sayfa(ali, "kanal=" + kanal);
  ASSERT_EQ(p["mesajlar"].size(), 2u);
  EXPECT_EQ(p["mesajlar"][0]["id"], m1);
  EXPECT_EQ(okundu(ali, {{"kanal", kanal}, {"son_id", p["mesajlar"][1]["id"]}}).durum, 200);
  d = durum(ali);
  // A channel with nothing unread is left out of the object, not listed with 0.
  EXPECT_EQ(d["okunmamis"], Json::object());
  EXPECT_EQ(d["toplam"], 0);
  Cevap c = gonder(ali, {{"kanal", kanal}, {"metin", "orada mısın"}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata(c), "Kişi bulunamadı");
}

TEST_F(Sohbet, DurumSayilariVeYeni) {
  Json bos = durum(ali);
  EXPECT_EQ(bos["okunmamis"], Json::object());
  EXPECT_EQ(bos["toplam"], 0);
  EXPECT_EQ(bos["son_id"], 0);
  EXPECT_EQ(bos["yeni"], Json::array());
  std::vector<std::string> uyeler;
  for (auto& [k, _] : bos.items()) uyeler.push_back(k);
  EXPECT_EQ(uyeler, (std::vector<std::string>{"kisiler", "okunmamis", "toplam", "son_id", "yeni"}));

  const int64_t g1 = yaz(veli, 0, "genel 1");
  const int64_t d1 = yaz(veli, ali.kullanici_id, "özel 1");
  const int64_t d2 = yaz(yon, ali.kullanici_id, "özel 2");
  const int64_t d3 = yaz(veli, ali.kullanici_id, "özel 3");
  yaz(yon, veli.kullanici_id, "ikisinin arası");  // invisible to ali
  // Written last and to the general room, so ali's marker there passes g1, which then no longer
  // counts as unread.
  const int64_t kendi = yaz(ali, 0, "benden");
  Json d = durum(ali);
  // The general room is read up to ali's own message, which came last.
  EXPECT_EQ(d["okunmamis"], Json({{std::to_string(yon.kullanici_id), 1}, {std::to_string(veli.kullanici_id), 2}}));
  // One from yon and two from veli; the message between those two is not counted for ali.
  EXPECT_EQ(d["toplam"], 3);
  EXPECT_EQ(d["son_id"], kendi);  // own messages count for son_id
  EXPECT_EQ(d["yeni"], Json::array());

  struct Durum {
    std::string son;
    std::vector<int64_t> beklenen;
  };
  // With 0 the list includes g1 although ali has already read it, so `yeni` goes by the given id
  // and not by the markers. Ali's own message is left out. Blanks around the number are dropped,
  // and text that is no number gives an empty list, where the page refuses it.
  const std::vector<Durum> durumlar = {
      {"son=-1", {}},
      {"son=0", {d3, d2, d1, g1}},
      {"son=" + std::to_string(d1), {d3, d2}},
      {"son=%20" + std::to_string(d2) + "%20", {d3}},
      {"son=abc", {}},
      {"son=" + std::to_string(kendi), {}},
  };
  for (const auto& x : durumlar) EXPECT_EQ(idler(durum(ali, x.son)["yeni"]), x.beklenen) << x.son;
  Json y = durum(ali, "son=0")["yeni"][0];
  // The time is taken from the answer itself, so its value is not checked. There is no `ben`
  // member here, unlike in a message of the page.
  EXPECT_EQ(y, Json({{"id", d3}, {"gonderen", veli.kullanici_id}, {"alici", ali.kullanici_id}, {"metin", "özel 3"},
                     {"zaman", y["zaman"]}, {"gonderen_ad", veli.ad}}));
  // At most 5, newest first.
  for (int i = 0; i < 6; ++i) yaz(veli, 0, "daha " + std::to_string(i));
  const std::vector<int64_t> bes = idler(durum(ali, "son=0")["yeni"]);
  ASSERT_EQ(bes.size(), 5u);
  // Reverse iterators turn the check round: ascending from the back means newest first.
  EXPECT_TRUE(std::is_sorted(bes.rbegin(), bes.rend()));
  // A marker above every id hides later messages of that channel.
  sql("INSERT INTO sohbet_okundu(kullanici_id, kanal, son_id) VALUES(?,0,?) "
      "ON CONFLICT(kullanici_id, kanal) DO UPDATE SET son_id=excluded.son_id",
      Json::array({ali.kullanici_id, int64_t{1} << 40}));
  // The marker now stands at 2 to the power 40, far above this message's id. The six "daha"
  // messages, unread until then, fall below it as well, so key "0" disappears.
  yaz(veli, 0, "görünmez");
  EXPECT_FALSE(durum(ali)["okunmamis"].contains("0"));
}

TEST_F(Sohbet, KisilerVeCevrimiciSiniri) {
  // Fixed names make the order predictable, and it differs from the order in which the users were
  // created.
  sql("UPDATE kullanici SET ad=? WHERE id=?", Json::array({"Çiğdem", yon.kullanici_id}));
  sql("UPDATE kullanici SET ad=? WHERE id=?", Json::array({"ali", ali.kullanici_id}));
  sql("UPDATE kullanici SET ad=? WHERE id=?", Json::array({"Zeki", veli.kullanici_id}));
  sql("UPDATE kullanici SET ad=? WHERE id=?", Json::array({"Bora", kul.kullanici_id}));
  TestOturum pasif = s.oturum_olustur("kullanici", false);
  sql("UPDATE kullanici SET aktif=0 WHERE id=?", Json::array({pasif.kullanici_id}));

  // Nobody has polled since the start: everyone is offline.
  Json d = durum(veli);
  std::vector<std::string> adlar;
  for (const auto& k : d["kisiler"]) {
    adlar.push_back(k["ad"].get<std::string>());
    // Holding a session is not enough to be online; a status poll is needed.
    EXPECT_EQ(k["cevrimici"], false);
  }
  // ASCII letters fold, a name beginning with a Turkish letter comes last.
  EXPECT_EQ(adlar, (std::vector<std::string>{"ali", "Bora", "Çiğdem"}));
  std::vector<std::string> uyeler;
  for (auto& [k, _] : d["kisiler"][0].items()) uyeler.push_back(k);
  EXPECT_EQ(uyeler, (std::vector<std::string>{"id", "ad", "kullanici_adi", "cevrimici"}));

  // Asks as veli on purpose: a poll by ali would renew the very time being measured.
  auto ali_cevrimici = [&]() {
    const Json d2 = durum(veli);
    for (const auto& k : d2["kisiler"])
      if (k["id"] == ali.kullanici_id) return k["cevrimici"].get<bool>();
    ADD_FAILURE() << "ali listede yok";
    return false;
  };
  const double t0 = saat.load();
  durum(ali);  // ali polls at t0
  struct Adim {
    double sonra;
    bool cevrimici;
  };
  // The limit is exclusive: 29.999 seconds after the poll ali is online, at exactly 30 no longer.
  for (const Adim& a : {Adim{0, true}, Adim{29.0, true}, Adim{29.999, true}, Adim{30.0, false}, Adim{45, false}}) {
    // Set from t0 and not added to the last value, so each step is the full time since ali's poll.
    saat = t0 + a.sonra;
    EXPECT_EQ(ali_cevrimici(), a.cevrimici) << a.sonra;
  }
  // A new poll brings ali back.
  durum(ali);
  EXPECT_TRUE(ali_cevrimici());
}
