// The backup routes through the real server: status, back up now,
// settings, download and restore.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <regex>

#include "ortak/gecici.h"
#include "ortak/sunucu.h"
#include "yedek_ortak.h"

namespace {

// Fixture for the backup routes. Requests go to a running test server, while the temporary folder
// and the platform are replaced by ones under `calisma`, so a test controls which cloud folders
// exist and can look for leftovers. The books start with the single card C001. Tests add C002
// after taking a backup, which makes the card list show which state of the books is live.
class YedekRotaTest : public ::testing::Test {
 protected:
  YedekRotaTest()
      : yon(s.oturum_olustur("yonetici")),
        fid(*yon.firma_id),
        tmp(calisma.yol() / "tmp"),
        yer(&platform) {
    // The fake home folder is named but not created, so the cloud lookup finds nothing there and
    // both entries of "bulut" start as null.
    platform.ev_klasoru = (calisma.yol() / "ev").string();
    kart("C001", "Ahmet Ticaret");
  }
  // The hook is a global and outlives the test. An ASSERT that fails leaves the test body early
  // but still runs this destructor, so a throwing hook can't leak into the next test's restore.
  ~YedekRotaTest() override { geri_yukleme_kancasi = nullptr; }

  fs::path klasor() const { return s.klasor() / "yedek"; }
  // The same path that `tmp` was given. Tests list it after a request to see that no working copy
  // was left behind, on success or on failure.
  fs::path gecici() const { return calisma.yol() / "tmp"; }

  void kart(const std::string& kod, const std::string& unvan) {
    sql(s.db(), "INSERT INTO cari(firma_id, kod, unvan) VALUES(?, ?, ?)", Json::array({fid, kod, unvan}));
  }
  // Reads over a newly opened connection, so the answer is what a newcomer sees after a restore.
  // ORDER BY makes the result comparable with a literal list.
  std::vector<std::string> kartlar() {
    Baglanti con = s.baglan();
    auto q = con.calistir("SELECT kod FROM cari ORDER BY kod");
    std::vector<std::string> o;
    while (auto r = q.satir()) o.push_back(metni((*r)["kod"]));
    return o;
  }
  std::string meta(const std::string& a) { return metni(deger(s.db(), "SELECT deger FROM meta WHERE anahtar=?", a)); }
  // Counts rows instead of reading one key: 0 shows that a refused request stored none of its
  // settings, not even the valid half of the body.
  int64_t yedek_ayari_sayisi() {
    return deger(s.db(), "SELECT count(*) FROM meta WHERE anahtar LIKE 'yedek%'").get<int64_t>();
  }
  // The body is sent as raw bytes, so empty, truncated or damaged input reaches the route
  // unchanged. The token is a parameter because a successful restore ends the sessions, and a
  // later upload needs a new one.
  Cevap yukle(const std::string& govde, const std::string& tok) {
    return s.istek("POST", "/api/geri-yukle", govde,
                   {{"X-PV-Istek", "1"}, {"Cookie", std::string("hv_oturum=") + tok},
                    {"Content-Type", "application/octet-stream"}});
  }
  // EXPECT is used here because the ASSERT macros need a function returning void. On a failed
  // download the error body is returned and the test goes on with it.
  std::string indir() {
    Cevap c = s.get("/api/yedek", yon.token);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.govde;
  }
  // A database file's bytes after `degistir` ran on them.
  std::string degistir(const std::string& veri, const std::string& betik) {
    // The counter gives each call a file of its own (d1.db, d2.db), so a second call doesn't open
    // what an earlier one left. With empty `veri` the file has no bytes, which SQLite takes as a
    // new database.
    const fs::path p = calisma.yol() / ("d" + std::to_string(++sayac) + ".db");
    dosya_yaz(p, veri);
    {
      // The inner block closes the connection before the bytes are read back. If the file is in
      // WAL mode, changes may sit in the -wal file until the last connection closes, and reading
      // earlier would miss them.
      Baglanti k = Baglanti::ac(p.string(), 1000);
      k.betik(betik);
    }
    return dosya_oku(p);
  }

  // Declaration order matters, since members are built in this order whatever the initialiser list
  // says: `yon` needs `s`, `fid` reads `yon`, `tmp` needs `calisma`, and `yer` takes the address
  // of `platform`. Destruction runs backwards, so `yer` goes before the platform it points to.
  TestSunucu s;
  TestOturum yon;
  int64_t fid;
  GeciciKlasor calisma;
  TmpdirYerine tmp;
  SahtePlatform platform;
  PlatformYerine yer;
  // Shared by `degistir` and the `kimlik` lambda of the last test. Their files differ by the
  // prefix letter as well, "d" or "k".
  int sayac = 0;
};

// Keeps the order in which the object iterates, so comparing the result with a list checks the
// order of the members as well as their presence.
std::vector<std::string> anahtarlar(const Json& j) {
  std::vector<std::string> o;
  for (auto it = j.begin(); it != j.end(); ++it) o.push_back(it.key());
  return o;
}

// The members in the order in which the status answer gives them. The answer to "back up now" is
// compared with this list plus "sonuc" at the end, so a new status member has to be added here
// once for both.
const std::vector<std::string> DURUM_UYELERI = {"klasor",     "dosyalar", "siklik",      "ikinci_tur", "ikinci",
                                                "ikinci_klasor", "son",  "ikinci_son", "ikinci_hata", "bulut"};

}  // namespace

TEST_F(YedekRotaTest, YalnizYoneticiUlasir) {
  const std::string kul = s.oturum_hazirla("kullanici");
  struct D {
    const char* metod;
    const char* yol;
  };
  const D rotalar[] = {{"GET", "/api/yedek"},        {"GET", "/api/yedekler"},
                       {"POST", "/api/yedek-ayar"},  {"POST", "/api/yedek-simdi"},
                       {"POST", "/api/yedek-geri-yukle"}, {"POST", "/api/geri-yukle"}};
  // Each route is asked twice with the same headers, first without a session (401) and then with
  // an ordinary user's cookie added (403). The cookie is the one difference between the two
  // requests, so it alone accounts for the change of answer.
  for (const auto& r : rotalar) {
    Basliklar b = {{"X-PV-Istek", "1"}};
    Cevap yok = s.istek(r.metod, r.yol, "", b);
    EXPECT_EQ(yok.durum, 401) << r.yol;
    b.emplace_back("Cookie", "hv_oturum=" + kul);
    Cevap c = s.istek(r.metod, r.yol, "", b);
    EXPECT_EQ(c.durum, 403) << r.yol;
    EXPECT_EQ(c.json()["hata"], "Bu işlem için yönetici yetkisi gerekir") << r.yol;
  }
  // Two of the refused requests would have taken a backup or restored one. The backup folder isn't
  // made until something is written to it, so its absence shows that they were stopped before any
  // work.
  EXPECT_FALSE(fs::exists(klasor()));
}

TEST_F(YedekRotaTest, DurumVarsayilanlarVeDosyaListesi) {
  Cevap c = s.get("/api/yedekler", yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json d = c.json();
  // With no settings stored and no folder on disk the status still answers in full: an empty list,
  // "gunluk" as the frequency, empty strings for what has not happened yet, and null for folders
  // that can't be resolved.
  EXPECT_EQ(anahtarlar(d), DURUM_UYELERI);
  EXPECT_EQ(d["klasor"], klasor().string());
  EXPECT_EQ(d["dosyalar"], Json::array());
  EXPECT_EQ(d["siklik"], "gunluk");
  for (const char* a : {"ikinci_tur", "ikinci", "son", "ikinci_son", "ikinci_hata"}) EXPECT_EQ(d[a], "") << a;
  EXPECT_TRUE(d["ikinci_klasor"].is_null());
  EXPECT_EQ(d["bulut"], Json::parse(R"({"onedrive": null, "gdrive": null})"));

  // Labels and dates: from the name for automatic backups, from the
  // modification time for the others.
  dosya_yaz(klasor() / "otomatik_20250301_100000.db", "ek");  // only "Ek" under "acilis"
  dosya_yaz(klasor() / "otomatik_20250301_150000.db", "gunluk1");
  // The name says 2099 while the modification time is set to April 2025 below. The expected date
  // is the one of 2025, so a time in the name of a safety copy doesn't count.
  dosya_yaz(klasor() / "geri_yukleme_oncesi_20990101_000000.db", "guvenlik");
  dosya_yaz(klasor() / "guncelleme_oncesi_0.9_20250101_000000.db", "g");
  dosya_yaz(klasor() / "benim.db", "kendi");
  // This file and notlar.txt are absent from the expected list: the ending has to be ".db" in
  // lower case.
  dosya_yaz(klasor() / "BUYUK.DB", "x");
  dosya_yaz(klasor() / "notlar.txt", "x");
  // Gives 09:00 local time on the day, plus 900 ms. tm_isdst = -1 lets mktime work out daylight
  // saving, so the hour holds in any time zone. The fraction shows that seconds are cut, not
  // rounded: 09:00:00.900 is listed as 09:00:00.
  const auto zaman = [](int y, int a, int g) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = a - 1;
    tm.tm_mday = g;
    tm.tm_hour = 9;
    tm.tm_isdst = -1;
    return fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm)) +
                                               std::chrono::milliseconds(900));
  };
  fs::last_write_time(klasor() / "geri_yukleme_oncesi_20990101_000000.db", zaman(2025, 4, 1));
  fs::last_write_time(klasor() / "guncelleme_oncesi_0.9_20250101_000000.db", zaman(2025, 2, 1));
  fs::last_write_time(klasor() / "benim.db", zaman(2024, 6, 1));
  d = s.get("/api/yedekler", yon.token).json();
  // Newest first by the listed date, not by name: April 2025, March 15:00, March 10:00, February,
  // then June 2024. The sizes are the lengths of the texts written above, such as 8 for "guvenlik"
  // and 2 for "ek".
  const Json beklenen = Json::parse(R"([
    {"ad": "geri_yukleme_oncesi_20990101_000000.db", "boyut": 8, "tarih": "2025-04-01T09:00:00", "tur": "Geri yükleme öncesi"},
    {"ad": "otomatik_20250301_150000.db", "boyut": 7, "tarih": "2025-03-01T15:00:00", "tur": "Günlük"},
    {"ad": "otomatik_20250301_100000.db", "boyut": 2, "tarih": "2025-03-01T10:00:00", "tur": "Diğer"},
    {"ad": "guncelleme_oncesi_0.9_20250101_000000.db", "boyut": 1, "tarih": "2025-02-01T09:00:00", "tur": "Güncelleme öncesi"},
    {"ad": "benim.db", "boyut": 5, "tarih": "2024-06-01T09:00:00", "tur": "Diğer"}
  ])");
  EXPECT_EQ(d["dosyalar"], beklenen);
  // Labels are worked out from the stored frequency when the list is asked for. The file at index
  // 2 is untouched, yet it goes from "Diğer" to "Ek" once the frequency is "acilis".
  sql(s.db(), "INSERT INTO meta VALUES('yedek_siklik', 'acilis')");
  d = s.get("/api/yedekler", yon.token).json();
  EXPECT_EQ(d["siklik"], "acilis");
  EXPECT_EQ(d["dosyalar"][2]["tur"], "Ek");
}

TEST_F(YedekRotaTest, SimdiYedekle) {
  Cevap c = s.post("/api/yedek-simdi", Json::object(), yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json d = c.json();
  std::vector<std::string> uyeler = DURUM_UYELERI;
  uyeler.push_back("sonuc");
  EXPECT_EQ(anahtarlar(d), uyeler);
  const std::string dosya = d["sonuc"]["dosya"];
  // The name has to match the pattern that the program itself uses for automatic backups. One that
  // didn't would not be recognised as automatic later on.
  EXPECT_TRUE(std::regex_match(dosya, _YEDEK_AD));
  EXPECT_EQ(d["sonuc"]["ikinci_hata"], "");
  ASSERT_EQ(d["dosyalar"].size(), 1u);
  EXPECT_EQ(d["dosyalar"][0]["ad"], dosya);
  EXPECT_EQ(d["dosyalar"][0]["tur"], "Günlük");
  EXPECT_EQ(d["dosyalar"][0]["boyut"], static_cast<int64_t>(fs::file_size(klasor() / dosya)));
  // The time in the answer must equal the stored one, so the status is read after the backup was
  // recorded. No second location is set, hence its time and its error both stay empty.
  EXPECT_EQ(d["son"], meta("yedek_son"));
  EXPECT_FALSE(d["son"].get<std::string>().empty());
  EXPECT_EQ(d["ikinci_hata"], "");
  EXPECT_EQ(d["ikinci_son"], "");
}

TEST_F(YedekRotaTest, AyarReddedilenlerHicbirSeyDegistirmez) {
  const fs::path veri = s.klasor();
  // The subfolder really exists, so its refusal below comes from lying inside the data folder and
  // not from being missing.
  fs::create_directories(veri / "alt");
  const fs::path dosyali = calisma.yol() / "dosyali";
  dosya_yaz(dosyali / "Polvarine Yedek", "klasör değil");
  const std::string izinsiz = "Klasörün tam yolunu yazın (ör. E:\\Yedekler)";
  // What is a full path, and what is not, differs by platform.
#ifdef _WIN32
  const std::string goreli = "/yok/usb", yok = "Q:\\yok\\usb", kok = veri.root_path().string();
#else
  // The same text is judged differently by platform: "E:\Yedekler" has no leading slash and is
  // relative here, while "/yok/usb" lacks a drive on Windows. `kok` is a root that contains the
  // data folder, for the case of a location above it.
  const std::string goreli = "E:\\Yedekler", yok = "/yok/usb", kok = "/";
#endif
  // One message for three relations to the data folder: the folder itself (also with a trailing
  // slash or as "alt/.."), a folder inside it, and a folder that contains it.
  const std::string ic_ice =
      "İkinci yedek konumu programın kendi veri klasörü olamaz; başka bir disk / USB / bulut klasörü seçin";
  struct D {
    Json govde;
    std::string mesaj;  // a "*" at the end: the message begins so
  };
  // The rows also fix the order of the checks and the trimming. With both fields wrong the
  // frequency is reported. Blanks around the missing path are gone in the message. In "\" /mnt\""
  // the blank stands inside the quotes, stays when they are taken off, and so the path is not a
  // full one.
  const D durumlar[] = {
      {{{"siklik", "Gunluk"}}, "Geçersiz yedekleme sıklığı"},
      {{{"siklik", " gunluk"}}, "Geçersiz yedekleme sıklığı"},
      {{{"siklik", 5}}, "Geçersiz yedekleme sıklığı"},
      {{{"ikinci_tur", "OneDrive"}}, "Geçersiz yedek konumu"},
      {{{"ikinci_tur", Json::array({"klasor"})}}, "Geçersiz yedek konumu"},
      {{{"siklik", "x"}, {"ikinci_tur", "y"}}, "Geçersiz yedekleme sıklığı"},
      {{{"ikinci_tur", "klasor"}}, izinsiz},
      {{{"ikinci_tur", "klasor"}, {"ikinci", "goreli/yol"}}, izinsiz},
      {{{"ikinci_tur", "klasor"}, {"ikinci", goreli}}, izinsiz},
      {{{"ikinci_tur", "klasor"}, {"ikinci", "\" /mnt\""}}, izinsiz},
      {{{"ikinci_tur", "klasor"}, {"ikinci", 7}}, "Geçersiz veri"},
      {{{"ikinci_tur", "klasor"}, {"ikinci", " " + yok + " "}}, "Klasör bulunamadı: " + yok + " (USB bellek takılı mı?)"},
      {{{"ikinci_tur", "klasor"}, {"ikinci", veri.string()}}, ic_ice},
      {{{"ikinci_tur", "klasor"}, {"ikinci", veri.string() + "/"}}, ic_ice},
      {{{"ikinci_tur", "klasor"}, {"ikinci", (veri / "alt").string()}}, ic_ice},
      {{{"ikinci_tur", "klasor"}, {"ikinci", (veri / "alt" / "..").string()}}, ic_ice},
      {{{"ikinci_tur", "klasor"}, {"ikinci", veri.parent_path().string()}}, ic_ice},
      {{{"ikinci_tur", "klasor"}, {"ikinci", kok}}, ic_ice},
      {{{"ikinci_tur", "onedrive"}},
       "Bu bilgisayarda OneDrive klasörü bulunamadı. OneDrive uygulamasının kurulu ve oturum açık olduğundan emin "
       "olun."},
      {{{"ikinci_tur", "gdrive"}},
       "Bu bilgisayarda Google Drive klasörü bulunamadı. \"Google Drive\" masaüstü uygulamasını kurup oturum açın."},
      {{{"ikinci_tur", "klasor"}, {"ikinci", dosyali.string()}},
       "Klasöre yazılamadı: " + (dosyali / "Polvarine Yedek").string() + " (*"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde.dump());
    Cevap c = s.post("/api/yedek-ayar", d.govde, yon.token);
    EXPECT_EQ(c.durum, 400);
    const std::string m = c.json().value("hata", "");
    // The last row's message ends in the system's own error text, which differs by platform, so
    // only the part before "*" is compared. `back()` needs a non-empty message, which every row
    // has.
    if (d.mesaj.back() == '*')
      EXPECT_EQ(m.rfind(d.mesaj.substr(0, d.mesaj.size() - 1), 0), 0u) << m;
    else
      EXPECT_EQ(m, d.mesaj);
    // Checked after each row, because the rows share one database: a setting that slipped in is
    // reported at the request that stored it.
    EXPECT_EQ(yedek_ayari_sayisi(), 0);
  }
  EXPECT_FALSE(fs::exists(klasor()));
  // The check that a location can be written to needs this subfolder. It must not appear in the
  // data folder, so the nesting check has to come first.
  EXPECT_FALSE(fs::exists(veri / "Polvarine Yedek"));
}

TEST_F(YedekRotaTest, AyarKaydiVeIlkKopya) {
  // A body without members: the defaults, no backup.
  Cevap c = s.post("/api/yedek-ayar", Json::object(), yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(anahtarlar(c.json()), DURUM_UYELERI);
  EXPECT_EQ(meta("yedek_siklik"), "gunluk");
  // Saving writes the whole set of keys even when the body names none, with defaults for the
  // missing ones.
  EXPECT_EQ(yedek_ayari_sayisi(), 4);  // siklik, ikinci_tur, ikinci, ikinci_hata
  EXPECT_FALSE(fs::exists(klasor()));

  // A quoted folder with blanks outside the quotes; a backup goes there at once.
  const fs::path usb = calisma.yol() / "usb";
  // The folder has to exist beforehand: a missing one is refused as "Klasör bulunamadı", and the
  // program makes just its own subfolder inside.
  fs::create_directories(usb);
  c = s.post("/api/yedek-ayar", {{"siklik", "haftalik"}, {"ikinci_tur", "klasor"}, {"ikinci", "  \"" + usb.string() + "\" "}},
             yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  Json d = c.json();
  EXPECT_EQ(d["siklik"], "haftalik");
  EXPECT_EQ(d["ikinci"], usb.string());
  EXPECT_EQ(d["ikinci_klasor"], (usb / "Polvarine Yedek").string());
  // Saving a second location takes one local backup, and its copy must have the same name there.
  // The listing of the second folder is compared as a whole, so a leftover of the write test or of
  // the copying would show.
  ASSERT_EQ(d["dosyalar"].size(), 1u);
  const std::string ad = d["dosyalar"][0]["ad"];
  EXPECT_EQ(adlar(usb / "Polvarine Yedek"), std::vector<std::string>{ad});  // no ".yazma_testi", no ".tmp"
  EXPECT_FALSE(d["ikinci_son"].get<std::string>().empty());
  EXPECT_EQ(d["ikinci_hata"], "");

  // A folder beside the data folder whose name begins with its name.
  const fs::path yan = s.klasor().string() + "_yan";
  // For a data folder /x/veri this is /x/veri_yan. A plain comparison of the beginnings of the two
  // texts would take it for a folder inside the data folder and refuse it, so the check has to go
  // by whole path components.
  fs::create_directories(yan);
  c = s.post("/api/yedek-ayar", {{"ikinci_tur", "klasor"}, {"ikinci", yan.string()}}, yon.token);
  EXPECT_EQ(c.durum, 200) << c.govde;
  fs::remove_all(yan);

  // OneDrive: the folder in the body is ignored; the copy goes under the host name.
  const fs::path od = calisma.yol() / "OneDrive";
  fs::create_directories(od);
  platform.degiskenler["OneDrive"] = od.string();
  // Backup names carry the time to the second. Moving on to the next second gives the coming
  // backup a name of its own beside the ones already taken.
  sonraki_saniye();
  c = s.post("/api/yedek-ayar", {{"siklik", ""}, {"ikinci_tur", "onedrive"}, {"ikinci", "/yok"}}, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  d = c.json();
  // An empty frequency counts as not given and becomes "gunluk", unlike an unknown word, which is
  // refused.
  EXPECT_EQ(d["siklik"], "gunluk");
  EXPECT_EQ(d["ikinci"], "");
  EXPECT_EQ(d["bulut"]["onedrive"], od.string());
  EXPECT_EQ(otomatikler(od / "Polvarine Yedek" / "test-pc").size(), 1u);

  // Switching the second location off clears its error and takes no backup.
  sql(s.db(), "UPDATE meta SET deger='eski hata' WHERE anahtar='yedek_ikinci_hata'");
  // The number before the request is kept because the earlier steps have left backups; what
  // matters is that it doesn't grow.
  const size_t once = otomatikler(klasor()).size();
  c = s.post("/api/yedek-ayar", {{"ikinci_tur", ""}}, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json()["ikinci_hata"], "");
  EXPECT_TRUE(c.json()["ikinci_klasor"].is_null());
  EXPECT_EQ(otomatikler(klasor()).size(), once);
}

TEST_F(YedekRotaTest, IlkKopyaGitmezseAyarKalirHataBildirilir) {
  // The second location passes the write test, but every name the backup
  // can get in the next seconds is taken there by a folder.
  const fs::path usb = calisma.yol() / "usb";
  const fs::path hedef = usb / "Polvarine Yedek";
  const auto simdi_ = std::chrono::system_clock::now();
  // Covers 20 seconds from now, as the second in which the backup will be named isn't known. The
  // seconds are added to the time point, so the minute carries over: from 10:00:58 the names run
  // on to 10:01:17.
  for (int i = 0; i < 20; ++i) {
    const std::time_t t = std::chrono::system_clock::to_time_t(simdi_ + std::chrono::seconds(i));
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[64];
    std::strftime(b, sizeof b, "otomatik_%Y%m%d_%H%M%S.db", &tm);
    // Each blocking folder holds a file. An empty one might still be removed or replaced on the
    // way; one with content makes the copy fail.
    dosya_yaz(hedef / b / "dolu", "x");
  }
  Cevap c = s.post("/api/yedek-ayar", {{"ikinci_tur", "klasor"}, {"ikinci", usb.string()}}, yon.token);
  EXPECT_EQ(c.durum, 400);
  const std::string beklenen =
      "Ayar kaydedildi ancak ilk kopya gönderilemedi: " +
#ifdef _WIN32
      // Windows refuses to write over a folder as access denied.
      std::error_code(ERROR_ACCESS_DENIED, std::system_category()).message();
#else
      std::error_code(EISDIR, std::generic_category()).message();
#endif
  // A 400 here doesn't mean that nothing was stored: the message says the setting was saved, and
  // the status read below confirms it.
  EXPECT_EQ(c.json()["hata"], beklenen);
  Json d = s.get("/api/yedekler", yon.token).json();
  EXPECT_EQ(d["ikinci_tur"], "klasor");
  EXPECT_EQ(d["ikinci"], usb.string());
  // The prefix ends at the first ": ", so the cut leaves the bare system message. That is what the
  // status stores, without the sentence meant for the answer to the save.
  EXPECT_EQ(d["ikinci_hata"], beklenen.substr(beklenen.find(": ") + 2));
  EXPECT_EQ(d["ikinci_son"], "");
  EXPECT_EQ(d["dosyalar"].size(), 1u);  // the local backup stands
  // The failed copy must clear its temporary file in the second location too.
  for (const auto& a : adlar(hedef)) EXPECT_EQ(a.find(".tmp"), std::string::npos) << a;
}

TEST_F(YedekRotaTest, IndirmeBasliklarVeBaytlar) {
  Cevap c = s.get("/api/yedek", yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.baslik("Content-Type"), "application/octet-stream");
  EXPECT_EQ(c.baslik("Cache-Control"), "no-store");
  const std::string cd = c.baslik("Content-Disposition").value_or("");
  // The download's name has the time to the minute, four digits after the underscore, unlike the
  // six in the names of stored backups.
  EXPECT_TRUE(std::regex_match(cd, std::regex(R"re(attachment; filename="halvoren_yedek_\d{8}_\d{4}\.db")re"))) << cd;
  // The SQLite signature is 16 bytes including its closing NUL. The length is given explicitly,
  // since a string built from the bare literal would stop at the NUL with 15.
  EXPECT_EQ(c.govde.compare(0, 16, std::string("SQLite format 3\0", 16)), 0);
  // Looks through the raw bytes, because rows deleted in SQLite can leave their content in free
  // pages. The row count of `oturum` below would be 0 even then.
  EXPECT_EQ(c.govde.find(yon.token), std::string::npos);

  const fs::path p = calisma.yol() / "indirilen.db";
  dosya_yaz(p, c.govde);
  Baglanti k = Baglanti::ac(p.string(), 1000);
  EXPECT_EQ(metni(tek(k, "PRAGMA integrity_check")), "ok");
  EXPECT_EQ(metni(tek(k, "SELECT unvan FROM cari WHERE kod='C001'")), "Ahmet Ticaret");
  EXPECT_EQ(tek(k, "SELECT count(*) FROM oturum"), 0);
  EXPECT_EQ(tek(k, "SELECT count(*) FROM kullanici"), 1);
  k.kapat();
  EXPECT_TRUE(adlar(gecici()).empty());
  EXPECT_FALSE(fs::exists(klasor()));  // a download is no backup of the folder
  // Sessions are removed from the downloaded copy, not from the database in use; otherwise a
  // download would sign the administrator out.
  EXPECT_EQ(deger(s.db(), "SELECT count(*) FROM oturum"), 1);  // the live session stays
}

TEST_F(YedekRotaTest, GeriYuklemeRetleriVeriyiDegistirmez) {
  // Taken before C002 and the weekly setting are added. Were one of the refused files below
  // restored after all, at least one of those two would be missing afterwards.
  const std::string temiz = indir();
  kart("C002", "Sonradan");
  sql(s.db(), "INSERT INTO meta VALUES('yedek_siklik', 'haftalik')");
  const std::vector<std::string> kartlar_once = kartlar();

  // Another program's database: no table `kullanici`.
  const std::string yabanci = degistir(std::string(), R"(
    CREATE TABLE firma(id INTEGER PRIMARY KEY); CREATE TABLE cari(id INTEGER PRIMARY KEY);
    CREATE TABLE belge(id INTEGER PRIMARY KEY); CREATE TABLE finans(id INTEGER PRIMARY KEY);)");
  // A damaged file with an intact header: the pages of a filler table.
  std::string bozuk = degistir(std::string(), R"(
    CREATE TABLE firma(id INTEGER PRIMARY KEY); CREATE TABLE cari(id INTEGER PRIMARY KEY);
    CREATE TABLE belge(id INTEGER PRIMARY KEY); CREATE TABLE finans(id INTEGER PRIMARY KEY);
    CREATE TABLE kullanici(id INTEGER PRIMARY KEY); CREATE TABLE dolgu(x TEXT);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)
      INSERT INTO dolgu SELECT hex(randomblob(40)) FROM n;)");
  // Overwrites every seventh byte of the last eight pages of 4096 bytes. The 2000 filler rows of
  // 80 characters make the file well over 160,000 bytes, so the start index can't wrap below zero
  // and the header and table definitions stay readable. Just an integrity check finds the damage.
  for (size_t i = bozuk.size() - 8 * 4096; i < bozuk.size(); i += 7) bozuk[i] = '\x5a';
  // A trigger in the file would come into the live books with it; this one would empty `belge` at
  // the next new card. The data itself is fine, so the refusal comes from the structure.
  const std::string tetikli =
      degistir(temiz, "CREATE TRIGGER t AFTER INSERT ON cari BEGIN DELETE FROM belge; END;");
  // This file and the next are the valid download with one column changed. One has no active user,
  // the other no administrator, and each is enough to be refused.
  const std::string yoneticisiz = degistir(temiz, "UPDATE kullanici SET aktif=0;");
  const std::string kasiyerli = degistir(temiz, "UPDATE kullanici SET rol='kasiyer';");
  // Without this program's mark, a file is ours only by the columns of meta
  // and firma and the version key; another program's mark is never ours.
  const std::string kimliksiz_meta =
      degistir(temiz, "PRAGMA application_id=0; DROP TABLE meta; CREATE TABLE meta(k, v);");
  const std::string kimliksiz_surumsuz =
      degistir(temiz, "PRAGMA application_id=0; DELETE FROM meta WHERE anahtar='surum';");
  const std::string baska_kimlik = degistir(temiz, "PRAGMA application_id=1234;");
  // Three near misses in the backup folder: the right ending with the wrong content, a valid
  // backup with the wrong ending, and a folder with the right ending.
  dosya_yaz(klasor() / "metin.db", "bir metin dosyası");
  dosya_yaz(klasor() / "notlar.txt", temiz);
  fs::create_directories(klasor() / "klasor.db");

  const std::string gecersiz = "Seçilen dosya geçerli bir Polvarine yedeği değil";
  const std::string taninmadi = "Yedek dosyasının yapısı tanınmadı";
  const std::string bulunamadi = "Yedek dosyası bulunamadı";
  // Whether `yukleme` holds a value picks the route. The empty upload is a present but empty
  // string, which differs from nullopt, so it still goes to the upload route.
  struct D {
    const char* ad;
    std::optional<std::string> yukleme;  // raw upload, or
    Json secim;                          // the body of the stored-backup route
    std::string mesaj;
  };
  // For stored backups the last part of the name counts. "alt/metin.db" is answered as not valid
  // instead of not found, although there is no folder "alt", so metin.db was opened.
  // "../halvoren.db" is reduced to a name the backup folder doesn't have.
  const D durumlar[] = {
      {"boş gövde", std::string(), nullptr, gecersiz},
      {"metin", std::string("merhaba dünya, bu bir veritabanı değil"), nullptr, gecersiz},
      {"yarım imza", std::string("SQLite format 3"), nullptr, gecersiz},
      {"başka program", yabanci, nullptr, taninmadi},
      {"bozuk", bozuk, nullptr, "Yedek dosyası bozuk"},
      {"tetikli", tetikli, nullptr, taninmadi},
      {"etkin yönetici yok", yoneticisiz, nullptr, taninmadi},
      {"yalnız kasiyer", kasiyerli, nullptr, taninmadi},
      {"kimliksiz, başka biçimde meta", kimliksiz_meta, nullptr, taninmadi},
      {"kimliksiz, sürüm anahtarı yok", kimliksiz_surumsuz, nullptr, taninmadi},
      {"başka programın kimliği", baska_kimlik, nullptr, taninmadi},
      {"kayıtlı: yok", std::nullopt, {{"ad", "yok.db"}}, bulunamadi},
      {"kayıtlı: boş", std::nullopt, Json::object(), bulunamadi},
      {"kayıtlı: sayı", std::nullopt, {{"ad", 5}}, bulunamadi},
      {"kayıtlı: klasörden çıkan", std::nullopt, {{"ad", "../halvoren.db"}}, bulunamadi},
      {"kayıtlı: ters bölü", std::nullopt, {{"ad", "..\\..\\halvoren.db"}}, bulunamadi},
      {"kayıtlı: uzantı", std::nullopt, {{"ad", "notlar.txt"}}, bulunamadi},
      {"kayıtlı: klasör", std::nullopt, {{"ad", "klasor.db"}}, bulunamadi},
      {"kayıtlı: metin", std::nullopt, {{"ad", "alt/metin.db"}}, gecersiz},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    Cevap c = d.yukleme ? yukle(*d.yukleme, yon.token) : s.post("/api/yedek-geri-yukle", d.secim, yon.token);
    EXPECT_EQ(c.durum, 400) << c.govde;
    EXPECT_EQ(c.json().value("hata", ""), d.mesaj);
    // A successful restore sends an empty cookie to sign the browser out. A refusal must send
    // none, as the session goes on.
    EXPECT_FALSE(c.cerez());
    EXPECT_EQ(kartlar(), kartlar_once);
    EXPECT_EQ(meta("yedek_siklik"), "haftalik");
    EXPECT_EQ(adlar(gecici()), std::vector<std::string>{});
    // The safety copy is taken only after the file has passed its checks, so a refused one leaves
    // no copy in the folder.
    for (const auto& a : adlar(klasor())) EXPECT_NE(a.rfind("geri_yukleme_oncesi_", 0), 0u) << a;
  }
  // Still signed in.
  EXPECT_EQ(s.get("/api/yedekler", yon.token).durum, 200);
}

TEST_F(YedekRotaTest, TamTur) {
  const std::string yedek = indir();
  kart("C002", "Sonradan Eklenen");
  // Set after the download, so this value is not in the file. It must survive the restore, whereas
  // the card C002 from the same moment must not.
  sql(s.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_siklik', 'acilis')");
  sql(s.db(), "INSERT OR REPLACE INTO meta VALUES('surum', '0.1')");

  Cevap c = yukle(yedek, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json(), Json::parse(R"({"tamam": true})"));
  // The cookie is present and empty, which is the instruction to the browser to drop it. In the
  // refused cases there is no cookie at all.
  EXPECT_EQ(c.cerez(), "");
  EXPECT_EQ(s.get("/api/yedekler", yon.token).durum, 401);  // signed out
  EXPECT_EQ(kartlar(), std::vector<std::string>{"C001"});
  EXPECT_EQ(meta("yedek_siklik"), "acilis");  // this installation's settings stay
  EXPECT_EQ(meta("yedek_ikinci_tur"), "");
  EXPECT_EQ(meta("surum"), VERSION);
  EXPECT_EQ(deger(s.db(), "SELECT count(*) FROM oturum"), 0);
  EXPECT_TRUE(adlar(gecici()).empty());

  // The safety copy is listed and brings the change back.
  const std::string yeni = s.oturum_hazirla();
  Json d = s.get("/api/yedekler", yeni).json();
  ASSERT_EQ(d["dosyalar"].size(), 1u);
  EXPECT_EQ(d["dosyalar"][0]["tur"], "Geri yükleme öncesi");
  const std::string guvenlik = d["dosyalar"][0]["ad"];
  EXPECT_TRUE(std::regex_match(guvenlik, std::regex(R"(geri_yukleme_oncesi_\d{8}_\d{6}\.db)"))) << guvenlik;
  // Lets the second restore name its safety copy by a later second. What happens within the same
  // second is tested separately below.
  sonraki_saniye();
  // The folder before the name is ignored, so the listed file is found under any prefix.
  c = s.post("/api/yedek-geri-yukle", {{"ad", "herhangi/" + guvenlik}}, yeni);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(kartlar(), (std::vector<std::string>{"C001", "C002"}));
  // The safety copy was taken while the live version key was "0.1". Restoring it has to bring the
  // key up to date again, as the first restore did.
  EXPECT_EQ(meta("surum"), VERSION);
  EXPECT_EQ(otomatikler(klasor()).size(), 0u);
  EXPECT_EQ(adlar(klasor()).size(), 2u);  // a second safety copy
  Baglanti con = s.baglan();
  EXPECT_EQ(metni(tek(con, "PRAGMA integrity_check")), "ok");
}

// Two restores within one second: the second safety copy takes a name of
// its own, and the copy already there keeps the books from before the first.
TEST_F(YedekRotaTest, AyniSaniyedekiGuvenlikKopyasiOncekininUzerineYazilmaz) {
  const std::string yedek = indir();
  kart("C002", "Sonradan Eklenen");
  // The copies of the coming seconds are there already, as after a restore
  // just before this one.
  fs::create_directories(klasor());
  std::vector<std::string> onceki;
  const Zaman baslangic = simdi();
  for (int i = 0; i < 30; ++i) {
    Zaman z = baslangic;
    // tm_sec may go past 59; mktime then normalises it. From 10:00:50, i = 15 gives 65 seconds and
    // becomes 10:01:05. The start is copied afresh on each round, so the offsets don't add up.
    z.tm.tm_sec += i;
    std::mktime(&z.tm);
    onceki.push_back("geri_yukleme_oncesi_" + z.bicim("%Y%m%d_%H%M%S") + ".db");
    dosya_yaz(klasor() / onceki.back(), "önceki kopya " + std::to_string(i));
  }
  Cevap c = yukle(yedek, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(kartlar(), std::vector<std::string>{"C001"});
  for (size_t i = 0; i < onceki.size(); ++i)
    EXPECT_TRUE(dosya_oku(klasor() / onceki[i]) == "önceki kopya " + std::to_string(i))
        << onceki[i] << " yerine başkası yazıldı";

  // Whatever is in the folder and not among the prepared names must be the copy made by this
  // restore, and there has to be exactly one.
  std::vector<std::string> yeni;
  for (const auto& a : adlar(klasor()))
    if (std::find(onceki.begin(), onceki.end(), a) == onceki.end()) yeni.push_back(a);
  ASSERT_EQ(yeni.size(), 1u);
  // The name keeps its second and gets "_2", since that second's plain name is taken by a prepared
  // file.
  EXPECT_TRUE(std::regex_match(yeni[0], std::regex(R"(geri_yukleme_oncesi_\d{8}_\d{6}_2\.db)"))) << yeni[0];
  {
    Baglanti k = Baglanti::ac((klasor() / yeni[0]).string(), 1000);
    // The inner query sorts the rows before they are joined. C002 in the result shows that the
    // copy holds the books as they were before this restore.
    EXPECT_EQ(tek(k, "SELECT group_concat(kod, ',') FROM (SELECT kod FROM cari ORDER BY kod)"), "C001,C002");
  }
  // The restore ended the earlier sessions, so the list is asked for with a new one. The suffixed
  // name must still get the label of a safety copy.
  Json d = s.get("/api/yedekler", s.oturum_hazirla()).json();
  const auto satir = std::find_if(d["dosyalar"].begin(), d["dosyalar"].end(),
                                  [&](const Json& j) { return j["ad"] == yeni[0]; });
  ASSERT_NE(satir, d["dosyalar"].end());
  EXPECT_EQ((*satir)["tur"], "Geri yükleme öncesi");
}

TEST_F(YedekRotaTest, EskiDosyaFarkliSayfaBoyuBaskaBaglantiYeniyiGorur) {
  // An older file: a column less, another page size, rollback journal.
  const std::string eski = degistir(indir(), R"(
    ALTER TABLE cari DROP COLUMN notlar; PRAGMA journal_mode=DELETE; PRAGMA page_size=1024; VACUUM;)");
  // Bytes 16 and 17 of the header hold the page size, high byte first: 0x0400 is 1024. This
  // confirms that the file was really rebuilt. VACUUM can't change the page size in WAL mode,
  // which is why the journal mode is switched before it.
  ASSERT_EQ(eski.substr(16, 2), std::string("\x04\x00", 2));  // the header's page size: 1024
  kart("C002", "Sonradan");
  // Reader on a keep-alive connection that has already seen the old books.
  const std::string okuyan_tok = s.oturum_olustur("yonetici", true, fid).token;
  Istemci okuyan(s.port());
  const Basliklar cerez = {{"Cookie", "hv_oturum=" + okuyan_tok}};
  Cevap c = okuyan.istek("GET", "/api/k/cari", "", cerez);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(c.json().size(), 2u);
  // Remembered from the live database, to show after the restore that the uploaded file's 1024 was
  // not taken over.
  const int64_t sayfa = deger(s.db(), "PRAGMA page_size").get<int64_t>();

  c = yukle(eski, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(deger(s.db(), "PRAGMA page_size"), sayfa);
  EXPECT_EQ(metni(deger(s.db(), "PRAGMA journal_mode")), "wal");
  // The column dropped from the older file is there again, so the restore also brings the old
  // table structure up to date.
  EXPECT_EQ(deger(s.db(), "SELECT count(*) FROM pragma_table_info('cari') WHERE name='notlar'"), 1);

  // Every session went with the restore: the reader signs in again and
  // reads over the same connection.
  EXPECT_EQ(okuyan.istek("GET", "/api/k/cari", "", cerez).durum, 401);
  const std::string tok = s.oturum_olustur("yonetici", true, fid).token;
  // Asked three times on the same connection, so a single lucky read isn't enough. `kapandi` shows
  // that the server kept the connection open, and the old books were therefore not shed by a
  // reconnect.
  for (int i = 0; i < 3; ++i) {
    c = okuyan.istek("GET", "/api/k/cari", "", {{"Cookie", "hv_oturum=" + tok}});
    ASSERT_EQ(c.durum, 200) << c.govde;
    ASSERT_EQ(c.json().size(), 1u);
    EXPECT_EQ(c.json()[0]["kod"], "C001");
    EXPECT_TRUE(c.json()[0].contains("notlar"));
    EXPECT_FALSE(c.kapandi);
  }
}

TEST_F(YedekRotaTest, KopyaBasladiktanSonraHataAsliniKorur) {
  const std::string yedek = indir();
  kart("C002", "Sonradan");
  // The hook is called with the name of a stage and throws at just one, when content has already
  // been copied. An error there has to be undone, not merely reported.
  geri_yukleme_kancasi = [](const char* asama) {
    if (std::string(asama) == "kopyalandi") throw std::runtime_error("deneme kesintisi");
  };
  // Keeps what the server prints about the provoked error out of the test output. Each capture
  // must be ended by the matching Get call; its text is not needed.
  testing::internal::CaptureStderr();
  Cevap c = yukle(yedek, yon.token);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.durum, 500);
  EXPECT_EQ(c.json()["hata"], "Beklenmeyen hata: deneme kesintisi");
  EXPECT_FALSE(c.cerez());
  // C002 is absent from the uploaded file, so its presence means that the copied content was
  // rolled back in full.
  EXPECT_EQ(kartlar(), (std::vector<std::string>{"C001", "C002"}));
  Baglanti con = s.baglan();
  EXPECT_EQ(metni(tek(con, "PRAGMA integrity_check")), "ok");
  con.kapat();
  EXPECT_TRUE(adlar(gecici()).empty());
  // The safety copy was made before the copying began and stays after the failure, although the
  // live data was kept.
  ASSERT_EQ(adlar(klasor()).size(), 1u);
  EXPECT_EQ(adlar(klasor())[0].rfind("geri_yukleme_oncesi_", 0), 0u);

  // Nothing stays locked: the next restore goes through.
  geri_yukleme_kancasi = nullptr;
  const std::string tok = s.oturum_hazirla();
  c = yukle(yedek, tok);
  ASSERT_EQ(c.durum, 200) << c.govde;
  EXPECT_EQ(kartlar(), std::vector<std::string>{"C001"});
}

// What a backup cut short left in the backup folder and in the second
// location goes before the next backup; files of other names stay.
const std::vector<std::string> YARIM_KALANLAR = {
    "otomatik_20240101_000000.db.tmp", "otomatik_20240101_000000.db.tmp-journal",
    "otomatik_20240101_000001.db.tmp-wal", "otomatik_20240101_000001.db.tmp-shm",
    "geri_yukleme_oncesi_20240101_000000.db.tmp", "geri_yukleme_oncesi_20240101_000000_2.db.tmp-journal"};
// Each name misses the pattern in some way: a foreign prefix, a time that is too short, a further
// ending after ".tmp", no ".db", or a letter before the prefix. A search for parts of the name
// would delete some of them.
const std::vector<std::string> BASKA_ADLAR = {
    "benim.db.tmp", "otomatik_2024.db.tmp", "otomatik_20240101_000000.db.tmp.bak", "notlar.tmp",
    "xotomatik_20240101_000000.db.tmp", "guncelleme_oncesi_1.0_20240101_000000.db.tmp"};

TEST_F(YedekRotaTest, YarimKalanYedekDosyalariSonrakiYedekteSilinir) {
  const fs::path ikinci = calisma.yol() / "usb";
  fs::create_directories(ikinci / YEDEK_ALT_KLASOR);
  // The settings are written to the table directly. Saving them through the route would take a
  // backup at once, before the leftovers are in place.
  sql(s.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci_tur', 'klasor')");
  sql(s.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci', ?)", yol_metni(ikinci));
  for (const fs::path& k : {klasor(), ikinci / YEDEK_ALT_KLASOR}) {
    fs::create_directories(k);
    for (const auto& ad : YARIM_KALANLAR) dosya_yaz(k / ad, "yarım");
    for (const auto& ad : BASKA_ADLAR) dosya_yaz(k / ad, "başka");
  }
  // A folder of such a name is no file of ours.
  fs::create_directories(klasor() / "otomatik_20240102_000000.db.tmp");

  Cevap c = s.post("/api/yedek-simdi", Json::object(), yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  const std::string yeni = c.json()["sonuc"]["dosya"];
  for (const fs::path& k : {klasor(), ikinci / YEDEK_ALT_KLASOR}) {
    SCOPED_TRACE(k.string());
    for (const auto& ad : YARIM_KALANLAR) EXPECT_FALSE(fs::exists(k / ad)) << ad;
    for (const auto& ad : BASKA_ADLAR) EXPECT_EQ(dosya_oku(k / ad), "başka") << ad;
    // The clean-up must not stand in the way of the backup itself: the new file is in both folders
    // under the same name.
    EXPECT_TRUE(fs::exists(k / yeni));
  }
  // Has the name of a leftover but is a folder, so the clean-up must look at the type of the entry
  // as well as at its name.
  EXPECT_TRUE(fs::is_directory(klasor() / "otomatik_20240102_000000.db.tmp"));
}

// Downloads and backups carry this program's mark; an older backup without
// it (of the right shape) is restored and the live file carries it after.
TEST_F(YedekRotaTest, KimlikIndirmeYedekVeGeriYuklemede) {
  // Writes the bytes to a file of their own and reads the mark through SQLite. The connection is
  // closed when the lambda returns.
  auto kimlik = [&](const std::string& bytes) {
    const fs::path p = calisma.yol() / ("k" + std::to_string(++sayac) + ".db");
    dosya_yaz(p, bytes);
    Baglanti k = Baglanti::ac(p.string(), 1000);
    return tek(k, "PRAGMA application_id").get<int64_t>();
  };
  const std::string indirilen = indir();
  EXPECT_EQ(kimlik(indirilen), UYGULAMA_KIMLIGI);
  Cevap y = s.post("/api/yedek-simdi", Json::object(), yon.token);
  ASSERT_EQ(y.durum, 200) << y.govde;
  EXPECT_EQ(kimlik(dosya_oku(klasor() / y.json()["sonuc"]["dosya"].get<std::string>())), UYGULAMA_KIMLIGI);

  const std::string eski = degistir(indirilen, "PRAGMA application_id=0;");
  // Makes sure the mark is really gone. Otherwise the restore below would pass on the mark and not
  // on the shape of the tables.
  ASSERT_EQ(kimlik(eski), 0);
  Cevap c = yukle(eski, yon.token);
  ASSERT_EQ(c.durum, 200) << c.govde;
  // The uploaded file had 0 here, so the restore sets the mark itself instead of taking over the
  // file's value.
  EXPECT_EQ(deger(s.db(), "PRAGMA application_id"), UYGULAMA_KIMLIGI);
  EXPECT_EQ(kartlar(), std::vector<std::string>{"C001"});
}
