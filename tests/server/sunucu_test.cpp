// The real server on a loopback port: the wire, the guard, errors,
// transactions, sessions, cookies and the status answer.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <regex>

#include <sqlite3.h>

#include "desktop/guncelleme.h"
#include "istek/ayarlar.h"
#include "istek/oturum.h"
#include "ortak/soket.h"
#include "ortak/sunucu.h"
#include "server/sunucu.h"
#include "storage/hata.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace {

// --- test handlers -------------------------------------------------------

std::string _dosya_oku(const std::string& yol) {
  // Binary mode keeps the bytes as they were uploaded, with no line-end translation. A file that
  // cannot be opened reads as an empty string.
  std::ifstream i(yol, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
}

// Sends the request context back as JSON, so a test can check from outside what the server built
// for the handler. A raw body arrives as the path of a file, whose content is echoed; null there
// means the route got no file, which differs from an empty one.
Yanit r_yanki(Baglam& c) {
  // Starts as an object so that a request without a query answers {} and not null.
  Json q = Json::object();
  for (const auto& [k, v] : c.q) q[k] = v;
  return Json{{"m", c.m},    {"q", q},   {"govde", c.govde},
              {"ham", c.ham_dosya ? Json(_dosya_oku(*c.ham_dosya)) : Json(nullptr)},
              {"ip", c.ip},  {"kul", c.kul}, {"cerez_yok", !c.cerez.has_value()}};
}
Yanit r_tamam(Baglam&) { return Json{{"tamam", true}}; }
Yanit r_bos(Baglam&) { return Json(nullptr); }
// Writes before it throws: the "deneme" row is the trace a test looks for to tell whether the
// transaction was rolled back.
Yanit r_yaz_hata(Baglam& c) {
  meta_yaz(c.con, "deneme", "yazildi");
  throw Hata("olmadı", 409);
}
Yanit r_yaz(Baglam& c) {
  meta_yaz(c.con, "deneme", c.govde.value("deger", "x"));
  return Json{{"tamam", true}};
}
// A NULL unvan breaks the table's NOT NULL rule, so the error comes from SQLite inside the
// statement and not from a Hata thrown by the handler.
Yanit r_kisit(Baglam& c) {
  c.con.calistir("INSERT INTO firma(unvan) VALUES(NULL)");
  return Json{{"tamam", true}};
}
// The same write as in r_yaz_hata, followed by an exception that is not a Hata, to reach the
// general error answer.
Yanit r_patla(Baglam& c) {
  meta_yaz(c.con, "deneme", "yazildi");
  throw std::runtime_error("patladı");
}
// Writes, makes every ROLLBACK of its connection fail, and fails.
int _geri_almayi_reddet(void*, int eylem, const char* a1, const char*, const char*, const char*) {
  // SQLite passes the name of the transaction step as the first text argument. It may be null for
  // other actions, hence the test before a std::string is built from it. Denying makes the
  // ROLLBACK statement fail to compile; everything else goes through.
  return eylem == SQLITE_TRANSACTION && a1 && std::string(a1) == "ROLLBACK" ? SQLITE_DENY : SQLITE_OK;
}
Yanit r_geri_alinamaz(Baglam& c) {
  meta_yaz(c.con, "deneme", "yazildi");
  // The authorizer belongs to the connection, not to the request: were this connection handed to a
  // later request, that one could not roll back either.
  sqlite3_set_authorizer(c.con.ham(), _geri_almayi_reddet, nullptr);
  throw Hata("olmadı", 409);
}
// The length is given because the text holds a zero byte: 6 + 1 + 3 = 10. Built from the bare
// literal, the string would end after "SQLite".
Yanit r_indir(Baglam&) { return Indirme{std::string("SQLite\0ham", 10), "application/octet-stream", "yedek.db"}; }
// Opens a session for the user named in the body and, if asked by "hata", throws afterwards. By
// then both the database writes and the cookie are pending, so the test can see that neither
// survives.
Yanit r_oturum_ac(Baglam& c) {
  oturum_ac(c, c.govde["kullanici_id"].get<int64_t>(), nullptr);
  if (c.govde.value("hata", false)) throw Hata("giriş bozuldu", 400);
  return Json{{"tamam", true}};
}
// An empty but present cookie value asks for the cookie to be cleared; leaving c.cerez unset sends
// no Set-Cookie at all.
Yanit r_cikis(Baglam& c) {
  c.cerez = "";
  return Json{{"tamam", true}};
}

// Handlers are plain functions that receive just the context, so the waiting test hands over its
// promise and future through these two pointers. It sets them before sending the request, and the
// objects must live until the handler has returned.
std::promise<void>* _bekle_girdi = nullptr;
std::shared_future<void>* _bekle_cik = nullptr;
// Reports that the handler has been entered, then holds the request open until the test lets go.
// The ten-second limit keeps a failed test from hanging. A promise can be fulfilled once, so a
// pair of objects serves a single request.
Yanit r_bekle(Baglam&) {
  _bekle_girdi->set_value();
  _bekle_cik->wait_for(std::chrono::seconds(10));
  return Json{{"tamam", true}};
}

// Routes added for these tests, covering the four permission levels and the error paths. The
// trailing true on "/api/deneme/ham" marks it as a raw-body route, which changes both how its body
// is delivered and how large it may be.
std::vector<Rota> deneme_rotalari() {
  return {
      test_rota("GET", "/api/deneme/yanki", Yetki::acik, r_yanki),
      test_rota("POST", "/api/deneme/yanki", Yetki::acik, r_yanki),
      test_rota("GET", "/api/deneme/sayi/(\\d+)", Yetki::acik, r_yanki),
      test_rota("POST", "/api/deneme/ham", Yetki::acik, r_yanki, true),
      test_rota("GET", "/api/deneme/giris", Yetki::giris, r_yanki),
      test_rota("GET", "/api/deneme/oturum", Yetki::oturum, r_yanki),
      test_rota("GET", "/api/deneme/yonetici", Yetki::yonetici, r_tamam),
      test_rota("GET", "/api/deneme/bos", Yetki::acik, r_bos),
      test_rota("POST", "/api/deneme/yaz-hata", Yetki::acik, r_yaz_hata),
      test_rota("POST", "/api/deneme/yaz", Yetki::acik, r_yaz),
      test_rota("POST", "/api/deneme/kisit", Yetki::acik, r_kisit),
      test_rota("POST", "/api/deneme/patla", Yetki::acik, r_patla),
      test_rota("POST", "/api/deneme/geri-alinamaz", Yetki::acik, r_geri_alinamaz),
      test_rota("GET", "/api/deneme/indir", Yetki::acik, r_indir),
      test_rota("POST", "/api/deneme/oturum-ac", Yetki::acik, r_oturum_ac),
      test_rota("POST", "/api/deneme/cikis", Yetki::acik, r_cikis),
      test_rota("POST", "/api/deneme/bekle", Yetki::acik, r_bekle),
  };
}

Basliklar yazma() { return {{YAZMA_BASLIGI, YAZMA_DEGERI}}; }

// Gives "<yok>" when the answer has no "hata" key, so a comparison fails with a readable text
// instead of an exception.
std::string hata_metni(const Cevap& c) { return c.json().value("hata", std::string("<yok>")); }

class SunucuTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test starts with its own server and need
  // not undo what another wrote through it. The empty braces stand for default settings.
  TestSunucu s{{}, deneme_rotalari()};
};

}  // namespace

// --- the status answer -----------------------------------------------------

TEST_F(SunucuTest, YeniKurulumunDurumu) {
  Cevap c = s.get("/api/durum");
  EXPECT_EQ(c.durum, 200);
  // Compares the text and not the parsed value, which also fixes the key order and the spacing
  // after ":" and ",". The firm and user keys are present as null, not left out.
  EXPECT_EQ(c.govde, "{\"kurulu\": false, \"surum\": \"1.0.0\", \"kullanici\": null, \"firma\": null, "
                     "\"bugun\": \"" + bugun() + "\"}");
  EXPECT_EQ(c.baslik("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(SunucuTest, DurumOturumVeFirmaIle) {
  TestOturum o = s.oturum_olustur("yonetici");
  Json c = s.get("/api/durum", o.token).json();
  EXPECT_EQ(c["kurulu"], true);
  // Comparing dumps checks the order of the keys along with their values.
  EXPECT_EQ(c["kullanici"].dump(), Json({{"id", o.kullanici_id}, {"ad", o.ad},
                                         {"kullanici_adi", o.kullanici_adi}, {"rol", "yonetici"},
                                         {"firma_id", *o.firma_id}}).dump());
  Baglanti con = s.baglan();
  EXPECT_EQ(c["firma"].dump(), firma_getir(con, *o.firma_id).dump());
  // The firm's name ends in the same last word as the user's: for a user name ending in " 7" the
  // firm is "Test Firma 7".
  EXPECT_EQ(c["firma"]["unvan"], "Test Firma " + o.ad.substr(o.ad.rfind(' ') + 1));
  // With nothing to report the two keys are absent, unlike "firma", which is null below.
  EXPECT_FALSE(c.contains("guncelleme"));
  EXPECT_FALSE(c.contains("guncellendi"));

  Json yok = s.get("/api/durum", s.oturum_hazirla("yonetici", false)).json();
  EXPECT_EQ(yok["kullanici"]["firma_id"], nullptr);
  EXPECT_EQ(yok["firma"], nullptr);
}

TEST_F(SunucuTest, DurumGuncellemeUyarilariYalnizYoneticiye) {
  const std::string yon = s.oturum_hazirla("yonetici");
  const std::string kul = s.oturum_hazirla("kullanici");
  const std::string kas = s.oturum_hazirla("kasiyer");
  // This notice is set without naming a server, so it does not go away with the fixture; the reset
  // at the end keeps it from reaching later tests.
  guncelleme_yaz({Json{{"surum", "1.2.0"}, {"tarih", "2026-12-01"}, {"notlar", "Yenilikler"},
                       {"indir", nullptr}, {"yeni", true}},
                  nullptr, nullptr});
  s.db().guncelleme_yedegi = Json{{"eski", "0.9.2"}, {"dosya", "guncelleme_oncesi_0.9.2_x.db"}};
  Cevap c = s.get("/api/durum", yon);
  const std::string metin = c.govde;
  // The notice passes on four of the offer's five fields, leaving out its "yeni" flag. The "yeni"
  // inside "guncellendi" is something else: the running version, 1.0.0, beside the old 0.9.2.
  EXPECT_NE(metin.find("\"guncelleme\": {\"surum\": \"1.2.0\", \"tarih\": \"2026-12-01\", \"notlar\": "
                       "\"Yenilikler\", \"indir\": null}, \"guncellendi\": {\"eski\": \"0.9.2\", "
                       "\"dosya\": \"guncelleme_oncesi_0.9.2_x.db\", \"yeni\": \"1.0.0\"}}"),
            std::string::npos)
      << metin;
  // The empty string stands for a caller without a session.
  for (const auto& t : {kul, kas, std::string()}) {
    Json j = s.get("/api/durum", t).json();
    EXPECT_FALSE(j.contains("guncelleme"));
    EXPECT_FALSE(j.contains("guncellendi"));
  }
  // An offered version that is not newer is no notice.
  guncelleme_yaz({Json{{"surum", "1.0.0"}, {"tarih", ""}, {"notlar", ""}, {"indir", nullptr}, {"yeni", false}},
                  nullptr, nullptr});
  EXPECT_FALSE(s.get("/api/durum", yon).json().contains("guncelleme"));
  guncelleme_yaz({nullptr, nullptr, nullptr});
  s.db().guncelleme_yedegi.reset();
}

// --- the wire --------------------------------------------------------------

TEST_F(SunucuTest, CevapBasliklariVeSirasi) {
  Istemci i(s.port());
  const std::string ham = i.ham("GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 300);
  std::smatch m;
  // One pattern over the whole head fixes the order of the headers as well as their values, and
  // lets nothing stand between them.
  ASSERT_TRUE(std::regex_search(
      ham, m,
      std::regex("^HTTP/1\\.1 200 OK\r\nServer: Polvarine/1\\.0\\.0[^\r]*\r\nDate: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} "
                 "\\d{4} \\d\\d:\\d\\d:\\d\\d GMT\r\nContent-Type: application/json; charset=utf-8\r\n"
                 "Content-Length: (\\d+)\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n\r\n")))
      << ham;
  // The match ends with the blank line, so what follows it is the body. A head of 250 bytes in an
  // answer of 350 would have to announce 100.
  EXPECT_EQ(std::stoul(m[1]), ham.size() - static_cast<size_t>(m.length(0)));
  // The request names no encoding it accepts, so the body has to come plain.
  EXPECT_EQ(ham.find("Content-Encoding"), std::string::npos);
}

TEST_F(SunucuTest, KeepAliveBaglantisi) {
  // The whole test runs over this one connection, so bytes left unread by one request would spoil
  // the next.
  Istemci i(s.port());
  for (int k = 0; k < 3; ++k) {
    Cevap c = i.istek("GET", "/api/durum");
    EXPECT_EQ(c.durum, 200);
    EXPECT_FALSE(c.kapandi);
  }
  // A GET with a body keeps the connection in step; the body is read past,
  // never parsed.
  Cevap g = i.istek("GET", "/api/deneme/yanki", "abcde");
  EXPECT_EQ(g.durum, 200);
  EXPECT_EQ(g.json()["govde"], Json::object());
  // Were these five bytes left in the stream, the following request would arrive as "abcdePOST
  // ..." and could not be answered with its own body.
  EXPECT_EQ(i.istek("GET", "/", "abcde").durum, 200);
  EXPECT_EQ(i.istek("POST", "/api/deneme/yanki", "{\"a\":1}", yazma()).json()["govde"]["a"], 1);
  EXPECT_FALSE(i.kapandi(100));
  // The client asks to close.
  EXPECT_TRUE(i.istek("GET", "/api/durum", "", {{"Connection", "close"}}).kapandi);
}

TEST_F(SunucuTest, YalnizDortYontemIsleyiciyeUlasir) {
  for (const char* m : {"HEAD", "OPTIONS", "PATCH", "TRACE", "FOO"}) {
    Istemci i(s.port());
    const std::string ham = i.ham(std::string(m) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 500);
    // rfind with position 0 can match at the very start alone, which makes it a "starts with"
    // test; the later uses of this form work the same way.
    EXPECT_EQ(ham.rfind("HTTP/1.1 501 ", 0), 0u) << m << ": " << ham;
    EXPECT_NE(ham.find("Cache-Control: no-store\r\n"), std::string::npos);
  }
}

TEST_F(SunucuTest, BuyukGovdeOkunmadanReddedilir) {
  // A raw-body route takes up to 200 MiB, every other request up to the
  // JSON limit; one byte more is refused from the header alone.
  const std::string tok = s.oturum_hazirla();
  // A request line and the largest Content-Length it may announce.
  struct Durum {
    const char* metod;
    const char* yol;
    uint64_t sinir;
  };
  // The limit follows the matched route, not the method: two POST rows differ because one of them
  // takes a raw body. GET and the front page are held to the JSON limit too.
  for (const Durum& d : {Durum{"POST", "/api/deneme/ham", EN_BUYUK_GOVDE},
                         Durum{"POST", "/api/deneme/yanki", EN_BUYUK_JSON},
                         Durum{"GET", "/api/deneme/yanki", EN_BUYUK_JSON},
                         Durum{"PUT", "/api/firmalar/1", EN_BUYUK_JSON},
                         Durum{"DELETE", "/api/k/cari/1", EN_BUYUK_JSON},
                         Durum{"GET", "/", EN_BUYUK_JSON}}) {
    // The session cookie is needed here, as a caller without one meets the far smaller limit
    // tested further down. The head stops before the length so that both halves of the loop can
    // complete it.
    const std::string bas = std::string(d.metod) + " " + d.yol + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                            YAZMA_BASLIGI + ": 1\r\nCookie: " + CEREZ + "=" + tok + "\r\nContent-Length: ";
    {
      Istemci i(s.port());
      // Only the header is sent: the answer must come without the body.
      const std::string ham = i.ham(bas + std::to_string(d.sinir + 1) + "\r\n\r\n", 3000);
      EXPECT_EQ(ham.rfind("HTTP/1.1 413 ", 0), 0u) << d.metod << " " << d.yol << ": " << ham;
      EXPECT_NE(ham.find("{\"hata\": \"İstek çok büyük\"}"), std::string::npos) << ham;
      // The announced body was not read, so the connection cannot go on: its bytes could not be
      // told from a next request.
      EXPECT_TRUE(i.kapandi());
    }
    // Exactly the limit passes: the server waits for the body.
    Istemci i(s.port());
    // No answer is the expected result. A refusal would have come from the header, so silence
    // means that the announced length was accepted.
    EXPECT_EQ(i.ham(bas + std::to_string(d.sinir) + "\r\n\r\n", 300), "") << d.metod << " " << d.yol;
  }
  // Without a session a small form at most, on the routes open to all and
  // on those that then refuse the caller alike; outside "/api/" no body is
  // taken at all.
  struct Anonim {
    const char* satir;
    uint64_t uzunluk;
    const char* durum;  // the status line's start, or "" to wait for the body
  };
  // One byte over the limit is refused and the limit itself waits for its body, which puts the
  // border exactly at ANONIM_GOVDE_SINIRI. The last row shows that outside "/api/" even ten bytes
  // get the 404 straight away.
  for (const Anonim& d : {Anonim{"POST /api/giris", ANONIM_GOVDE_SINIRI + 1, "HTTP/1.1 413 "},
                          Anonim{"POST /api/giris", 2'000'000, "HTTP/1.1 413 "},
                          Anonim{"POST /api/giris", ANONIM_GOVDE_SINIRI, ""},
                          Anonim{"POST /index.html", 10, "HTTP/1.1 404 "}}) {
    Istemci i(s.port());
    const std::string ham = i.ham(std::string(d.satir) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + YAZMA_BASLIGI +
                                      ": 1\r\nContent-Length: " + std::to_string(d.uzunluk) + "\r\n\r\n",
                                  *d.durum ? 3000 : 300);
    // Looks at the first character: an empty expected status means that silence is what the row
    // asks for.
    if (*d.durum) {
      EXPECT_EQ(ham.rfind(d.durum, 0), 0u) << d.satir << " " << d.uzunluk << ": " << ham;
      EXPECT_TRUE(i.kapandi());
    } else {
      EXPECT_EQ(ham, "") << d.satir << " " << d.uzunluk;
    }
  }
}

TEST_F(SunucuTest, YazmaKorumasi) {
  struct Durum {
    const char* metod;
    const char* yol;
    bool baslik;
    int kod;
    const char* hata;
  };
  // The rows fix the order of the checks. Under "/api/" the header comes first, so DELETE on an
  // unknown path is 403 without it and 404 with it. Outside "/api/", and for "/api" itself, a
  // write is 404 whether or not the header is there.
  const std::vector<Durum> durumlar = {
      {"POST", "/api/deneme/yanki", false, 403, "Geçersiz istek"},
      {"POST", "/api/deneme/yanki", true, 200, nullptr},
      {"DELETE", "/api/yok", false, 403, "Geçersiz istek"},
      {"DELETE", "/api/yok", true, 404, "Bulunamadı"},
      {"PUT", "/api/durum", true, 404, "Bulunamadı"},  // a GET-only path
      {"POST", "/index.html", false, 404, "Bulunamadı"},
      {"POST", "/index.html", true, 404, "Bulunamadı"},
      {"PUT", "/api", false, 404, "Bulunamadı"},
  };
  for (const auto& d : durumlar) {
    Basliklar b;
    if (d.baslik) b = yazma();
    Cevap c = s.istek(d.metod, d.yol, "", b);
    EXPECT_EQ(c.durum, d.kod) << d.metod << " " << d.yol;
    // A null text marks a row that expects success; comparing a string with it would read through
    // a null pointer.
    if (d.hata) {
      EXPECT_EQ(hata_metni(c), d.hata) << d.metod << " " << d.yol;
    }
  }
  // A wrong value is no guard.
  EXPECT_EQ(s.istek("POST", "/api/deneme/yanki", "", {{YAZMA_BASLIGI, "2"}}).durum, 403);
  // GET needs no guard.
  EXPECT_EQ(s.get("/api/deneme/yanki").durum, 200);
}

TEST_F(SunucuTest, ReddedilenYazmaGovdesiOkunmazVeBaglantiKapanir) {
  // The first request lacks the write header and the second has it but names an unknown route, so
  // the two refusals come from different checks.
  for (const auto& [bas, kod] : std::vector<std::pair<std::string, std::string>>{
           {"POST /api/deneme/yanki HTTP/1.1\r\n", "403"},
           {"POST /api/yok HTTP/1.1\r\nX-PV-Istek: 1\r\n", "404"}}) {
    Istemci i(s.port());
    // The body (100 bytes announced) is never sent.
    const std::string ham = i.ham(bas + "Host: 127.0.0.1\r\nContent-Length: 100\r\n\r\n", 3000);
    EXPECT_EQ(ham.rfind("HTTP/1.1 " + kod + " ", 0), 0u) << ham;
    // A connection kept open would take the 100 announced bytes, if they came after all, for the
    // start of a new request.
    EXPECT_TRUE(i.kapandi());
  }
}

TEST_F(SunucuTest, YerelOlmayanHostReddedilir) {
  for (const char* h : {"127.0.0.1", "127.0.0.1:8765", "localhost", "LocalHost:1", "[::1]", "[::1]:8765"})
    EXPECT_EQ(s.istek("GET", "/api/durum", "", {{"Host", h}}).durum, 200) << h;
  // The name is compared as a whole: "127.0.0.1.evil.example" merely begins like an accepted one.
  // A LAN address and an empty Host are refused as well.
  for (const char* h : {"evil.example", "evil.example:8765", "127.0.0.1.evil.example", "192.168.1.5", ""}) {
    Cevap c = s.istek("GET", "/api/durum", "", {{"Host", h}});
    EXPECT_EQ(c.durum, 403) << h;
    EXPECT_EQ(hata_metni(c), "Geçersiz istek");
    // The check covers the front page too, not just the API.
    EXPECT_EQ(s.istek("GET", "/", "", {{"Host", h}}).durum, 403) << h;
  }
  // With the lan setting on, the same address that was refused above is accepted.
  SunucuAyar lan;
  lan.lan = true;
  TestSunucu ag(lan);
  EXPECT_EQ(ag.istek("GET", "/api/durum", "", {{"Host", "192.168.1.5:8765"}}).durum, 200);
}

TEST_F(SunucuTest, EslesmeyenYollar) {
  for (const char* yol : {"/api/durum/", "/api/Durum", "/api/deneme/sayi/12a", "/api/yok", "/api/",
                          "/api/deneme/sayi/"}) {
    // A pattern has to cover the whole path, in the same letter case: "12a" does not pass for
    // (\d+), nor does an empty number.
    Cevap c = s.get(yol);
    EXPECT_EQ(c.durum, 404) << yol;
    EXPECT_EQ(c.govde, "{\"hata\": \"Bulunamadı\"}") << yol;
  }
  Json j = s.get("/api/deneme/sayi/12?x=1").json();
  // The handler gets the captured groups without the full match in front, so the number is m[0].
  // The query takes no part in the matching.
  EXPECT_EQ(j["m"], Json::array({"12"}));
  // "/api" without the slash and "/API/durum" are front-end requests.
  for (const char* yol : {"/api", "/API/durum"})
    EXPECT_EQ(s.get(yol).baslik("Content-Type"), "text/html; charset=utf-8") << yol;
}

// --- the request context --------------------------------------------------

TEST_F(SunucuTest, BaglamKurulur) {
  // Covers four rules of the query: the last of repeated names wins (tur is "b"), an empty value
  // is dropped (q), "+" becomes a space, and percent escapes are decoded as UTF-8.
  Json j = s.get("/api/deneme/yanki?tur=a&tur=b&q=&arti=bir+iki&harf=%C3%A7").json();
  EXPECT_EQ(j["q"].dump(), Json({{"arti", "bir iki"}, {"harf", "ç"}, {"tur", "b"}}).dump());
  EXPECT_EQ(j["govde"], Json::object());
  EXPECT_EQ(j["ham"], nullptr);
  EXPECT_EQ(j["ip"], "127.0.0.1");
  EXPECT_EQ(j["kul"], nullptr);
  EXPECT_EQ(j["cerez_yok"], true);
  // Valid JSON that is not an object, here a list and then a string, reaches the handler as an
  // empty object and is not an error.
  EXPECT_EQ(s.istek("POST", "/api/deneme/yanki", "[1, 2]", yazma()).json()["govde"], Json::object());
  EXPECT_EQ(s.istek("POST", "/api/deneme/yanki", "\"5\"", yazma()).json()["govde"], Json::object());
  EXPECT_EQ(s.istek("POST", "/api/deneme/yanki", "{\"a\": {\"b\": [1]}}", yazma()).json()["govde"]["a"]["b"][0], 1);
  // A cut-off object, a byte that is not UTF-8 and a bare word: unlike the cases above, these are
  // not JSON at all and are refused before the handler could answer.
  for (std::string kotu : {"{\"a\": 1", "{\"a\": \"\xff\"}", "nope"}) {
    Cevap c = s.istek("POST", "/api/deneme/yanki", kotu, yazma());
    EXPECT_EQ(c.durum, 400) << kotu;
    EXPECT_EQ(hata_metni(c), "Geçersiz veri");
  }
  // The raw-body route: bytes as sent, even when they are JSON; empty is not none.
  Json h = s.istek("POST", "/api/deneme/ham", "{\"a\": 1}", yazma()).json();
  EXPECT_EQ(h["ham"], "{\"a\": 1}");
  EXPECT_EQ(h["govde"], Json::object());
  EXPECT_EQ(s.istek("POST", "/api/deneme/ham", "", yazma()).json()["ham"], "");
  // The byte 0xFF that made a JSON body fail above is accepted here, because a raw body is not
  // parsed.
  EXPECT_EQ(s.istek("POST", "/api/deneme/ham", "\xff\xfe", yazma()).durum, 200);
}

TEST_F(SunucuTest, BosDegerNullVeIndirme) {
  Cevap b = s.get("/api/deneme/bos");
  EXPECT_EQ(b.durum, 200);
  // A handler's null is sent as the JSON text "null" with status 200, not as an empty body.
  EXPECT_EQ(b.govde, "null");
  Cevap d = s.get("/api/deneme/indir");
  EXPECT_EQ(d.durum, 200);
  // All ten bytes have to arrive, including the zero in the middle, so the expected value is again
  // built with its length.
  EXPECT_EQ(d.govde, std::string("SQLite\0ham", 10));
  EXPECT_EQ(d.baslik("Content-Type"), "application/octet-stream");
  EXPECT_EQ(d.baslik("Content-Disposition"), "attachment; filename=\"yedek.db\"");
  EXPECT_EQ(d.baslik("Cache-Control"), "no-store");
}

// --- errors and the transaction ---------------------------------------------

TEST_F(SunucuTest, HatalarGeriAlinirVeCevaplanir) {
  struct Durum {
    const char* yol;
    int kod;
    std::string hata;
  };
  // Three sources of failure, three answers: a Hata keeps its own code and text, a broken
  // constraint becomes 400 with SQLite's message behind a prefix, and another exception becomes
  // 500 with its text.
  const std::vector<Durum> durumlar = {
      {"/api/deneme/yaz-hata", 409, "olmadı"},
      {"/api/deneme/kisit", 400, "Kayıt kurallara uymuyor: NOT NULL constraint failed: firma.unvan"},
      {"/api/deneme/patla", 500, "Beklenmeyen hata: patladı"},
  };
  for (const auto& d : durumlar) {
    Cevap c = s.post(d.yol);
    EXPECT_EQ(c.durum, d.kod) << d.yol;
    EXPECT_EQ(c.govde, "{\"hata\": \"" + d.hata + "\"}") << d.yol;
    EXPECT_TRUE(c.hepsi("Set-Cookie").empty());
    // Looks through a connection of its own, which sees committed data. A write left behind by the
    // failed request would turn up here as "yazildi".
    Baglanti con = s.baglan();
    EXPECT_EQ(meta_al(con, "deneme", "yok"), "yok") << d.yol;
    EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM firma"), 0);
  }
  // A handler that returns has its writes committed.
  EXPECT_EQ(s.post("/api/deneme/yaz", Json{{"deger", "kalıcı"}}).durum, 200);
  // Opened after the answer has come, so finding the value also shows that the commit was done by
  // then.
  Baglanti con = s.baglan();
  EXPECT_EQ(meta_al(con, "deneme"), "kalıcı");
}

// A rollback that fails is answered and logged, and its connection is
// closed (which discards the transaction) rather than kept for the next
// request.
TEST_F(SunucuTest, GeriAlinamayanBaglantiKapatilir) {
  EXPECT_EQ(s.get("/api/durum").durum, 200);
  // The request before this has already used the pool, so the count is taken from a server that
  // has been running.
  const size_t bosta = s.db().havuz.bosta();
  // The server runs inside the test process, so its log on stderr can be captured. The capture has
  // to begin before the request.
  testing::internal::CaptureStderr();
  const Cevap c = s.post("/api/deneme/geri-alinamaz");
  const std::string gunluk = testing::internal::GetCapturedStderr();
  // The handler threw a 409, but the failed rollback takes precedence and the caller gets a 500.
  EXPECT_EQ(c.durum, 500);
  EXPECT_EQ(c.json()["hata"], "Beklenmeyen hata: işlem geri alınamadı");
  EXPECT_NE(gunluk.find("Geri alma başarısız, bağlantı kapatılıyor (POST /api/deneme/geri-alinamaz)"),
            std::string::npos)
      << gunluk;
  // The number of idle connections must not have grown: with 1 before the request, 2 now would
  // fail.
  EXPECT_LT(s.db().havuz.bosta(), bosta + 1);
  Baglanti con = s.baglan();
  EXPECT_EQ(meta_al(con, "deneme", "yok"), "yok");
  // Every later request gets a connection that rolls back as it should.
  for (int i = 0; i < 8; ++i) {
    // The refusing connection, had it been kept, would answer 500 when its turn came; a 409 shows
    // that the rollback worked.
    const Cevap d = s.post("/api/deneme/yaz-hata");
    EXPECT_EQ(d.durum, 409) << d.govde;
  }
  EXPECT_EQ(meta_al(con, "deneme", "yok"), "yok");
}

TEST_F(SunucuTest, OkumaYazmaKilidiniBeklemez) {
  std::promise<void> girdi;
  std::promise<void> cik;
  std::shared_future<void> cik_f = cik.get_future().share();
  // Set before the request is sent, as the handler reads both pointers on another thread.
  _bekle_girdi = &girdi;
  _bekle_cik = &cik_f;
  auto yazan = std::async(std::launch::async, [&] { return s.post("/api/deneme/bekle").durum; });
  // Waits until the handler is really inside its request. Without this the GET below might be
  // answered before the write had begun, and prove nothing.
  ASSERT_EQ(girdi.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The writing request holds the lock now; a GET is answered anyway.
  EXPECT_EQ(s.get("/api/durum").durum, 200);
  // A wait of zero asks for the state without blocking. "timeout" means the write is still going
  // on, so the GET was answered during it and not after it.
  EXPECT_EQ(yazan.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  cik.set_value();
  EXPECT_EQ(yazan.get(), 200);
  // The lock was released: the next write goes through.
  EXPECT_EQ(s.post("/api/deneme/yaz").durum, 200);
}

// --- permission levels and sessions ---------------------------------------

TEST_F(SunucuTest, YetkiDuzeyleri) {
  const std::string yon = s.oturum_hazirla("yonetici");
  const std::string kul = s.oturum_hazirla("kullanici");
  const std::string kas = s.oturum_hazirla("kasiyer");
  // A user with a valid session but no firm chosen, which is what separates the "giris" level from
  // "oturum".
  const std::string firmasiz = s.oturum_hazirla("kullanici", false);
  struct Durum {
    const char* yol;
    std::string cerez;
    int kod;
    const char* hata;
  };
  // Kept in a named string because the rows store pointers from c_str(), which stay valid as long
  // as it lives and is unchanged.
  const std::string OTURUM_YOK = "Oturumunuz sona erdi, lütfen tekrar giriş yapın";
  // An invented token is treated like none. The "oturum" level asks for a firm on top of the
  // session and answers 401 with a text of its own, while a signed-in user of the wrong role gets
  // 403. The last row shows that the administrator level does not ask for a firm.
  const std::vector<Durum> durumlar = {
      {"/api/deneme/yanki", "", 200, nullptr},
      {"/api/deneme/giris", "", 401, OTURUM_YOK.c_str()},
      {"/api/deneme/giris", "uydurma", 401, OTURUM_YOK.c_str()},
      {"/api/deneme/giris", firmasiz, 200, nullptr},
      {"/api/deneme/oturum", "", 401, OTURUM_YOK.c_str()},
      {"/api/deneme/oturum", firmasiz, 401, "Lütfen bir firma seçin"},
      {"/api/deneme/oturum", kul, 200, nullptr},
      {"/api/deneme/yonetici", "", 401, OTURUM_YOK.c_str()},
      {"/api/deneme/yonetici", kul, 403, "Bu işlem için yönetici yetkisi gerekir"},
      {"/api/deneme/yonetici", kas, 403, "Bu işlem için yönetici yetkisi gerekir"},
      {"/api/deneme/yonetici", yon, 200, nullptr},
      {"/api/deneme/yonetici", s.oturum_hazirla("yonetici", false), 200, nullptr},
  };
  for (const auto& d : durumlar) {
    Cevap c = s.get(d.yol, d.cerez);
    EXPECT_EQ(c.durum, d.kod) << d.yol << " " << d.cerez;
    if (d.hata) {
      EXPECT_EQ(hata_metni(c), d.hata) << d.yol;
    }
  }
}

// A writing request checks its session again once it has the write lock:
// a sign-out or a role change committed after its head was checked (and
// its session read there) holds for it, and it writes nothing.
TEST(SunucuOturum, YazanOturumunuKilitAltindaYenidenOkur) {
  TestSunucu s{{}, {test_rota("POST", "/api/deneme/yaz", Yetki::yonetici, r_yaz)}};
  struct Durum {
    const char* degisiklik;  // SQL run between the head and the body; null: none
    int kod;
    const char* hata;
  };
  const Durum durumlar[] = {
      {nullptr, 200, nullptr},
      {"DELETE FROM oturum WHERE kullanici_id=?", 401, "Oturumunuz sona erdi, lütfen tekrar giriş yapın"},
      {"UPDATE kullanici SET rol='kullanici' WHERE id=?", 403, "Bu işlem için yönetici yetkisi gerekir"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.degisiklik ? d.degisiklik : "-");
    // Made anew for each row, since the SQL of a row deletes the session or takes the role away.
    const TestOturum o = s.oturum_olustur("yonetici");
    {
      // The successful first row leaves "yazildi" in the table, which would make the later
      // "nothing was written" checks fail. The inner block closes the connection before the
      // request starts.
      Baglanti con = s.baglan();
      con.calistir("DELETE FROM meta WHERE anahtar='deneme'");
      con.commit();
    }
    const std::string govde = Json{{"deger", "yazildi"}}.dump();
    Soket k = Soket::baglan(s.port());
    // "Expect: 100-continue" is what splits the request in two: the client sends the head, waits
    // for the interim answer and holds the body back, which leaves a gap for the change.
    // "Connection: close" lets the final answer be read up to the end of the stream.
    ASSERT_TRUE(k.gonder(std::string("POST /api/deneme/yaz HTTP/1.1\r\nHost: 127.0.0.1\r\n") + YAZMA_BASLIGI +
                         ": 1\r\nCookie: " + CEREZ + "=" + o.token +
                         "\r\nExpect: 100-continue\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(govde.size()) + "\r\n\r\n"));
    // "100 Continue" comes once the head's checks, the session's among
    // them, have let the request in.
    std::string ara;
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char b[512];
    // The interim answer may come in pieces, so reading goes on until its blank line, a closed
    // connection or ten seconds.
    while (ara.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < son) {
      if (!k.bekle(20)) continue;
      const long n = k.al(b, sizeof b);
      if (n <= 0) break;
      ara.append(b, static_cast<size_t>(n));
    }
    // An exact comparison: a final answer at this point would mean the head itself had been
    // refused, and the row would not test the second check.
    ASSERT_EQ(ara, "HTTP/1.1 100 Continue\r\n\r\n");
    if (d.degisiklik) {
      Baglanti con = s.baglan();
      con.calistir(d.degisiklik, Json::array({o.kullanici_id}));
      // Committed before the body is sent, so the change is visible by the time the handler could
      // run.
      con.commit();
    }
    ASSERT_TRUE(k.gonder(govde));
    // Reads until the server closes, as the request asked it to.
    const std::string c = hepsini_oku(k, 10000);
    ASSERT_EQ(c.rfind("HTTP/1.1 " + std::to_string(d.kod) + " ", 0), 0u) << c;
    Baglanti con = s.baglan();
    if (d.hata) {
      EXPECT_NE(c.find(std::string("{\"hata\": \"") + d.hata + "\"}"), std::string::npos) << c;
      // The status alone would not show whether the handler had run; the missing row does.
      EXPECT_EQ(meta_al(con, "deneme", "yok"), "yok");
    } else {
      EXPECT_EQ(meta_al(con, "deneme", "yok"), "yazildi");
    }
  }
}

TEST_F(SunucuTest, OturumCereziAcilirVeTokenOzetiSaklanir) {
  TestOturum o = s.oturum_olustur("kullanici");
  Cevap c = s.post("/api/deneme/oturum-ac", Json{{"kullanici_id", o.kullanici_id}});
  ASSERT_EQ(c.durum, 200);
  const auto hepsi = c.hepsi("Set-Cookie");
  // Two Set-Cookie headers would leave it to the browser which one counts.
  ASSERT_EQ(hepsi.size(), 1u);
  const std::string tok = *c.cerez();
  EXPECT_TRUE(std::regex_match(tok, std::regex("[A-Za-z0-9_-]{43}"))) << tok;
  // Max-Age is in seconds: 1296000 / 86400 is 15 days.
  EXPECT_EQ(hepsi[0], "hv_oturum=" + tok + "; HttpOnly; SameSite=Strict; Path=/; Max-Age=1296000");
  Baglanti con = s.baglan();
  // The table holds the digest, never the token itself.
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM oturum WHERE token=?", Json::array({tok})), 0);
  // The stored value is found through oturum_ozeti(), so a lookup has to digest the cookie's token
  // first.
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM oturum WHERE token=?", Json::array({oturum_ozeti(tok)})), 1);
  EXPECT_TRUE(std::regex_match(oturum_ozeti(tok), std::regex("[0-9a-f]{64}")));
  const Json bitis = tek(con, "SELECT bitis FROM oturum WHERE token=?", Json::array({oturum_ozeti(tok)}));
  // The 60 seconds allow for the time between the handler's clock reading and this one.
  EXPECT_NEAR(bitis.get<double>(), unix_simdi() + OTURUM_SURE, 60);
  const Json son = tek(con, "SELECT son_giris FROM kullanici WHERE id=?", Json::array({o.kullanici_id}));
  EXPECT_TRUE(std::regex_match(son.get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
  Json d = s.get("/api/durum", tok).json();
  EXPECT_EQ(d["kullanici"]["id"], o.kullanici_id);
  // The handler opened the session with nullptr as its last argument, so no firm is chosen yet.
  EXPECT_EQ(d["kullanici"]["firma_id"], nullptr);
  // The session record of a handler carries the stored digest as `token`.
  EXPECT_EQ(s.get("/api/deneme/yanki", tok).json()["kul"]["token"], oturum_ozeti(tok));

  Cevap cik = s.post("/api/deneme/cikis", Json::object(), tok);
  // Clearing takes the same name, path and flags with an empty value; Max-Age=0 makes the browser
  // drop the cookie at once.
  EXPECT_EQ(cik.hepsi("Set-Cookie"), std::vector<std::string>{"hv_oturum=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0"});
  EXPECT_EQ(cik.cerez(), "");
  // Answers that do not ask for it carry no cookie.
  EXPECT_TRUE(s.get("/api/durum", tok).hepsi("Set-Cookie").empty());
}

TEST_F(SunucuTest, HataliGiristeOturumVeCerezKalmaz) {
  TestOturum o = s.oturum_olustur("kullanici");
  Baglanti con = s.baglan();
  // Counted beforehand because oturum_olustur() has already stored a session for this user; the
  // test is about no further one being left.
  const Json once = tek(con, "SELECT COUNT(*) FROM oturum");
  Cevap c = s.post("/api/deneme/oturum-ac", Json{{"kullanici_id", o.kullanici_id}, {"hata", true}});
  EXPECT_EQ(c.durum, 400);
  EXPECT_EQ(hata_metni(c), "giriş bozuldu");
  EXPECT_TRUE(c.hepsi("Set-Cookie").empty());
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM oturum"), once);
  // The time of the last login is still at its starting 0, so that write was undone together with
  // the session row.
  EXPECT_EQ(tek(con, "SELECT son_giris FROM kullanici WHERE id=?", Json::array({o.kullanici_id})), 0);
}

TEST_F(SunucuTest, GecerliSuresiDolmusVeEksikCerez) {
  TestOturum o = s.oturum_olustur("kullanici");
  EXPECT_EQ(s.get("/api/deneme/giris", o.token).durum, 200);
  // Expired (also exactly now or just past) and missing cookies run without a session.
  Baglanti con = s.baglan();
  // Moves the expiry one second into the past and leaves the row in place, so the refusal below is
  // due to the time and not to a missing session.
  con.calistir("UPDATE oturum SET bitis=? WHERE kullanici_id=?", Json::array({unix_simdi() - 1, o.kullanici_id}));
  con.commit();
  EXPECT_EQ(s.get("/api/deneme/giris", o.token).durum, 401);
  // A route open to all does not refuse an expired cookie; the handler runs and sees no user.
  EXPECT_EQ(s.get("/api/deneme/yanki", o.token).json()["kul"], nullptr);
  EXPECT_EQ(s.get("/api/durum", o.token).json()["kullanici"], nullptr);
  EXPECT_EQ(s.get("/api/deneme/giris").durum, 401);
  // Inactive user.
  TestOturum p = s.oturum_olustur("kullanici");
  // The session itself is untouched and unexpired here: the user's aktif flag alone ends it.
  con.calistir("UPDATE kullanici SET aktif=0 WHERE id=?", Json::array({p.kullanici_id}));
  con.commit();
  EXPECT_EQ(hata_metni(s.get("/api/deneme/giris", p.token)), "Oturumunuz sona erdi, lütfen tekrar giriş yapın");
  // The last of two session cookies counts; an empty value is no cookie.
  TestOturum r = s.oturum_olustur("kullanici");
  EXPECT_EQ(s.istek("GET", "/api/deneme/giris", "", {{"Cookie", "hv_oturum=yanlis; hv_oturum=" + r.token}}).durum, 200);
  // The mirror of the line above: the good token comes first and is overridden by the wrong one,
  // so there is no falling back to an earlier cookie.
  EXPECT_EQ(s.istek("GET", "/api/deneme/giris", "", {{"Cookie", "hv_oturum=" + r.token + "; hv_oturum=yanlis"}}).durum, 401);
  EXPECT_EQ(s.istek("GET", "/api/deneme/giris", "", {{"Cookie", "hv_oturum="}}).durum, 401);
  // A foreign pair before ours, however formed, does not hide it.
  EXPECT_EQ(s.istek("GET", "/api/deneme/giris", "", {{"Cookie", "Path=/; hv_oturum=" + r.token}}).durum, 200);
}

TEST_F(SunucuTest, OturumYarisindaYenilenir) {
  TestOturum o = s.oturum_olustur("kullanici");
  Baglanti con = s.baglan();
  // Reads the stored expiry afresh on each call, through a connection apart from the server's.
  auto bitis = [&] {
    return tek(con, "SELECT bitis FROM oturum WHERE kullanici_id=?", Json::array({o.kullanici_id})).get<double>();
  };
  auto ayarla = [&](double b) {
    con.calistir("UPDATE oturum SET bitis=? WHERE kullanici_id=?", Json::array({b, o.kullanici_id}));
    con.commit();
  };
  // More than six hours left: untouched.
  const double cok = unix_simdi() + 7 * 3600;
  ayarla(cok);
  EXPECT_EQ(s.get("/api/deneme/giris", o.token).durum, 200);
  // The exact value has to be unchanged, which tells an untouched row from one renewed or
  // rewritten.
  EXPECT_DOUBLE_EQ(bitis(), cok);
  // Less: renewed to twelve hours from now; the record shows the old expiry.
  const double az = unix_simdi() + 100;
  ayarla(az);
  Json kul = s.get("/api/deneme/giris", o.token).json()["kul"];
  // The handler's record was filled before the renewal, so it still carries the value set by
  // ayarla(), while the table already has the new one.
  EXPECT_DOUBLE_EQ(kul["bitis"].get<double>(), az);
  EXPECT_NEAR(bitis(), unix_simdi() + OTURUM_SURE, 60);
  // The renewal of a writing request is committed even when the handler fails.
  ayarla(az);
  // The handler's own write is rolled back with its 409, so the renewal cannot be part of that
  // transaction.
  EXPECT_EQ(s.istek("POST", "/api/deneme/yaz-hata", "", {{YAZMA_BASLIGI, YAZMA_DEGERI}, {"Cookie", "hv_oturum=" + o.token}}).durum, 409);
  EXPECT_NEAR(bitis(), unix_simdi() + OTURUM_SURE, 60);
}

// --- stopping -----------------------------------------------------------------

TEST(SunucuDurdurma, AcikBaglantilarlaDurur) {
  // Held by pointer so that the server can be destroyed while both clients, declared after it, are
  // still alive and connected.
  TestSunucu* s = new TestSunucu();
  Istemci a(s->port()), b(s->port());
  EXPECT_EQ(a.istek("GET", "/api/durum").durum, 200);
  // The blank line is missing, so the server is still waiting for the rest of the head when it is
  // stopped.
  b.ham("GET /api/durum HTTP/1.1\r\n", 100);  // a request cut in half
  delete s;  // must return although both connections are open
  EXPECT_TRUE(a.kapandi());
  EXPECT_TRUE(b.kapandi());
}

TEST(SunucuDurdurma, DoluPortBaglanamaz) {
  TestSunucu s;
  // The port is held by the running server, and the failure comes out of the constructor.
  EXPECT_THROW(Sunucu(s.db(), "127.0.0.1", s.port()), std::system_error);
  // Here the port is free to choose and the address is what cannot be used.
  EXPECT_THROW(Sunucu(s.db(), "nereye", 0), std::system_error);
}

// --- stopping ---------------------------------------------------------------

// On stop an idle keep-alive connection is closed at once and no new one is
// taken, while a request under way is answered (with "Connection: close")
// before durdur() returns.
TEST_F(SunucuTest, DurdurulunceSuregelenIstekCevaplanir) {
  SunucuAyar ayar;
  // The time allowed for running requests to finish, well above what this one needs.
  ayar.bitirme_suresi = std::chrono::seconds(10);
  // A second server on the fixture's database, so that the test can stop it by itself. Port 0 lets
  // the system pick a free one, which port() then tells.
  Sunucu sun(s.db(), "127.0.0.1", 0, ayar);
  // calistir() blocks while the server runs, so it needs a thread of its own; that thread is
  // joined after the stop.
  std::thread calisan([&] { sun.calistir(); });
  // Kept open after its answer, this is the idle connection that the stop should close without
  // waiting.
  Istemci bosta(sun.port());
  ASSERT_EQ(bosta.istek("GET", "/api/durum").durum, 200);

  std::promise<void> girdi;
  std::promise<void> cik;
  std::shared_future<void> cik_f = cik.get_future().share();
  _bekle_girdi = &girdi;
  _bekle_cik = &cik_f;
  auto yazan = std::async(std::launch::async, [&] {
    Istemci i(sun.port());
    return i.istek("POST", "/api/deneme/bekle", "", yazma());
  });
  ASSERT_EQ(girdi.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Run on another thread because durdur() waits for the request under way, which the test itself
  // has yet to release.
  auto durduran = std::async(std::launch::async, [&] { sun.durdur(); });
  // The idle connection goes while the writing request is still held, so its closing does not
  // depend on that one.
  EXPECT_TRUE(bosta.kapandi(5000));
  // durdur() has not returned yet: it is waiting for the handler.
  EXPECT_EQ(durduran.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  cik.set_value();
  const Cevap c = yazan.get();
  EXPECT_EQ(c.durum, 200);
  // The answer is complete, but its connection is not kept for another request.
  EXPECT_TRUE(c.kapandi);
  EXPECT_EQ(durduran.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  calisan.join();
  // Nothing listens on the port any more, so a new client fails either on connecting or on its
  // request.
  EXPECT_THROW(Istemci(sun.port()).istek("GET", "/api/durum"), std::exception);
}
