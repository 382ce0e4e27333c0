// Taking a backup on a real database file: the checked file, its rotation,
// the markers and the copy to the second location with its refusals.
#include <gtest/gtest.h>

#include "ortak/gecici.h"
#include "yedek_ortak.h"

namespace {

class YedekAlTest : public ::testing::Test {
 protected:
  YedekAlTest() : db_yeri(g.db()), platform_yeri(&platform) {
    sql(g.db(), "INSERT INTO firma(unvan) VALUES('Deneme')");
    sql(g.db(),
        "INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol) VALUES('Yönetici', 'yon', 'x', 'y', "
        "'yonetici')");
    sql(g.db(), "INSERT INTO oturum(token, kullanici_id, bitis) VALUES('gizli-oturum', 1, 9999999999)");
  }
  fs::path klasor() const { return fs::path(yedek_klasoru()); }
  std::string meta(const std::string& a) { return metni(deger(g.db(), "SELECT deger FROM meta WHERE anahtar=?", a)); }
  bool meta_var(const std::string& a) {
    return deger(g.db(), "SELECT count(*) FROM meta WHERE anahtar=?", a) == 1;
  }
  void ayar(const std::string& tur, const std::string& yol) {
    sql(g.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci_tur', ?)", tur);
    sql(g.db(), "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci', ?)", yol);
  }

  GeciciVeritabani g;
  GeciciKlasor disari;  // beside the data folder, for the second location
  DbYerine db_yeri;
  SahtePlatform platform;
  PlatformYerine platform_yeri;
};

}  // namespace

TEST_F(YedekAlTest, DenetlenmisOturumsuzDosyaVeIsaretler) {
  const YedekSonucu s = yedek_al();
  EXPECT_TRUE(std::regex_match(s.dosya, _YEDEK_AD)) << s.dosya;
  EXPECT_EQ(s.ikinci_hata, "");
  EXPECT_EQ(klasor(), fs::path(g.klasor().dosya("veri/yedek")));
  EXPECT_EQ(adlar(klasor()), std::vector<std::string>{s.dosya});  // no ".tmp", no journal

  Baglanti k = Baglanti::ac((klasor() / s.dosya).string(), 1000);
  EXPECT_EQ(metni(tek(k, "PRAGMA quick_check")), "ok");
  EXPECT_EQ(metni(tek(k, "PRAGMA journal_mode")), "delete");
  EXPECT_EQ(tek(k, "SELECT count(*) FROM oturum"), 0);
  EXPECT_EQ(metni(tek(k, "SELECT unvan FROM firma")), "Deneme");
  k.kapat();
  // The session's bytes do not survive in free pages either.
  EXPECT_EQ(dosya_oku(klasor() / s.dosya).find("gizli-oturum"), std::string::npos);
  // The live database keeps its session.
  EXPECT_EQ(deger(g.db(), "SELECT count(*) FROM oturum"), 1);

  EXPECT_EQ(meta("yedek_son").size(), 19u);
  EXPECT_EQ(meta("yedek_son")[10], 'T');
  EXPECT_TRUE(meta_var("yedek_ikinci_hata"));
  EXPECT_EQ(meta("yedek_ikinci_hata"), "");
  EXPECT_FALSE(meta_var("yedek_ikinci_son"));
}

TEST_F(YedekAlTest, DonusumYeniDosyayiSilmezBaskaAdlaraDokunmaz) {
  // Thirteen backups dated in the future (the clock was set back): today's
  // new backup falls outside every rule, yet it stays; of the future ones
  // the oldest month goes.
  std::vector<std::string> gelecek;
  for (int i = 0; i < 13; ++i) {
    char b[64];
    std::snprintf(b, sizeof b, "otomatik_%04d%02d10_120000.db", 2099 + i / 12, i % 12 + 1);
    gelecek.push_back(b);
    dosya_yaz(klasor() / b, "x");
  }
  // (A ".db.tmp" of a backup's name is a backup cut short and is cleared
  // before the backup: YedekRotaTest.YarimKalanYedekDosyalariSonrakiYedekteSilinir.)
  const std::vector<std::string> dokunulmaz = {"otomatik_20250101_120000.db.eski", "Otomatik_20250101_120000.db",
                                                "otomatik_20251301_120000.db", "geri_yukleme_oncesi_x.db"};
  for (const auto& a : dokunulmaz) dosya_yaz(klasor() / a, "x");
  fs::create_directories(klasor() / "otomatik_20000101_120000.db");  // a folder under a backup's name

  const YedekSonucu s = yedek_al();
  std::vector<std::string> beklenen(gelecek.begin() + 1, gelecek.end());
  beklenen.push_back(s.dosya);
  beklenen.push_back("otomatik_20000101_120000.db");
  std::sort(beklenen.begin(), beklenen.end());
  EXPECT_EQ(otomatikler(klasor()), beklenen);
  for (const auto& a : dokunulmaz) EXPECT_TRUE(fs::exists(klasor() / a)) << a;
}

TEST_F(YedekAlTest, BasarisizYazimGeriyeBirSeyBirakmaz) {
  // The temporary name is taken by a folder that cannot be removed: the
  // copy fails and no file appears under the backup's name.
  const fs::path hedef = klasor() / "otomatik_20250101_120000.db";
  dosya_yaz(klasor() / "otomatik_20250101_120000.db.tmp" / "icinde", "x");
  EXPECT_ANY_THROW(yedek_dosyasi_yaz(hedef.string()));
  EXPECT_FALSE(fs::exists(hedef));
  for (const char* ek : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(hedef.string() + ".tmp" + ek)) << ek;

  // The backup folder cannot be made: yedek_al fails without markers.
  fs::remove_all(klasor());
  dosya_yaz(klasor(), "bir dosya");
  EXPECT_ANY_THROW(yedek_al());
  EXPECT_FALSE(meta_var("yedek_son"));
  EXPECT_FALSE(meta_var("yedek_ikinci_hata"));
}

TEST_F(YedekAlTest, IkinciKonumaKopyaVeOradakiDonusum) {
  const fs::path ikinci = disari.yol() / "Polvarine Yedek";
  dosya_yaz(ikinci / "otomatik_20000101_120000.db", "eski");  // kept: its own rotation there
  dosya_yaz(ikinci / "otomatik_19990101_120000.db", "eski");
  ayar("klasor", disari.yol().string());
  const YedekSonucu s = yedek_al();
  EXPECT_EQ(s.ikinci_hata, "");
  std::vector<std::string> beklenen = {"otomatik_19990101_120000.db", "otomatik_20000101_120000.db", s.dosya};
  std::sort(beklenen.begin(), beklenen.end());
  EXPECT_EQ(adlar(ikinci), beklenen);  // nothing ending in ".tmp"
  EXPECT_EQ(dosya_oku(ikinci / s.dosya), dosya_oku(klasor() / s.dosya));
  EXPECT_EQ(fs::last_write_time(ikinci / s.dosya), fs::last_write_time(klasor() / s.dosya));
  EXPECT_EQ(meta("yedek_ikinci_hata"), "");
  EXPECT_EQ(meta("yedek_ikinci_son").size(), 19u);
}

TEST_F(YedekAlTest, IkinciKonumHatalariYerelYedegiBozmaz) {
  const fs::path dosya_olan = disari.yol() / "dosya_olan";
  dosya_yaz(dosya_olan / "Polvarine Yedek", "bir dosya, klasör değil");
  struct D {
    std::string tur, yol, beklenen;  // empty `beklenen`: an operating-system message
  };
  const D durumlar[] = {
      {"klasor", "/yok/usb", "Klasör bulunamadı: /yok/usb (USB bellek takılı mı?)"},
      {"klasor", "", "İkinci yedek klasörü tanımlı değil"},
      {"ftp", "/tmp", "İkinci yedek klasörü tanımlı değil"},
      {"onedrive", "", "OneDrive klasörü bulunamadı"},
      {"gdrive", "", "Google Drive klasörü bulunamadı"},
      {"klasor", dosya_olan.string(), ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur + " " + d.yol);
    ayar(d.tur, d.yol);
    testing::internal::CaptureStdout();
    const YedekSonucu s = yedek_al();
    const std::string cikti = testing::internal::GetCapturedStdout();
    if (d.beklenen.empty())
      EXPECT_FALSE(s.ikinci_hata.empty());
    else
      EXPECT_EQ(s.ikinci_hata, d.beklenen);
    EXPECT_EQ(cikti, "İkinci konuma yedek kopyalanamadı: " + s.ikinci_hata + "\n");
    EXPECT_TRUE(fs::exists(klasor() / s.dosya));
    EXPECT_EQ(meta("yedek_ikinci_hata"), s.ikinci_hata);
    EXPECT_FALSE(meta_var("yedek_ikinci_son"));
  }
  EXPECT_FALSE(fs::exists("/yok"));
  EXPECT_EQ(adlar(dosya_olan), std::vector<std::string>{"Polvarine Yedek"});
  EXPECT_EQ(otomatikler(klasor()).size(), 1u);  // the same day: only the newest stays
}

TEST_F(YedekAlTest, AyniSaniyedeIkiYedekAyniDosya) {
  // Whatever second the two land in, the folder holds only whole backups
  // and the newest is the second one's.
  const YedekSonucu a = yedek_al();
  const YedekSonucu b = yedek_al();
  const auto o = otomatikler(klasor());
  ASSERT_FALSE(o.empty());
  EXPECT_EQ(o.back(), b.dosya);
  EXPECT_LE(a.dosya, b.dosya);
  for (const auto& ad : o) {
    Baglanti k = Baglanti::ac((klasor() / ad).string(), 1000);
    EXPECT_EQ(metni(tek(k, "PRAGMA quick_check")), "ok");
  }
}

// Folder names beyond ASCII (the books of a user named Gökhan, a second
// location "Yedekler Şıç") are made, written into, listed and reported as
// they are spelled, with no second folder of garbled name beside them.
TEST(YedekTurkceKlasor, AdlarYazildigiGibi) {
  GeciciKlasor k;
  const fs::path veri = k.yol() / dosya_yolu("Gökhan Masaüstü") / "veri";
  Veritabani db(yol_metni(veri / "halvoren.db"));
  DbYerine db_yeri(db);
  SahtePlatform platform;
  PlatformYerine platform_yeri(&platform);
  const fs::path ikinci = k.yol() / dosya_yolu("Yedekler Şıç");
  fs::create_directories(ikinci);
  sql(db, "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci_tur', 'klasor')");
  sql(db, "INSERT OR REPLACE INTO meta VALUES('yedek_ikinci', ?)", yol_metni(ikinci));

  const YedekSonucu s = yedek_al();
  EXPECT_EQ(s.ikinci_hata, "");
  EXPECT_EQ(adlar(k.yol()), (std::vector<std::string>{"Gökhan Masaüstü", "Yedekler Şıç"}));
  EXPECT_EQ(yedek_klasoru(), yol_metni(veri / "yedek"));
  EXPECT_EQ(adlar(veri / "yedek"), std::vector<std::string>{s.dosya});
  EXPECT_EQ(adlar(ikinci / "Polvarine Yedek"), std::vector<std::string>{s.dosya});
  EXPECT_FALSE(yedek_gerekli());  // the rule finds today's backup in that folder

  Baglanti con = db.baglan();
  const Json d = yedek_durumu(con);
  EXPECT_EQ(d["klasor"], yol_metni(veri / "yedek"));
  ASSERT_EQ(d["dosyalar"].size(), 1u);
  EXPECT_EQ(d["dosyalar"][0]["ad"], s.dosya);
}
