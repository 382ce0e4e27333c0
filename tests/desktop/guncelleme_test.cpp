// The update check against a manifest server on loopback (a development
// run may ask http on 127.0.0.1), seen through the update route and the
// status answer: newer and equal versions, bad and oversized manifests,
// redirects, unreachable servers, time-outs and serialised checks.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "desktop/guncelleme.h"
#include "desktop/https_istemci.h"
#include "desktop/masaustu.h"
#include "istek/ayarlar.h"
#include "manifest_sunucusu.h"
#include "ortak/sunucu.h"
#include "sahte_platform.h"

namespace {

// These two texts are what the page receives in `hata`, so the tests below hold their exact
// wording. The first stands for a failed exchange, the second for an address or an answer that was
// refused.
const char* const ULASILAMADI = "Güncelleme sunucusuna ulaşılamadı";
const char* const OKUNAMADI = "Sürüm bilgisi okunamadı";
// Two of the hosts this build allows (a build setting), and the link to one.
const std::string IZINLI = guncelleme_izinli().front();
const std::string IZINLI_SON = guncelleme_izinli().back();
// Objects at namespace scope are built from top to bottom within a file, so this must stay below
// `IZINLI`.
const std::string INDIR = "https://" + IZINLI + "/indir";

// Each test gets its own fake platform, manifest server and program server. They meet in the
// environment variable that `adres` sets on the fake platform. The last check's result lives
// outside the fixture, which is why both SetUp and TearDown clear it.
class Guncelleme : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown is still called, so TearDown
    // must also work when nothing below this line has run.
    if (KURULU) GTEST_SKIP() << "http yalnızca geliştirme derlemesinde";
    // The three values are the last good result, the error and the time of the check, in that
    // order.
    guncelleme_yaz({nullptr, nullptr, nullptr});
    // The fake must be in place before a check runs, because the manifest address is taken from
    // its variables.
    platform_degistir(&p);
    tok = s.oturum_hazirla();
    adres("/m.json");
  }
  void TearDown() override {
    // The fake platform is a member and dies with the fixture, so it is taken out of use here,
    // while it still exists.
    platform_degistir(nullptr);
    guncelleme_yaz({nullptr, nullptr, nullptr});
  }
  // Takes a path on the manifest server and makes it the address of the next check. Tests call it
  // again in mid-run, so the address may not be remembered from an earlier check.
  void adres(const std::string& yol) { p.degiskenler["PV_GUNCELLEME_ADRESI"] = m.adres(yol); }
  // Runs a check through the route with the fixture's own session. A failed check is still a 200
  // answer: the failure shows in `hata`, not in the HTTP status.
  Json denetle() {
    Cevap c = s.get("/api/guncelleme?denetle=1", tok);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json();
  }
  Json durum() { return s.get("/api/durum", tok).json(); }

  SahtePlatform p;
  ManifestSunucusu m;
  TestSunucu s;
  std::string tok;
};

}  // namespace

TEST_F(Guncelleme, YeniSurumRotaVeDurumda) {
  // Longer than the 3000 characters that are kept, so the cut shows in the expected value.
  std::string notlar(5000, 'n');
  // One manifest carries several oddities at once: a byte order mark in front, spaces around the
  // version, a time after the date and an unknown member. The mark is skipped, the version
  // trimmed, the date cut to its first ten characters and the unknown member dropped.
  m.koy("/m.json", ManifestSunucusu::json("\xEF\xBB\xBF{\"surum\": \" 1.0.1 \", \"tarih\": \"2025-05-01T10:00:00Z\", "
                                          "\"notlar\": \"" + notlar + "\", \"indir\": \"" + INDIR + "\", "
                                          "\"baska\": 1}"));
  Json j = denetle();
  Json son = {{"surum", "1.0.1"}, {"tarih", "2025-05-01"}, {"notlar", std::string(3000, 'n')},
              {"indir", INDIR}, {"yeni", true}};
  ASSERT_EQ(j.size(), 6u);
  // The names are gathered in the order of the answer, so a renamed or moved member fails as well
  // as a missing one.
  std::vector<std::string> anahtarlar;
  for (auto it = j.begin(); it != j.end(); ++it) anahtarlar.push_back(it.key());
  EXPECT_EQ(anahtarlar, (std::vector<std::string>{"surum", "etkin", "son", "yeni", "hata", "zaman"}));
  EXPECT_EQ(j["surum"], "1.0.0");
  EXPECT_EQ(j["etkin"], true);
  EXPECT_EQ(j["son"], son);
  EXPECT_EQ(j["son"].dump(), son.dump());  // member order
  EXPECT_EQ(j["yeni"], true);
  EXPECT_EQ(j["hata"], nullptr);
  // regex_match needs the whole text to fit, so fractions of a second or a zone suffix would fail.
  EXPECT_TRUE(std::regex_match(j["zaman"].get<std::string>(), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")));

  // The request names the program and asks past caches.
  auto istekler = m.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test of the request line
  // and not of text further on.
  EXPECT_EQ(istekler[0].rfind("GET /m.json HTTP/1.1\r\n", 0), 0u) << istekler[0];
  EXPECT_NE(istekler[0].find("User-Agent: Polvarine/1.0.0\r\n"), std::string::npos) << istekler[0];
  EXPECT_NE(istekler[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << istekler[0];

  // The status answer carries the notice for administrators only.
  Json d = durum();
  // With the trusted origins, against which the page reads the link again.
  Json kokler = Json::array();
  for (const auto& k : guncelleme_kokleri()) kokler.push_back(k);
  // The notice is not a copy of `son`: it has `izinli` where `son` has `yeni`. It is compared as
  // text, so the order of members counts too.
  Json beklenen = {{"surum", "1.0.1"}, {"tarih", "2025-05-01"}, {"notlar", std::string(3000, 'n')},
                   {"indir", INDIR}, {"izinli", kokler}};
  ASSERT_GE(kokler.size(), 3u);
  EXPECT_EQ(kokler[0], "https://" + IZINLI);
  EXPECT_EQ(kokler.back(), "http://localhost");
  EXPECT_EQ(d["guncelleme"].dump(), beklenen.dump());
  // For these roles the two routes refuse differently: the status answer stays usable and just
  // leaves the member out, while the update route answers 403. Without a session the latter gives
  // 401.
  for (const char* rol : {"kullanici", "kasiyer"}) {
    SCOPED_TRACE(rol);
    EXPECT_FALSE(s.get("/api/durum", s.oturum_hazirla(rol)).json().contains("guncelleme"));
    EXPECT_EQ(s.get("/api/guncelleme", s.oturum_hazirla(rol)).durum, 403);
  }
  EXPECT_FALSE(s.get("/api/durum").json().contains("guncelleme"));
  EXPECT_EQ(s.get("/api/guncelleme").durum, 401);
  // Reading alone asks nothing, nor does any value of denetle but "1".
  EXPECT_EQ(s.get("/api/guncelleme", tok).json()["son"], son);
  EXPECT_EQ(s.get("/api/guncelleme?denetle=true", tok).json()["son"], son);
  // Still the one request from the check at the top: the status answers and plain reads since then
  // were served from the stored result.
  EXPECT_EQ(m.istekler().size(), 1u);
}

TEST_F(Guncelleme, SurumlerVeAlanlar) {
  struct Durum {
    std::string manifest;
    Json son;  // null: the check fails with "Sürüm bilgisi okunamadı"
  };
  // Builds the expected `son`. The defaults are also the rule for members the manifest leaves out:
  // date and notes become empty text, the link becomes null.
  auto kayit = [](const char* surum, bool yeni, Json tarih = "", Json notlar = "", Json indir = nullptr) {
    return Json{{"surum", surum}, {"tarih", tarih}, {"notlar", notlar}, {"indir", indir}, {"yeni", yeni}};
  };
  const std::string indir_ic = "https://" + IZINLI_SON + "/a";
  const std::vector<Durum> durumlar = {
      {R"({"surum": "1.0.1"})", kayit("1.0.1", true)},
      {R"({"surum": "1.0"})", kayit("1.0", false)},
      {R"({"surum": "1.0.0"})", kayit("1.0.0", false)},
      {R"({"surum": "1.0.0.0"})", kayit("1.0.0.0", true)},
      {R"({"surum": "0.9.12"})", kayit("0.9.12", false)},
      {R"({"surum": "1.10"})", kayit("1.10", true)},
      {R"({"surum": 1.2})", kayit("1.2", true)},  // a number is read as its text
      {R"({"surum": "2.0", "tarih": 20250501123, "notlar": null, "indir": ""})",
       kayit("2.0", true, "2025050112")},
      {R"({"surum": "2.0", "tarih": "  2025-05-01  ", "notlar": "ç\u00fc ", "indir": " )" + indir_ic + R"( "})",
       kayit("2.0", true, "  2025-05-", "çü ", indir_ic)},
      // An address outside the allowed hosts is dropped; the rest stays.
      {R"({"surum": "2.0", "indir": "https://kotu.example/indir"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "http://)" + IZINLI + R"(/indir"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "https://sub.)" + IZINLI + R"(/indir"})", kayit("2.0", true)},
      // A browser reads "\" as "/": this link goes to kotu.example.
      {R"({"surum": "2.0", "indir": "https://kotu.example\\@)" + IZINLI + R"(/setup.exe"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "https://)" + IZINLI + R"(\\@kotu.example/setup.exe"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "https://kotu.example\t@)" + IZINLI + R"(/setup.exe"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "https://kotu.example\u0000@)" + IZINLI + R"(/setup.exe"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "https://kotu.example @)" + IZINLI + R"(/setup.exe"})", kayit("2.0", true)},
      {R"({"surum": "2.0", "indir": "http://127.0.0.1:1/indir"})",
       kayit("2.0", true, "", "", "http://127.0.0.1:1/indir")},
      {R"({"surum": "2"})", nullptr},
      {R"({"surum": "v1.2"})", nullptr},
      {R"({"surum": "1.2.3.4.5"})", nullptr},
      {R"({"surum": "1..2"})", nullptr},
      {R"({"surum": ""})", nullptr},
      {R"({"tarih": "2025-01-01"})", nullptr},
      {R"([{"surum": "1.0.1"}])", nullptr},
      {"<html><body>Bakımdayız</body></html>", nullptr},
      {"{\"surum\": \"1.0.1\", \"notlar\": \"\xFF\"}", nullptr},  // not UTF-8
      {"", nullptr},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.manifest);
    // Without this a manifest that fails would show the result of the row before it, since a
    // failed check keeps the old one, and the null expected in `son` would never appear.
    guncelleme_yaz({nullptr, nullptr, nullptr});
    m.koy("/m.json", ManifestSunucusu::json(d.manifest));
    Json j = denetle();
    EXPECT_EQ(j["son"], d.son);
    EXPECT_EQ(j["hata"], d.son.is_null() ? Json(OKUNAMADI) : Json(nullptr));
    // The outer `yeni` repeats the one inside `son`, and is false when there is no result at all.
    EXPECT_EQ(j["yeni"], d.son.is_object() && d.son["yeni"] == true);
    Json st = durum();
    // An equal or older version is a good result for the update route but gives no notice in the
    // status answer.
    EXPECT_EQ(st.contains("guncelleme"), d.son.is_object() && d.son["yeni"] == true);
    // The trusted origins come only with a link to test against them.
    if (st.contains("guncelleme")) {
      EXPECT_EQ(st["guncelleme"].contains("izinli"), st["guncelleme"]["indir"].is_string());
    }
  }
}

TEST_F(Guncelleme, BasarisizDenetimEskiSonucuKorur) {
  m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "1.2.0", "notlar": "iyi"})"));
  // Kept as the route returned it, and put back before each case below as the result that must
  // survive.
  Json iyi = denetle()["son"];
  ASSERT_EQ(iyi["surum"], "1.2.0");

  struct Durum {
    std::string ne;
    // Runs after the address and the manifest have been set to a working pair, so a case changes
    // just the part that it breaks.
    std::function<void()> hazirla;
    const char* hata;
  };
  // A port that was just free: nothing listens there.
  int bos = [] {
    // The server is destroyed when the lambda returns, which frees its port for the unreachable
    // case.
    ManifestSunucusu gecici;
    return gecici.port();
  }();
  // A failed connection or an HTTP error counts as unreachable. A broken body, a refused address
  // or a refused redirect counts as unreadable, even though nothing was read from a refused
  // address. The large body is 30 + 65536 + 2 = 65568 bytes, so a cut at 65536 falls inside the
  // notes and leaves the text without its closing quote.
  const std::vector<Durum> durumlar = {
      {"erişilemez", [&] { p.degiskenler["PV_GUNCELLEME_ADRESI"] = "http://127.0.0.1:" + std::to_string(bos) + "/m.json"; },
       ULASILAMADI},
      {"HTTP 500", [&] { m.koy("/m.json", ManifestSunucusu::durum(500)); }, ULASILAMADI},
      {"HTTP 404", [&] { adres("/yok.json"); }, ULASILAMADI},
      {"bozuk", [&] { m.koy("/m.json", ManifestSunucusu::json("{\"surum\":")); }, OKUNAMADI},
      // 64 KiB and one byte: the cut leaves no JSON.
      {"büyük", [&] { m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "1.3.0", "notlar": ")" + std::string(65536, 'x') + "\"}")); },
       OKUNAMADI},
      {"başka makineye yönlendirme",
       [&] { m.koy("/m.json", ManifestSunucusu::yonlendir(302, "http://127.0.0.2:" + std::to_string(m.port()) + "/m2.json")); },
       OKUNAMADI},
      {"dış adrese yönlendirme", [&] { m.koy("/m.json", ManifestSunucusu::yonlendir(301, "https://kotu.example/m.json")); },
       OKUNAMADI},
      {"güvenilmeyen adres", [&] { p.degiskenler["PV_GUNCELLEME_ADRESI"] = "https://127.0.0.1:" + std::to_string(m.port()) + "/m.json"; },
       OKUNAMADI},
      {"düz http dış makine", [&] { p.degiskenler["PV_GUNCELLEME_ADRESI"] = "http://" + IZINLI + "/m.json"; }, OKUNAMADI},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ne);
    // The last case may have changed either the address or the manifest, so both are restored
    // before this one breaks something.
    adres("/m.json");
    m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "1.2.0", "notlar": "iyi"})"));
    d.hazirla();
    // The time is one no real check could give. If it has changed afterwards, the failed check did
    // run and recorded itself.
    guncelleme_yaz({iyi, nullptr, "2000-01-01T00:00:00"});
    // The server keeps its requests from case to case, so only those from this count onwards
    // belong to the check below.
    size_t once = m.istekler().size();
    Json j = denetle();
    EXPECT_EQ(j["son"], iyi);
    EXPECT_EQ(j["hata"], d.hata);
    EXPECT_NE(j["zaman"], "2000-01-01T00:00:00");
    // The notice outlives the failure: administrators still see 1.2.0 while the check cannot renew
    // it.
    EXPECT_EQ(durum()["guncelleme"]["surum"], "1.2.0");
    // A redirect to a host that is not allowed is never followed.
    for (size_t i = once; i < m.istekler().size(); ++i)
      EXPECT_EQ(m.istekler()[i].find("/m2.json"), std::string::npos);
  }
  // Exactly 64 KiB is whole and readable.
  std::string govde = R"({"surum": "1.3.0", "notlar": ")";
  // The opening text is 30 bytes and the closing two are the quote and the brace, so 65504 letters
  // fill the body to the limit.
  govde += std::string(65536 - govde.size() - 2, 'x') + "\"}";
  ASSERT_EQ(govde.size(), 65536u);
  adres("/m.json");
  m.koy("/m.json", ManifestSunucusu::json(govde));
  EXPECT_EQ(denetle()["son"]["surum"], "1.3.0");
}

TEST_F(Guncelleme, IzinliYonlendirmeIzlenir) {
  struct Durum {
    int kod;
    std::string konum;
  };
  const std::string tam = "http://localhost:" + std::to_string(m.port()) + "/ikinci/m2.json";
  // The four forms of Location are a full address, a path from the root, a path relative to
  // /m.json and an address without a scheme. Each has to end at /ikinci/m2.json.
  for (const Durum& d : {Durum{302, tam}, Durum{301, "/ikinci/m2.json"}, Durum{307, "ikinci/m2.json"},
                         Durum{308, "//localhost:" + std::to_string(m.port()) + "/ikinci/m2.json"}}) {
    SCOPED_TRACE(d.konum);
    // Cleared so that the 1.4 found below cannot be left over from the case before.
    guncelleme_yaz({nullptr, nullptr, nullptr});
    m.koy("/m.json", ManifestSunucusu::yonlendir(d.kod, d.konum));
    m.koy("/ikinci/m2.json", ManifestSunucusu::json(R"({"surum": "1.4"})"));
    Json j = denetle();
    EXPECT_EQ(j["hata"], nullptr);
    EXPECT_EQ(j["son"]["surum"], "1.4");
    EXPECT_NE(m.istekler().back().find("GET /ikinci/m2.json "), std::string::npos);
  }
  // A loop of redirects ends as an error, after a bounded number of tries.
  m.koy("/m.json", ManifestSunucusu::yonlendir(302, "/m.json"));
  size_t once = m.istekler().size();
  // Running out of redirects counts as unreachable, unlike a redirect to a refused host, which
  // counts as unreadable.
  EXPECT_EQ(denetle()["hata"], ULASILAMADI);
  EXPECT_LE(m.istekler().size() - once, 10u);
}

// A manifest server that sends a byte every 0.8 s never lets one read run
// into its 8 s: the check as a whole still ends after its 20 s, as a
// failure to reach the server, and the last good result stays.
TEST_F(Guncelleme, DamlatanSunucuDenetimiSinirliSurer) {
  m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "1.2.0"})"));
  // The good result has to be stored first, as it is what the slow check must leave in place.
  Json iyi = denetle()["son"];
  ASSERT_EQ(iyi["surum"], "1.2.0");
  // The body is 30 + 200 + 2 = 232 bytes. At 0.8 s a byte it would need about 185 s, far beyond
  // the limit of the whole check.
  ManifestSunucusu::Cevap damla = ManifestSunucusu::json(R"({"surum": "1.3.0", "notlar": ")" + std::string(200, 'x') + "\"}");
  damla.damla_ms = 800;
  m.koy("/m.json", damla);
  auto bas = std::chrono::steady_clock::now();
  Json j = denetle();
  auto sure = std::chrono::steady_clock::now() - bas;
  EXPECT_EQ(j["hata"], ULASILAMADI);
  EXPECT_EQ(j["son"], iyi);
  EXPECT_GE(sure, GUNCELLEME_TOPLAM_SURE);
  // The margin is the limit of one read: a check that looked at the total only between reads could
  // still pass, but one that waited for the whole body could not.
  EXPECT_LT(sure, GUNCELLEME_TOPLAM_SURE + std::chrono::seconds(8));
}

TEST_F(Guncelleme, AdresYoksaDenetimYok) {
  p.degiskenler.erase("PV_GUNCELLEME_ADRESI");
  // A manifest that would surely count as newer is on offer, so a request sent by mistake would
  // show in the answer too.
  m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "9.0"})"));
  Json j = denetle();
  // `zaman` stays null: a call without an address is not recorded as a check, nor reported as an
  // error.
  EXPECT_EQ(j, Json({{"surum", "1.0.0"}, {"etkin", false}, {"son", nullptr}, {"yeni", false},
                     {"hata", nullptr}, {"zaman", nullptr}}));
  // An empty variable has to act like a missing one.
  p.degiskenler["PV_GUNCELLEME_ADRESI"] = "";
  EXPECT_EQ(denetle()["etkin"], false);
  EXPECT_TRUE(m.istekler().empty());
  // Called without the route, the function itself gives null when there is no address.
  EXPECT_EQ(guncelleme_denetle(), nullptr);
}

TEST_F(Guncelleme, DenetimlerSirayla) {
  ManifestSunucusu::Cevap yavas = ManifestSunucusu::json(R"({"surum": "1.0.2"})");
  // The delay holds each request open long enough for checks that were not serialised to overlap
  // at the server.
  yavas.gecikme_ms = 150;
  m.koy("/m.json", yavas);
  std::vector<std::thread> isler;
  for (int i = 0; i < 3; ++i) isler.emplace_back([] { guncelleme_denetle(); });
  // The route waits behind the running checks, then runs its own.
  Json j = denetle();
  // Joined before the requests are counted, so the totals hold whichever of the four checks went
  // first.
  for (auto& t : isler) t.join();
  EXPECT_EQ(j["son"]["surum"], "1.0.2");
  // Three threads and the route make four requests: a check that had to wait still asks for itself
  // and does not take over the result of the one before.
  EXPECT_EQ(m.istekler().size(), 4u);
  EXPECT_EQ(m.en_cok_birlikte(), 1);
}

TEST(GuncellemeAdresi, GuvenliBaglanti) {
  if (KURULU) GTEST_SKIP() << "geliştirme derlemesinin kuralları";
  struct Durum {
    std::string adres;
    bool guvenli;
  };
  std::string buyuk = IZINLI;
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (auto& c : buyuk) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<Durum> durumlar = {
      {"https://" + IZINLI + "/m.json", true},  {"https://" + buyuk + "/m.json", true},
      {"https://" + IZINLI + ":8443/m", true},  {"https://kullanici:sifre@" + IZINLI_SON + "/m", true},
      {"https://" + IZINLI_SON, true},          {"https://api." + IZINLI + "/m", false},
      {"https://" + IZINLI + ".kotu.example/", false},
      {"http://" + IZINLI + "/m.json", false},  {"ftp://" + IZINLI + "/m.json", false},
      {"http://127.0.0.1:8765/m", true},        {"http://localhost/m", true},
      {"http://127.0.0.2/m", false},            {"http://[::1]/m", false},
      {"https://127.0.0.1/m", false},           {"https://localhost/m", false},
      {"http://" + IZINLI + "@127.0.0.1/m", true},
      {"http://127.0.0.1@kotu.example/m", false},
      {"", false},                              {IZINLI + "/m.json", false},
      {"https://", false},                      {"https://" + IZINLI + " /m", false},
      // What a browser reads differently from a plain split at "@": a
      // backslash is a "/" to it, tabs and line breaks are dropped.
      {"https://kotu.example\\@" + IZINLI + "/setup.exe", false},
      {"https://kotu.example\\\\@" + IZINLI + "/", false},
      {"https:\\\\" + IZINLI + "/", false},
      {"https://" + IZINLI + "\\setup.exe", false},
      {"https://kotu.example\t@" + IZINLI + "/", false},
      {"https://kotu.example\n@" + IZINLI + "/", false},
      {"https://kotu.example\r@" + IZINLI + "/", false},
      {"https://kotu.example%5C@" + IZINLI + "/", true},  // an escaped backslash is user information to a browser too
      {"https://kotu.example?@" + IZINLI + "/", false},
      {"https://kotu.example#@" + IZINLI + "/", false},
  };
  for (const auto& d : durumlar) EXPECT_EQ(guvenli_baglanti(d.adres), d.guvenli) << d.adres;
  // The manifest address of the installed program is on a trusted host.
  EXPECT_TRUE(guvenli_baglanti(GUNCELLEME_ADRESI)) << GUNCELLEME_ADRESI;
}

TEST(GuncellemeZamanlayicisi, IlkBeklemeAralikVeDurdurma) {
  // The callback runs on the timer's thread while the test reads these values, so they are atomic.
  std::atomic<int> sayi{0};
  auto bas = std::chrono::steady_clock::now();
  std::atomic<int64_t> ilk_ms{-1};
  {
    GuncellemeZamanlayici z(
        [&] {
          // Only the first run stores its time. The counter goes up after that, so once the test
          // sees a count above zero the time is already there.
          if (sayi == 0)
            ilk_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - bas).count();
          ++sayi;
        },
        std::chrono::milliseconds(100), std::chrono::milliseconds(20));
    // Three runs need about 100 + 20 + 20 ms. The ten seconds only keep a timer that never fires
    // from hanging the test.
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sayi < 3 && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    z.durdur();
    EXPECT_GE(sayi, 3);
    EXPECT_GE(ilk_ms, 100);
    z.durdur();  // again: nothing left to stop
  }
  // A long first wait is cut short by the stop.
  int calisti = 0;
  auto once = std::chrono::steady_clock::now();
  {
    // Leaving the block destroys the timer before its 20 s wait is over. The destructor has to
    // wake and end the thread, which also makes the plain int readable below.
    GuncellemeZamanlayici z([&] { ++calisti; }, std::chrono::seconds(20), std::chrono::seconds(GUNCELLEME_ARALIK));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - once, std::chrono::seconds(2));
  EXPECT_EQ(calisti, 0);
}

TEST(HttpIstemci, SessizSunucuZamanAsimi) {
  ManifestSunucusu m;
  ManifestSunucusu::Cevap c;
  // The server takes the request and sends nothing, so the time limit alone can end the call.
  c.sessiz = true;
  m.koy("/m", c);
  HttpAyari ayar;
  ayar.sure = std::chrono::milliseconds(300);
  auto bas = std::chrono::steady_clock::now();
  EXPECT_THROW(http_al(*web_adresi(m.adres("/m")), ayar), AgHatasi);
  auto sure = std::chrono::steady_clock::now() - bas;
  EXPECT_GE(sure, std::chrono::milliseconds(300));
  EXPECT_LT(sure, std::chrono::seconds(5));
}

// A server that sends its body a byte at a time keeps each read short: the
// exchange still ends when its end (`son`) comes, whatever each step's
// limit; one that finishes in time is read whole.
TEST(HttpIstemci, DamlatanSunucuToplamSureyleKesilir) {
  struct Durum {
    size_t boy;
    std::chrono::milliseconds son;  // from the start; zero: no end
    bool kesilir;
  };
  // At 100 ms a byte, 5000 bytes need 500 s and are cut at 1.5 s. Twelve bytes need about 1.2 s,
  // which fits the 5 s end and also passes with no end set.
  for (const Durum& d : {Durum{5000, std::chrono::milliseconds(1500), true}, Durum{12, std::chrono::milliseconds(0), false},
                         Durum{12, std::chrono::milliseconds(5000), false}}) {
    SCOPED_TRACE(d.boy);
    ManifestSunucusu m;
    ManifestSunucusu::Cevap c = ManifestSunucusu::json(std::string(d.boy, 'x'));
    c.damla_ms = 100;
    m.koy("/m", c);
    HttpAyari ayar;
    // Twenty times the gap between two bytes, so this limit on a single step does not end the
    // exchange; `son` must do it.
    ayar.sure = std::chrono::milliseconds(2000);
    auto bas = std::chrono::steady_clock::now();
    // Zero leaves the field at its default, which is how a caller asks for no overall end.
    if (d.son.count()) ayar.son = bas + d.son;
    if (d.kesilir) {
      EXPECT_THROW(http_al(*web_adresi(m.adres("/m")), ayar), AgHatasi);
      auto sure = std::chrono::steady_clock::now() - bas;
      EXPECT_GE(sure, d.son);
      EXPECT_LT(sure, d.son + std::chrono::seconds(3));
    } else {
      EXPECT_EQ(http_al(*web_adresi(m.adres("/m")), ayar).govde, std::string(d.boy, 'x'));
    }
  }
}

TEST(HttpIstemci, AdresCozumleme) {
  // Scheme and host come back in lower case. User information and the fragment are dropped, while
  // the query stays in `hedef`, since it belongs to the request.
  auto a = web_adresi("HTTPS://Kullanici@WWW.Polvarine.com:8443/a/b?x=1#parca");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->sema, "https");
  EXPECT_EQ(a->makine, "www.polvarine.com");
  EXPECT_EQ(a->port, 8443);
  EXPECT_EQ(a->hedef, "/a/b?x=1");
  // The brackets around an IPv6 address are not part of `makine`, and without a port http gives
  // 80.
  auto b = web_adresi("http://[::1]/");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->makine, "::1");
  EXPECT_EQ(b->port, 80);
  // Refused are ports outside 1 to 65535 or with other characters, an empty host, another scheme,
  // and a space or backslash anywhere in the address.
  for (const char* kotu : {"http://h:0/", "http://h:65536/", "http://h:8x/", "http:///yol", "mailto:a@b", "http://a b/",
                           "http://a\\@b/", "http://b/\\a"})
    EXPECT_FALSE(web_adresi(kotu)) << kotu;
  struct Durum {
    const char* konum;
    const char* beklenen;  // makine:port hedef
  };
  // A relative target replaces what follows the last "/" of the path and drops the query:
  // yeni.json becomes /guncelleme/yeni.json. A target that starts with "//" keeps just the scheme,
  // so its port is the 443 of https.
  WebAdresi taban = *web_adresi("https://www.polvarine.com/guncelleme/surum.json?x=1");
  for (const Durum& d : {Durum{"/yeni.json", "www.polvarine.com:443 /yeni.json"},
                         Durum{"yeni.json", "www.polvarine.com:443 /guncelleme/yeni.json"},
                         Durum{"//halvoren.com/a", "halvoren.com:443 /a"},
                         Durum{"http://localhost:81/b#c", "localhost:81 /b"}}) {
    auto y = yonlendirme_adresi(taban, d.konum);
    ASSERT_TRUE(y) << d.konum;
    EXPECT_EQ(y->makine + ":" + std::to_string(y->port) + " " + y->hedef, d.beklenen) << d.konum;
  }
}

TEST_F(Guncelleme, AyrintiliGunlukSatiri) {
  struct Durum {
    bool ayrintili;
    std::function<void()> hazirla;
    std::string satir;  // empty: nothing printed
  };
  // A line appears only when the detailed option is on and the check fails. It names the kind of
  // error and its cause, such as AgHatasi HTTP 503, where the page gets just one of two general
  // texts.
  const std::vector<Durum> durumlar = {
      {true, [&] { m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "x"})")); },
       "  güncelleme denetimi: SurumHatasi sürüm bilgisi okunamadı\n"},
      {true, [&] { p.degiskenler["PV_GUNCELLEME_ADRESI"] = "https://kotu.example/m.json"; },
       "  güncelleme denetimi: SurumHatasi güvenilmeyen adres\n"},
      {true, [&] { m.koy("/m.json", ManifestSunucusu::durum(503)); }, "  güncelleme denetimi: AgHatasi HTTP 503\n"},
      {false, [&] { m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "x"})")); }, ""},
      {true, [&] { m.koy("/m.json", ManifestSunucusu::json(R"({"surum": "1.0"})")); }, ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.satir);
    adres("/m.json");
    d.hazirla();
    Secenekler s;
    s.ayrintili = d.ayrintili;
    // The options are global, so they are set for each case and cleared at its end; otherwise
    // later tests in this process would inherit them.
    ARGS = s;
    // Capturing starts after the preparation, so the text compared is what the check itself
    // prints.
    testing::internal::CaptureStdout();
    guncelleme_denetle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), d.satir);
    ARGS.reset();
  }
}
