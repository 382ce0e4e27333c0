// The database file at start-up: a new file, an older file, a version
// change; connections, the online copy and the meta table.
#include "storage/veritabani.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "ortak/gecici.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

namespace fs = std::filesystem;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The running program's version, from the build setting the storage
// library records in the file.
constexpr const char* VERSION = PV_SURUM;

// Sorting by rowid gives the order of creation in a fresh file. The name filter leaves out
// SQLite's own objects, such as the automatic indexes behind UNIQUE and PRIMARY KEY.
std::vector<std::string> adlar(Baglanti& con, const char* tur) {
  std::vector<std::string> r;
  Sorgu q = con.calistir("SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                         Json::array({tur}));
  while (auto s = q.satir()) r.push_back((*s)["name"].get<std::string>());
  return r;
}

// Builds a file the way an older program left it: plain SQL, no Veritabani.
void eski_dosya(const std::string& yol, const std::string& sql) {
  // SQLite creates a missing file but not a missing folder. The connection closes at the end of
  // this function, so the caller finds a finished file that nobody holds.
  fs::create_directories(fs::path(yol).parent_path());
  Baglanti c = Baglanti::ac(yol, 1000);
  c.betik(sql);
}

TEST(Veritabani, YeniDosyaTumSemayiAlir) {
  GeciciKlasor k;
  std::string yol = k.dosya("a/b/halvoren.db");  // missing folders are made
  CaptureStdout();
  Veritabani db(yol);
  EXPECT_EQ(GetCapturedStdout(), "");  // nothing added, nothing copied: no line
  EXPECT_EQ(db.yol, yol);
  EXPECT_FALSE(db.guncelleme_yedegi.has_value());
  // The backup folder is made only when a copy is taken, not in advance.
  EXPECT_FALSE(fs::exists(k.yol() / "a/b/yedek"));

  Baglanti con = db.baglan();
  std::vector<std::string> tablolar = {"meta",       "firma",      "kullanici",    "oturum",
                                       "grup",       "cari",       "stok",         "kasa",
                                       "banka",      "belge",      "belge_satir",  "stok_hareket",
                                       "cek",        "finans",     "hatirlatma",   "hatirlatma_ertele",
                                       "not_defteri", "sohbet",    "sohbet_okundu"};
  // The comparison includes the order, so a new table has to be entered in this list at the place
  // where the script creates it; the index list below works the same way.
  EXPECT_EQ(adlar(con, "table"), tablolar);
  EXPECT_EQ(adlar(con, "index"),
            (std::vector<std::string>{"ix_cari_grup", "ix_stok_barkod", "ix_stok_grup", "ix_belge", "ix_belge_cari",
                                      "ix_belge_no", "ix_belge_no_u", "ix_belge_tarih", "ix_belge_tur_tarih",
                                      "ix_belge_cari_tarih", "ix_belge_kaynak", "ix_belge_cari_toplam",
                                      "ix_belge_stok_toplam", "ix_satir_belge", "ix_satir_stok", "ix_satir_rapor",
                                      "ix_satir_belge_toplam", "ix_satir_stok_toplam", "ix_stokhar_stok",
                                      "ix_stokhar_toplam", "ix_cek_vade", "ix_finans_cari", "ix_finans_hesap",
                                      "ix_finans_hedef", "ix_finans_belge", "ix_finans_tarih",
                                      "ix_finans_cari_tarih", "ix_finans_belge_tarih", "ix_finans_hesap_tarih",
                                      "ix_finans_hedef_tarih", "ix_finans_cari_toplam", "ix_finans_hesap_toplam",
                                      "ix_finans_hedef_toplam", "ix_finans_hesap_devir", "ix_finans_cek",
                                      "ix_cek_portfoy",
                                      "ix_stokhar_tarih", "ix_stokhar_stok_tarih", "ix_hatirlatma",
                                      "ix_sohbet_alici", "ix_sohbet_kanal", "ix_sohbet_gonderen"}));
  EXPECT_EQ(adlar(con, "view"), (std::vector<std::string>{"v_cari_hareket", "v_hesap_hareket", "v_stok_hareket"}));
  int64_t sutun = 0;
  for (const auto& t : tablolar)
    sutun += static_cast<int64_t>(con.calistir("PRAGMA table_info(" + t + ")").hepsi().size());
  // The same number the schema parser's test reaches from the text, so the parser and SQLite agree
  // on what a column is.
  EXPECT_EQ(sutun, 204);
  // WAL mode is stored in the file itself, so it holds for later connections too.
  EXPECT_EQ(tek(con, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(meta_al(con, "surum"), VERSION);
  // The index columns are those of the schema.
  Json ix = con.calistir("PRAGMA index_info(ix_belge)").hepsi();
  ASSERT_EQ(ix.size(), 4u);
  EXPECT_EQ(ix[3]["name"], "tarih");
}

TEST(Veritabani, SemaKurallariDosyadaGecerli) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  // Two companies, which get ids 1 and 2; the later inserts refer to these numbers.
  con.calistir("INSERT INTO firma(unvan) VALUES('A')");
  con.calistir("INSERT INTO firma(unvan) VALUES('B')");
  Json f = con.calistir("SELECT varsayilan_kdv, aktif, olusturma FROM firma WHERE id=1").satir().value();
  EXPECT_TRUE(f["varsayilan_kdv"].is_number_float());  // REAL DEFAULT 20 reads back 20.0
  // The first 36 characters end just inside the key "olusturma", before the time that differs on
  // each run. The comparison also shows that the keys follow the order of the SELECT.
  EXPECT_EQ(f.dump().substr(0, 36), R"({"varsayilan_kdv":20.0,"aktif":1,"ol)");
  EXPECT_TRUE(std::regex_match(f["olusturma"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  // User names collide in ASCII case only.
  con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz) VALUES('x', 'Ahmet', 'h', 't')");
  // NOCASE folds only A to Z. "Ahmet" and "AHMET" are therefore one name, while "İsmail" and
  // "ismail" below are two, because İ lies outside ASCII.
  EXPECT_THROW(con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz) VALUES('x', 'AHMET', 'h', 't')"),
               VeritabaniHatasi);
  con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz) VALUES('x', 'İsmail', 'h', 't')");
  con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz) VALUES('x', 'ismail', 'h', 't')");
  EXPECT_EQ(tek(con, "SELECT rol FROM kullanici WHERE kullanici_adi='ismail'"), "kullanici");
  // Codes are unique within one company only.
  con.calistir("INSERT INTO cari(firma_id, kod, unvan) VALUES(1, 'C1', 'x')");
  con.calistir("INSERT INTO cari(firma_id, kod, unvan) VALUES(2, 'C1', 'x')");
  // A plain EXPECT_THROW would not give access to the exception, and the point is that kisit()
  // marks it as a constraint violation. ADD_FAILURE catches the case where nothing is thrown.
  try {
    con.calistir("INSERT INTO cari(firma_id, kod, unvan) VALUES(1, 'C1', 'y')");
    ADD_FAILURE();
  } catch (const VeritabaniHatasi& e) {
    EXPECT_TRUE(e.kisit());
  }
  // Foreign keys are enforced on every connection.
  try {
    // No company 99 exists. SQLite leaves foreign keys unenforced unless a connection asks for
    // them, so this fails only if baglan() has switched them on.
    con.calistir("INSERT INTO grup(firma_id, tur, ad) VALUES(99, 'cari', 'x')");
    ADD_FAILURE();
  } catch (const VeritabaniHatasi& e) {
    EXPECT_TRUE(e.kisit());
  }
  con.calistir("INSERT INTO hatirlatma(firma_id, baslik, tarih) VALUES(1, 'b', '2024-01-01')");
  Json h = con.calistir("SELECT tekrar, saat, tutar FROM hatirlatma").satir().value();
  // An omitted column with a default reads back as that default, here an empty string, and one
  // without a default as null. The two must not be confused.
  EXPECT_EQ(h.dump(), R"({"tekrar":"","saat":null,"tutar":null})");
  con.commit();
}

TEST(Veritabani, BaglantiTrlowIsleviniTasir) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  // The function accepts other types than text: NULL becomes an empty string and numbers become
  // their text form before lower-casing.
  Json r = con.calistir("SELECT trlow('İSTANBUL IŞIK') AS a, trlow(NULL) AS b, trlow(12) AS c, trlow(2.5) AS d")
               .satir()
               .value();
  EXPECT_EQ(r.dump(), R"({"a":"istanbul ışık","b":"","c":"12","d":"2.5"})");
  // Deterministic: usable in an index expression.
  con.calistir("CREATE TABLE ara(ad TEXT)");
  // SQLite refuses an index expression with a function that was not registered as deterministic,
  // so this statement is itself the check.
  con.calistir("CREATE INDEX ix_ara ON ara(trlow(ad))");
  con.calistir("INSERT INTO ara VALUES('IĞDIR')");
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM ara WHERE trlow(ad) LIKE ?", Json::array({"%" + trlow("ığd") + "%"})),
            Json(1));
  EXPECT_EQ(tek(con, "PRAGMA foreign_keys"), Json(1));
}

TEST(Veritabani, EskiDosyaTamamlanir) {
  GeciciKlasor k;
  std::string yol = k.dosya("veri/halvoren.db");
  // Without a company table it is ours only by its mark.
  eski_dosya(yol, "PRAGMA application_id=" + std::to_string(UYGULAMA_KIMLIGI) + R"(;
    CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT);
    INSERT INTO meta VALUES('surum', ')" + std::string(VERSION) + R"(');
    CREATE TABLE kullanici (id INTEGER PRIMARY KEY, ad TEXT NOT NULL, sifre_hash TEXT NOT NULL, tuz TEXT NOT NULL);
    INSERT INTO kullanici(ad, sifre_hash, tuz) VALUES('Ali', 'h', 't');
    CREATE TABLE stok (id INTEGER PRIMARY KEY, firma_id INTEGER NOT NULL, kod TEXT NOT NULL, AD TEXT NOT NULL,
                       eski_alan TEXT);
    INSERT INTO stok(firma_id, kod, AD, eski_alan) VALUES(1, 'S1', 'Vida', 'kalsın');
  )");
  CaptureStdout();
  { Veritabani db(yol); }
  // Columns added to existing tables are named, while whole tables that were missing are created
  // without mention. stok.ad is not in the list because the file's AD already counts as that
  // column.
  EXPECT_EQ(GetCapturedStdout(),
            "  Veri yapısı güncellendi: kullanici.kullanici_adi, kullanici.rol, kullanici.aktif, kullanici.son_giris, "
            "stok.barkod, stok.grup_id, stok.birim, stok.kdv, stok.alis_fiyat, stok.satis_fiyat, stok.satis_fiyat2, "
            "stok.min_stok, stok.raf, stok.notlar, stok.aktif, stok.olusturma\n");
  CaptureStdout();
  Veritabani db(yol);  // again: nothing more to add
  EXPECT_EQ(GetCapturedStdout(), "");
  Baglanti con = db.baglan();
  Json s = con.calistir("SELECT * FROM stok").satir().value();
  // The key keeps the spelling stored in the file, since the existing column is neither renamed
  // nor replaced.
  EXPECT_EQ(s["AD"], "Vida");
  EXPECT_EQ(s["eski_alan"], "kalsın");  // columns the schema does not name stay
  EXPECT_EQ(s["birim"], "Adet");
  EXPECT_TRUE(s["kdv"].is_number_float());
  EXPECT_EQ(s["kdv"], Json(20.0));
  EXPECT_TRUE(s["barkod"].is_null());
  EXPECT_TRUE(std::regex_match(s["olusturma"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));  // back-filled
  // Added columns come last, in script order.
  Json sutunlar = con.calistir("PRAGMA table_info(stok)").hepsi();
  // The old table has five columns, id to eski_alan at indexes 0 to 4, so the first added one
  // stands at index 5.
  EXPECT_EQ(sutunlar[5]["name"], "barkod");
  EXPECT_EQ(sutunlar.back()["name"], "olusturma");
  // The index over the added column exists now; the table constraint is not added.
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM sqlite_master WHERE name='ix_stok_barkod'"), Json(1));
  // The same company and code as the first row: this succeeds because ALTER TABLE cannot add the
  // UNIQUE constraint. The old table also has no foreign key, so the absence of a company 1 does
  // not matter.
  con.calistir("INSERT INTO stok(firma_id, kod, AD) VALUES(1, 'S1', 'İkinci')");
  EXPECT_TRUE(tek(con, "SELECT olusturma FROM stok WHERE AD='İkinci'") == Json(0));  // no default: NULL
  // NOT NULL with a default is kept (existing rows get the default); without one it is dropped.
  Json u = con.calistir("SELECT rol, kullanici_adi, aktif FROM kullanici").satir().value();
  // rol and aktif had defaults that fill the existing row; kullanici_adi had none, so it is
  // nullable here and stays null.
  EXPECT_EQ(u.dump(), R"({"rol":"kullanici","kullanici_adi":null,"aktif":1})");
  EXPECT_THROW(con.calistir("INSERT INTO kullanici(ad, sifre_hash, tuz, rol) VALUES('B', 'h', 't', NULL)"),
               VeritabaniHatasi);
  // The insert of the second stok row left a transaction open. It is ended here so that the schema
  // run starts outside a transaction.
  con.rollback();
  EXPECT_EQ(sema_uygula(con), std::vector<std::string>{});
}

TEST(Veritabani, SemaUygulaBosDosyadaRaporVermez) {
  GeciciKlasor k;
  Baglanti con = Baglanti::ac(k.dosya("bos.db"), 1000);
  // The report covers columns added to tables that already existed. Building the whole schema from
  // nothing therefore reports nothing.
  EXPECT_EQ(sema_uygula(con), std::vector<std::string>{});
  EXPECT_EQ(adlar(con, "table").size(), 19u);
  size_t indeks = 0;
  for (size_t p = SEMA.find("CREATE INDEX"); p != std::string::npos; p = SEMA.find("CREATE INDEX", p + 1)) ++indeks;
  EXPECT_EQ(adlar(con, "index").size(), indeks);
  // sema_uygula finishes its own transaction; a caller need not commit after it.
  EXPECT_FALSE(con.islem_acik());
  EXPECT_EQ(sema_uygula(con), std::vector<std::string>{});
}

TEST(Veritabani, SurumDegisinceOncesiKopyalanir) {
  GeciciKlasor k;
  std::string yol = k.dosya("veri/halvoren.db");
  // The surum row together with a firma table makes the file recognisable as the program's own,
  // and the differing version is what triggers the copy.
  eski_dosya(yol, R"(
    CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT);
    INSERT INTO meta VALUES('surum', '0.9.2');
    CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT NOT NULL);
    INSERT INTO firma(unvan) VALUES('Eski Ltd');
  )");
  CaptureStdout();
  Veritabani db(yol);
  // Read before the first ASSERT: a failed ASSERT leaves the test at once and would leave standard
  // output captured.
  std::string cikti = GetCapturedStdout();
  ASSERT_TRUE(db.guncelleme_yedegi.has_value());
  std::string dosya = (*db.guncelleme_yedegi)["dosya"];
  EXPECT_EQ((*db.guncelleme_yedegi)["eski"], "0.9.2");
  // Alphabetical order would put "dosya" first, so this holds only while the Json type keeps the
  // order of insertion.
  EXPECT_EQ(db.guncelleme_yedegi->begin().key(), "eski");
  // The name is made of the old version, the date in eight digits and the time in six.
  EXPECT_TRUE(std::regex_match(dosya, std::regex(R"(guncelleme_oncesi_0\.9\.2_\d{8}_\d{6}\.db)"))) << dosya;
  // Searched for rather than compared whole, because the completion of the old tables may print a
  // line as well. The folder is separated by a backslash on every platform.
  EXPECT_NE(cikti.find("  Sürüm 0.9.2 -> " + std::string(VERSION) + ": güncelleme öncesi yedek alındı (yedek\\" +
                       dosya + ")\n"),
            std::string::npos)
      << cikti;
  // The copy is the file as it was before this start.
  fs::path kopya = k.yol() / "veri" / "yedek" / dosya;
  ASSERT_TRUE(fs::exists(kopya));
  Baglanti c = Baglanti::ac(kopya.string(), 1000);
  EXPECT_EQ(meta_al(c, "surum"), "0.9.2");
  EXPECT_EQ(tek(c, "SELECT unvan FROM firma"), "Eski Ltd");
  // Two tables only: the copy was taken before the schema was completed, so it can still serve as
  // the state to go back to.
  EXPECT_EQ(adlar(c, "table").size(), 2u);
  Baglanti con = db.baglan();
  EXPECT_EQ(meta_al(con, "surum"), VERSION);
  // The next start of the same version copies nothing.
  Veritabani ikinci(yol);
  EXPECT_FALSE(ikinci.guncelleme_yedegi.has_value());
  // Exactly one entry, so the second start left neither another copy nor a side file in the
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(k.yol() / "veri" / "yedek"), fs::directory_iterator()), 1);
}

// Only digits and dots of the old version reach the file name: "2.0.0-rc/1" becomes "2.0.01",
// which also keeps the slash out of the path. "beta" leaves nothing, so the word "eski" stands in.
// An empty or absent version gives no copy.
TEST(Veritabani, SurumKopyasiDurumlari) {
  struct {
    const char* surum;  // nullptr: no row
    bool kopya;
    const char* ad_onu;
  } tablo[] = {
      {"1.0", true, "guncelleme_oncesi_1.0_"},     // another way of writing the version still copies
      {"beta", true, "guncelleme_oncesi_eski_"},   // nothing left after cleaning
      {"2.0.0-rc/1", true, "guncelleme_oncesi_2.0.01_"},
      {"", false, nullptr},
      {nullptr, false, nullptr},
      {VERSION, false, nullptr},
  };
  for (const auto& t : tablo) {
    // A new folder for each case, so that a backup folder made by one case cannot be seen by the
    // next.
    GeciciKlasor k;
    std::string yol = k.dosya("halvoren.db");
    std::string sql = "CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT);"
                      "CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT NOT NULL);";
    if (t.surum) sql += std::string("INSERT INTO meta VALUES('surum', '") + t.surum + "');";
    else sql += "PRAGMA application_id=" + std::to_string(UYGULAMA_KIMLIGI) + ";";  // ours only by the mark
    // Without a surum row the file would be refused as another program's, so the application id
    // has to identify it.
    eski_dosya(yol, sql);
    CaptureStdout();
    Veritabani db(yol);
    GetCapturedStdout();
    EXPECT_EQ(db.guncelleme_yedegi.has_value(), t.kopya) << (t.surum ? t.surum : "(yok)");
    if (t.kopya) {
      // The result carries the version as it was stored, not the cleaned form used in the file
      // name.
      EXPECT_EQ((*db.guncelleme_yedegi)["eski"], t.surum);
      // rfind with position 0 looks only at the start, so a result of 0 means "begins with". The
      // rest of the name is the time and cannot be fixed here.
      EXPECT_EQ((*db.guncelleme_yedegi)["dosya"].get<std::string>().rfind(t.ad_onu, 0), 0u);
      EXPECT_TRUE(fs::exists(k.yol() / "yedek" / (*db.guncelleme_yedegi)["dosya"].get<std::string>()));
    } else {
      EXPECT_FALSE(fs::exists(k.yol() / "yedek"));
    }
  }
}

TEST(Veritabani, BosVeBozukDosya) {
  GeciciKlasor k;
  std::string bos = k.dosya("bos.db");
  // Opening and closing the stream without writing leaves a file of 0 bytes, which SQLite treats
  // as an empty database.
  std::ofstream(bos).close();
  Veritabani db(bos);  // 0 bytes: built up as a new database, no copy
  EXPECT_FALSE(db.guncelleme_yedegi.has_value());
  Baglanti con = db.baglan();
  EXPECT_EQ(meta_al(con, "surum"), VERSION);

  std::string bozuk = k.dosya("bozuk.db");
  const std::string icerik = "Bu bir SQLite dosyası değil, sadece metin. Yeterince uzun olsun diye biraz daha yazı.";
  std::ofstream(bozuk) << icerik;
  // The text does not begin with the SQLite header, so the constructor throws instead of building
  // a new database over somebody's file.
  EXPECT_THROW(Veritabani{bozuk}, VeritabaniHatasi);
  std::ifstream oku(bozuk);
  std::string okunan((std::istreambuf_iterator<char>(oku)), std::istreambuf_iterator<char>());
  EXPECT_EQ(okunan, icerik);  // left as it was
  EXPECT_FALSE(fs::exists(k.yol() / "yedek"));
}

// Binary mode prevents newline translation, which would falsify a byte comparison. Only the main
// file is read, so callers take the contents when no connection still has changes in a log beside
// it.
std::string dosya_icerigi(const std::string& yol) {
  std::ifstream oku(yol, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(oku)), std::istreambuf_iterator<char>());
}

// An older file of this program: some of its tables, short of columns, with rows.
const char* const ESKI_DOSYAMIZ = R"(
    CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT);
    INSERT INTO meta VALUES('surum', '1.0.0');
    CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT NOT NULL);
    INSERT INTO firma(unvan) VALUES('Eski Ltd');
    CREATE TABLE stok (id INTEGER PRIMARY KEY, firma_id INTEGER NOT NULL, kod TEXT NOT NULL, ad TEXT NOT NULL);
    INSERT INTO stok(firma_id, kod, ad) VALUES(1, 'S1', 'Vida');
)";

// Another program's SQLite files: they hold tables, but not the settings
// table with the company or user table of this program.
TEST(Veritabani, YabanciDosyayaDokunulmaz) {
  // Each file falls short in a different way: no common table, one table of the same name, meta
  // without firma, firma without meta, the right names with other columns, no surum key, or a
  // foreign application id. The last one shows that a foreign id outweighs tables that would
  // otherwise be accepted.
  const std::vector<std::pair<const char*, std::string>> DOSYALAR = {
      {"hiçbir tablomuz yok", "CREATE TABLE musteriler (no INTEGER PRIMARY KEY, ad TEXT);"
                              "INSERT INTO musteriler(ad) VALUES('Ayşe');"},
      {"yalnız aynı adlı bir stok tablosu", "CREATE TABLE stok (kod TEXT, adet INTEGER); INSERT INTO stok VALUES('a', 1);"},
      {"meta var, firma ve kullanıcı yok", "CREATE TABLE meta (anahtar TEXT, deger TEXT); CREATE TABLE cari (x);"},
      {"firma var, meta yok", "CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT); CREATE TABLE kullanici (id);"},
      {"meta ve firma başka sütunlarla", "CREATE TABLE meta(k,v); CREATE TABLE firma(x); CREATE TABLE orders(id);"},
      {"aynısı, WAL kipinde",
       "PRAGMA journal_mode=WAL; CREATE TABLE meta(k,v); CREATE TABLE firma(x); CREATE TABLE orders(id);"
       "INSERT INTO orders VALUES(1);"},
      {"bizim biçim, sürüm anahtarı yok",
       "CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT); CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT);"
       "INSERT INTO meta VALUES('ayar', '1');"},
      {"bizim biçim, başka programın kimliği",
       "PRAGMA application_id=1234; CREATE TABLE meta (anahtar TEXT PRIMARY KEY, deger TEXT);"
       "CREATE TABLE firma (id INTEGER PRIMARY KEY, unvan TEXT); INSERT INTO meta VALUES('surum', '1.0.0');"},
  };
  for (const auto& [ne, sql] : DOSYALAR) {
    GeciciKlasor k;
    const std::string yol = k.dosya("veri/halvoren.db");
    eski_dosya(yol, sql);
    // Taken after eski_dosya has closed its connection, so for the WAL case too the rows are
    // already in the main file.
    const std::string once = dosya_icerigi(yol);
    try {
      Veritabani db(yol);
      ADD_FAILURE() << ne << ": açıldı";
    } catch (const Hata& h) {
      // The message must say what is wrong and also name the path, so that the user can tell which
      // file was refused.
      EXPECT_NE(h.mesaj.find("başka bir programın veritabanı"), std::string::npos) << ne << ": " << h.mesaj;
      EXPECT_NE(h.mesaj.find(yol), std::string::npos) << h.mesaj;
    }
    EXPECT_EQ(dosya_icerigi(yol), once) << ne;
    std::vector<std::string> kalan;
    // The folder is listed because a mere look can leave traces: opening a file in WAL mode
    // normally creates -wal and -shm files beside it. A journal or a backup folder would show up
    // here as well.
    for (const auto& d : fs::directory_iterator(k.yol() / "veri")) kalan.push_back(d.path().filename().string());
    EXPECT_EQ(kalan, std::vector<std::string>{"halvoren.db"}) << ne << ": yanına dosya açıldı";
  }
  // An empty SQLite file (no table yet) is this program's to build up.
  GeciciKlasor k;
  const std::string yol = k.dosya("bos.db");
  // Creating and dropping a table leaves a file with a valid header and no tables, a different
  // case from the file of 0 bytes.
  eski_dosya(yol, "CREATE TABLE x(a); DROP TABLE x;");
  Veritabani db(yol);
  Baglanti con = db.baglan();
  EXPECT_EQ(meta_al(con, "surum"), VERSION);
}

// Opened through Baglanti::ac and not through Veritabani, because the latter would set the mark
// this function is meant to read.
int64_t uygulama_kimligi(const std::string& yol) {
  Baglanti c = Baglanti::ac(yol, 1000);
  return tek(c, "PRAGMA application_id").get<int64_t>();
}

// A new file gets this program's mark; an old file of ours without it gets
// it when opened; one with the mark is ours whatever its tables hold.
TEST(Veritabani, UygulamaKimligi) {
  GeciciKlasor k;
  const std::string yeni = k.dosya("yeni/halvoren.db");
  { Veritabani db(yeni); }
  EXPECT_EQ(uygulama_kimligi(yeni), UYGULAMA_KIMLIGI);

  const std::string eski = k.dosya("eski/halvoren.db");
  eski_dosya(eski, ESKI_DOSYAMIZ);
  // An SQLite file whose id was never set reads as 0. That value means "unmarked", not "foreign",
  // so the tables decide.
  EXPECT_EQ(uygulama_kimligi(eski), 0);
  {
    // Opening an older file may print what was copied or added; the text is taken and dropped to
    // keep the test output readable.
    CaptureStdout();
    Veritabani db(eski);
    GetCapturedStdout();
  }
  EXPECT_EQ(uygulama_kimligi(eski), UYGULAMA_KIMLIGI);
  Baglanti c = Baglanti::ac(eski, 1000);
  EXPECT_EQ(tek(c, "SELECT unvan FROM firma"), "Eski Ltd");
  EXPECT_EQ(tek(c, "PRAGMA journal_mode"), "wal");

  const std::string isaretli = k.dosya("isaretli/halvoren.db");
  // One unrelated table and no meta: only the id speaks for this file, and that suffices for the
  // schema to be built into it.
  eski_dosya(isaretli, "PRAGMA application_id=" + std::to_string(UYGULAMA_KIMLIGI) + "; CREATE TABLE x(a);");
  { Veritabani db(isaretli); }
  Baglanti c2 = Baglanti::ac(isaretli, 1000);
  EXPECT_EQ(meta_al(c2, "surum"), VERSION);
}

// The completion of an older file fails half-way: the tables made, the
// columns added and the rows back-filled before the failure are gone, and
// the file is byte for byte what it was.
TEST(Veritabani, TamamlamaBasarisizsaDosyaAyniKalir) {
  {
    // A migration that fails after the columns were added.
    GeciciKlasor k;
    const std::string yol = k.dosya("eski.db");
    eski_dosya(yol, ESKI_DOSYAMIZ);
    const std::string once = dosya_icerigi(yol);
    Baglanti con = Baglanti::ac(yol, 1000);
    // The migration changes a row before it throws, so the check covers data as well as tables and
    // columns.
    const std::vector<Goc> bozuk = {{"bozuk", [](Baglanti& c) {
                                       c.calistir("UPDATE stok SET ad='değişti'");
                                       throw std::runtime_error("göç yarıda kaldı");
                                     }}};
    EXPECT_THROW(sema_uygula(con, bozuk), std::runtime_error);
    // sema_uygula rolls back by itself before the exception leaves it. sema_tamamla, in contrast,
    // leaves the open transaction to its caller.
    EXPECT_FALSE(con.islem_acik());
    EXPECT_EQ(adlar(con, "table"), (std::vector<std::string>{"meta", "firma", "stok"}));
    // The four columns of the old stok table; the ones added before the migration are gone.
    EXPECT_EQ(con.calistir("PRAGMA table_info(stok)").hepsi().size(), 4u);
    // Closed before the bytes are compared, so that no open connection stands between the test and
    // the file's final contents.
    con.kapat();
    EXPECT_EQ(dosya_icerigi(yol), once);
  }
  {
    // Through the start-up itself: an object of the file stands in the way
    // of one of the indexes, so the second run of the script fails.
    GeciciKlasor k;
    const std::string yol = k.dosya("veri/halvoren.db");
    // Tables and indexes share one set of names in SQLite. IF NOT EXISTS passes over an existing
    // index of that name, but a table of that name is still an error, so CREATE INDEX fails late
    // in the run.
    eski_dosya(yol, std::string(ESKI_DOSYAMIZ) + "CREATE TABLE ix_satir_stok_toplam (x);");
    const std::string once = dosya_icerigi(yol);
    CaptureStdout();
    EXPECT_THROW(Veritabani{yol}, VeritabaniHatasi);
    EXPECT_EQ(GetCapturedStdout(), "");  // nothing reported as added
    EXPECT_EQ(dosya_icerigi(yol), once);
    Baglanti con = Baglanti::ac(yol, 1000);
    EXPECT_EQ(adlar(con, "table"), (std::vector<std::string>{"meta", "firma", "stok", "ix_satir_stok_toplam"}));
    EXPECT_EQ(adlar(con, "view"), std::vector<std::string>{});
    // The journal mode is recorded in the file header, outside what a rollback restores. It may
    // therefore be switched to WAL only after the completion has succeeded; an earlier switch
    // would also break the byte comparison above.
    EXPECT_EQ(tek(con, "PRAGMA journal_mode"), "delete");
  }
}

TEST(Veritabani, SuresiGecenOturumlarSilinir) {
  GeciciKlasor k;
  std::string yol = k.dosya("halvoren.db");
  {
    Veritabani db(yol);
    Baglanti con = db.baglan();
    // The sessions refer to user 1, and foreign keys are enforced on this connection, so the user
    // has to exist first.
    con.calistir("INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz) VALUES('a', 'a', 'h', 't')");
    double simdi_ = unix_simdi();
    // No column list: the values depend on the order of the columns in the schema, with the expiry
    // in Unix seconds last. One session ended ten seconds ago, the other runs for another hour.
    con.calistir("INSERT INTO oturum VALUES('eski', 1, NULL, ?)", Json::array({simdi_ - 10}));
    con.calistir("INSERT INTO oturum VALUES('yeni', 1, NULL, ?)", Json::array({simdi_ + 3600}));
    con.commit();
  }
  // Expired sessions are removed when the database is opened, which is why the first object is
  // closed in its own block and a second one is made.
  Veritabani db(yol);
  Baglanti con = db.baglan();
  EXPECT_EQ(con.calistir("SELECT token FROM oturum").hepsi(), Json::parse(R"([{"token":"yeni"}])"));
}

TEST(Meta, OkumaYazma) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  EXPECT_EQ(meta_al(con, "yok"), "");
  EXPECT_EQ(meta_al(con, "yok", "v"), "v");
  meta_yaz(con, "bos", "");
  meta_yaz(con, "sayi", 1);
  // A stored null reads like a missing key and gives the caller's default, whereas a stored empty
  // string is a value and comes back as it is.
  meta_yaz(con, "hic", nullptr);
  meta_yaz(con, "metin", "değer");
  EXPECT_TRUE(con.islem_acik());  // meta_yaz does not commit
  EXPECT_EQ(meta_al(con, "bos", "v"), "");
  // Values are read back as text whatever type was written, so the number 1 returns as "1".
  EXPECT_EQ(meta_al(con, "sayi"), "1");
  EXPECT_EQ(meta_al(con, "hic", "v"), "v");
  meta_yaz(con, "metin", "yeni");  // replaces
  EXPECT_EQ(meta_al(con, "metin"), "yeni");
  con.kapat();  // without a commit nothing stays
  Baglanti yeni = g.baglan();
  EXPECT_EQ(meta_al(yeni, "metin", "yok"), "yok");
  meta_yaz(yeni, "metin", "kalıcı");
  yeni.commit();
  Baglanti ucuncu = g.baglan();
  EXPECT_EQ(meta_al(ucuncu, "metin"), "kalıcı");
}

TEST(Yedekle, TumVeritabaniniKopyalarVeEskisininYerineKoyar) {
  GeciciVeritabani g;
  {
    Baglanti con = g.baglan();
    con.calistir("INSERT INTO firma(unvan) VALUES('Kopyalanan')");
    con.commit();
  }
  std::string hedef = g.klasor().dosya("kopya.db");
  {
    // The target already holds a different database. Its table must be gone afterwards, which
    // shows that the copy replaces the contents and does not merge into them.
    Baglanti eski = Baglanti::ac(hedef, 1000);
    eski.betik("CREATE TABLE baska(x); INSERT INTO baska VALUES(1);");
  }
  Baglanti acik = g.baglan();  // an open reader does not stop the copy
  Sorgu okuyan = acik.calistir("SELECT * FROM firma");
  g->yedekle(hedef);
  Baglanti c = Baglanti::ac(hedef, 1000);
  // The copy works on the whole file, so views and indexes arrive without the schema script being
  // run on the target.
  EXPECT_EQ(adlar(c, "table").size(), 19u);
  EXPECT_EQ(adlar(c, "view").size(), 3u);
  EXPECT_EQ(tek(c, "SELECT COUNT(*) FROM sqlite_master WHERE name='baska'"), Json(0));
  EXPECT_EQ(tek(c, "SELECT unvan FROM firma"), "Kopyalanan");
  EXPECT_EQ(tek(c, "PRAGMA integrity_check"), "ok");
}

TEST(Yedekle, KilitliHedefteSinirliBekler) {
  GeciciVeritabani g;
  std::string hedef = g.klasor().dosya("kilitli.db");
  Baglanti kilit = Baglanti::ac(hedef, 1000);
  kilit.betik("CREATE TABLE x(a);");
  // An exclusive transaction on the target keeps the copy from writing to it for the whole test,
  // so only the time limit can end the wait.
  kilit.calistir("BEGIN EXCLUSIVE");
  auto bas = std::chrono::steady_clock::now();
  try {
    g->yedekle(hedef, std::chrono::milliseconds(600));
    ADD_FAILURE() << "kilitli hedefe kopya geçti";
  } catch (const VeritabaniHatasi& e) {
    // islem() tells a busy or operational failure from the constraint violations that kisit()
    // marks.
    EXPECT_TRUE(e.islem());
    EXPECT_NE(std::string(e.what()).find("meşgul"), std::string::npos) << e.what();
  }
  double sure = std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
  // The limit is 0.6 s. The lower bound shows that the copy really waited and did not give up at
  // the first refusal; the wide upper bound leaves room for a slow machine while still ruling out
  // an endless wait.
  EXPECT_GE(sure, 0.5);
  EXPECT_LT(sure, 5.0);
  kilit.rollback();
}

TEST(Yedekle, KilitBirakilincaTamamlanir) {
  GeciciVeritabani g;
  std::string hedef = g.klasor().dosya("sonra.db");
  std::promise<void> kilitlendi;
  std::thread tutan([&] {
    Baglanti kilit = Baglanti::ac(hedef, 1000);
    kilit.calistir("BEGIN EXCLUSIVE");
    // Signalled only once the lock is held. Without this the copy could finish before the other
    // thread had locked the target, and the test would pass without any waiting.
    kilitlendi.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kilit.rollback();
  });
  kilitlendi.get_future().wait();
  // The lock lasts about 0.4 s against a limit of 10 s, so the copy has to retry and then succeed.
  // EXPECT_NO_THROW also keeps an exception from skipping the join below; destroying a thread that
  // was not joined ends the process.
  EXPECT_NO_THROW(g->yedekle(hedef, std::chrono::seconds(10)));
  tutan.join();
  Baglanti c = Baglanti::ac(hedef, 1000);
  EXPECT_EQ(adlar(c, "table").size(), 19u);
}

}  // namespace
