// The schema script, its application and the completion of older files.
#include "storage/sema.h"

#include <cctype>
#include <regex>
#include <set>

#include "storage/yardimci.h"

// Each table is followed by its indexes. Other subsystems add their indexes
// here, after their table, so that older files get them at the next start.
const std::string SEMA = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  anahtar TEXT PRIMARY KEY,
  deger TEXT
);

CREATE TABLE IF NOT EXISTS firma (
  id INTEGER PRIMARY KEY,
  unvan TEXT NOT NULL,
  yetkili TEXT,
  adres TEXT,
  il TEXT,
  ilce TEXT,
  tel TEXT,
  eposta TEXT,
  web TEXT,
  vergi_dairesi TEXT,
  vergi_no TEXT,
  mersis_no TEXT,
  iban TEXT,
  logo TEXT,
  fatura_notu TEXT,
  varsayilan_kdv REAL DEFAULT 20,
  varsayilan_kasa_id INTEGER,
  aktif INTEGER DEFAULT 1,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS kullanici (
  id INTEGER PRIMARY KEY,
  ad TEXT NOT NULL,
  kullanici_adi TEXT NOT NULL UNIQUE COLLATE NOCASE,
  sifre_hash TEXT NOT NULL,
  tuz TEXT NOT NULL,
  rol TEXT NOT NULL DEFAULT 'kullanici',
  aktif INTEGER DEFAULT 1,
  son_giris TEXT
);

CREATE TABLE IF NOT EXISTS oturum (
  token TEXT PRIMARY KEY,
  kullanici_id INTEGER NOT NULL REFERENCES kullanici(id) ON DELETE CASCADE,
  firma_id INTEGER,
  bitis REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS grup (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  tur TEXT NOT NULL,
  ad TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS cari (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kod TEXT NOT NULL,
  unvan TEXT NOT NULL,
  tur TEXT DEFAULT 'musteri',
  grup_id INTEGER REFERENCES grup(id) ON DELETE SET NULL,
  yetkili TEXT,
  tel TEXT,
  gsm TEXT,
  eposta TEXT,
  adres TEXT,
  il TEXT,
  ilce TEXT,
  vergi_dairesi TEXT,
  vergi_no TEXT,
  iskonto REAL DEFAULT 0,
  vade_gun INTEGER DEFAULT 0,
  risk_limit REAL DEFAULT 0,
  notlar TEXT,
  aktif INTEGER DEFAULT 1,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP,
  UNIQUE(firma_id, kod)
);

CREATE INDEX IF NOT EXISTS ix_cari_grup ON cari(grup_id);

CREATE TABLE IF NOT EXISTS stok (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kod TEXT NOT NULL,
  barkod TEXT,
  ad TEXT NOT NULL,
  grup_id INTEGER REFERENCES grup(id) ON DELETE SET NULL,
  birim TEXT DEFAULT 'Adet',
  kdv REAL DEFAULT 20,
  alis_fiyat REAL DEFAULT 0,
  satis_fiyat REAL DEFAULT 0,
  satis_fiyat2 REAL DEFAULT 0,
  min_stok REAL DEFAULT 0,
  raf TEXT,
  notlar TEXT,
  aktif INTEGER DEFAULT 1,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP,
  UNIQUE(firma_id, kod)
);

CREATE INDEX IF NOT EXISTS ix_stok_barkod ON stok(firma_id, barkod);

CREATE INDEX IF NOT EXISTS ix_stok_grup ON stok(grup_id);

CREATE TABLE IF NOT EXISTS kasa (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kod TEXT NOT NULL,
  ad TEXT NOT NULL,
  aciklama TEXT,
  aktif INTEGER DEFAULT 1,
  UNIQUE(firma_id, kod)
);

CREATE TABLE IF NOT EXISTS banka (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kod TEXT NOT NULL,
  ad TEXT NOT NULL,
  sube TEXT,
  hesap_no TEXT,
  iban TEXT,
  aciklama TEXT,
  aktif INTEGER DEFAULT 1,
  UNIQUE(firma_id, kod)
);

CREATE TABLE IF NOT EXISTS belge (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  tur TEXT NOT NULL,
  yon TEXT NOT NULL,
  no TEXT NOT NULL,
  tarih TEXT NOT NULL,
  saat TEXT,
  vade TEXT,
  cari_id INTEGER REFERENCES cari(id),
  aciklama TEXT,
  teslim_adresi TEXT,
  kdv_dahil INTEGER DEFAULT 0,
  proforma INTEGER DEFAULT 0,
  irsaliyeli INTEGER DEFAULT 0,
  tevkifat_pay INTEGER DEFAULT 0,
  tevkifat_payda INTEGER DEFAULT 10,
  ara_toplam REAL DEFAULT 0,
  iskonto_toplam REAL DEFAULT 0,
  kdv_toplam REAL DEFAULT 0,
  tevkifat_tutar REAL DEFAULT 0,
  genel_toplam REAL DEFAULT 0,
  odenecek REAL DEFAULT 0,
  durum TEXT DEFAULT 'acik',
  kaynak_id INTEGER REFERENCES belge(id) ON DELETE SET NULL,
  olusturan TEXT,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP,
  guncelleme TEXT
);

CREATE INDEX IF NOT EXISTS ix_belge ON belge(firma_id, tur, yon, tarih);

CREATE INDEX IF NOT EXISTS ix_belge_cari ON belge(cari_id);

CREATE INDEX IF NOT EXISTS ix_belge_no ON belge(firma_id, tur, yon, length(no), no);

CREATE INDEX IF NOT EXISTS ix_belge_no_u ON belge(firma_id, tur, yon, no) WHERE no GLOB '*[^ -~]*';

CREATE INDEX IF NOT EXISTS ix_belge_tarih ON belge(firma_id, tarih);

CREATE INDEX IF NOT EXISTS ix_belge_tur_tarih ON belge(firma_id, tur, tarih);

CREATE INDEX IF NOT EXISTS ix_belge_cari_tarih ON belge(firma_id, cari_id, tarih);

CREATE INDEX IF NOT EXISTS ix_belge_kaynak ON belge(kaynak_id);

CREATE INDEX IF NOT EXISTS ix_belge_cari_toplam ON belge(firma_id, tur, cari_id, proforma, durum, yon, odenecek);

CREATE INDEX IF NOT EXISTS ix_belge_stok_toplam ON belge(firma_id, tur, irsaliyeli, proforma, durum, yon);

CREATE TABLE IF NOT EXISTS belge_satir (
  id INTEGER PRIMARY KEY,
  belge_id INTEGER NOT NULL REFERENCES belge(id) ON DELETE CASCADE,
  sira INTEGER,
  stok_id INTEGER REFERENCES stok(id),
  aciklama TEXT,
  miktar REAL DEFAULT 1,
  birim TEXT,
  fiyat REAL DEFAULT 0,
  iskonto_oran REAL DEFAULT 0,
  kdv_oran REAL DEFAULT 20,
  tutar REAL DEFAULT 0,
  kdv_tutar REAL DEFAULT 0
);

CREATE INDEX IF NOT EXISTS ix_satir_belge ON belge_satir(belge_id);

CREATE INDEX IF NOT EXISTS ix_satir_stok ON belge_satir(stok_id);

CREATE INDEX IF NOT EXISTS ix_satir_rapor ON belge_satir(belge_id, stok_id, kdv_oran, miktar, tutar, kdv_tutar);

CREATE INDEX IF NOT EXISTS ix_satir_belge_toplam ON belge_satir(belge_id, stok_id, miktar);

CREATE INDEX IF NOT EXISTS ix_satir_stok_toplam ON belge_satir(stok_id, belge_id, miktar);

CREATE TABLE IF NOT EXISTS stok_hareket (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  tarih TEXT NOT NULL,
  stok_id INTEGER NOT NULL REFERENCES stok(id),
  tur TEXT NOT NULL,
  miktar REAL NOT NULL,
  fiyat REAL DEFAULT 0,
  belge_no TEXT,
  aciklama TEXT,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS ix_stokhar_stok ON stok_hareket(stok_id);

CREATE INDEX IF NOT EXISTS ix_stokhar_toplam ON stok_hareket(firma_id, stok_id, tur, miktar);

CREATE TABLE IF NOT EXISTS cek (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  tur TEXT NOT NULL,
  yon TEXT NOT NULL,
  no TEXT,
  banka TEXT,
  sube TEXT,
  borclu TEXT,
  vade TEXT NOT NULL,
  tutar REAL NOT NULL,
  cari_id INTEGER REFERENCES cari(id),
  durum TEXT DEFAULT 'portfoy',
  ciro_cari_id INTEGER,
  ilk_finans_id INTEGER,
  aciklama TEXT,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS ix_cek_vade ON cek(firma_id, durum, vade);

CREATE TABLE IF NOT EXISTS finans (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  tarih TEXT NOT NULL,
  tur TEXT NOT NULL,
  cari_id INTEGER REFERENCES cari(id),
  hesap_tur TEXT,
  hesap_id INTEGER,
  hedef_tur TEXT,
  hedef_id INTEGER,
  cek_id INTEGER REFERENCES cek(id) ON DELETE SET NULL,
  belge_id INTEGER REFERENCES belge(id) ON DELETE SET NULL,
  tutar REAL NOT NULL,
  odeme_sekli TEXT,
  belge_no TEXT,
  aciklama TEXT,
  olusturan TEXT,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS ix_finans_cari ON finans(cari_id);

CREATE INDEX IF NOT EXISTS ix_finans_hesap ON finans(hesap_tur, hesap_id);

CREATE INDEX IF NOT EXISTS ix_finans_hedef ON finans(hedef_tur, hedef_id);

CREATE INDEX IF NOT EXISTS ix_finans_belge ON finans(belge_id);

)sql"
// Money and stock movements: the money list in date order per company, the
// rows of a cheque (its deletion and the set-null of a deleted cheque), the
// portfolio by due date and the manual stock movements in date order.
// The planner takes an index that gives the date order over one that finds
// the few rows of an account, a document or an item: those get their own
// index in date order too (a document's payments are read by date).
R"sql(
CREATE INDEX IF NOT EXISTS ix_finans_tarih ON finans(firma_id, tarih, id);

CREATE INDEX IF NOT EXISTS ix_finans_cari_tarih ON finans(cari_id, tarih, id);

CREATE INDEX IF NOT EXISTS ix_finans_belge_tarih ON finans(belge_id, tarih) WHERE belge_id IS NOT NULL;

CREATE INDEX IF NOT EXISTS ix_finans_hesap_tarih ON finans(hesap_tur, hesap_id, tarih);

CREATE INDEX IF NOT EXISTS ix_finans_hedef_tarih ON finans(hedef_tur, hedef_id, tarih);

CREATE INDEX IF NOT EXISTS ix_finans_cari_toplam ON finans(firma_id, cari_id, tur, tutar);

CREATE INDEX IF NOT EXISTS ix_finans_hesap_toplam ON finans(firma_id, hesap_tur, hesap_id, tur, tutar);

CREATE INDEX IF NOT EXISTS ix_finans_hedef_toplam ON finans(firma_id, tur, hedef_tur, hedef_id, tutar);
)sql"
// A cash box's or bank account's balance before a date (a statement's
// carry-over) read from this index alone: the range of the account's rows
// before the date, without reading each row from the table.
R"sql(
CREATE INDEX IF NOT EXISTS ix_finans_hesap_devir ON finans(hesap_tur, hesap_id, tarih, firma_id, tur, tutar);

CREATE INDEX IF NOT EXISTS ix_finans_cek ON finans(cek_id) WHERE cek_id IS NOT NULL;

CREATE INDEX IF NOT EXISTS ix_cek_portfoy ON cek(firma_id, vade, id);

CREATE INDEX IF NOT EXISTS ix_stokhar_tarih ON stok_hareket(firma_id, tarih, id);

CREATE INDEX IF NOT EXISTS ix_stokhar_stok_tarih ON stok_hareket(stok_id, tarih, id);
)sql"
// (end of the money and stock movement indexes)
R"sql(

CREATE TABLE IF NOT EXISTS hatirlatma (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kullanici_id INTEGER REFERENCES kullanici(id) ON DELETE CASCADE,
  baslik TEXT NOT NULL,
  tarih TEXT NOT NULL,
  saat TEXT,
  notlar TEXT,
  tutar REAL,
  cari_id INTEGER REFERENCES cari(id) ON DELETE SET NULL,
  tekrar TEXT DEFAULT '',
  herkes INTEGER DEFAULT 0,
  durum TEXT DEFAULT 'acik',
  tamam_tarih TEXT,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS ix_hatirlatma ON hatirlatma(firma_id, durum, tarih);

CREATE TABLE IF NOT EXISTS hatirlatma_ertele (
  kullanici_id INTEGER NOT NULL,
  firma_id INTEGER NOT NULL,
  anahtar TEXT NOT NULL,
  kadar TEXT NOT NULL,
  PRIMARY KEY(kullanici_id, firma_id, anahtar)
);

CREATE TABLE IF NOT EXISTS not_defteri (
  id INTEGER PRIMARY KEY,
  firma_id INTEGER NOT NULL REFERENCES firma(id),
  kullanici_id INTEGER REFERENCES kullanici(id) ON DELETE CASCADE,
  metin TEXT NOT NULL,
  sabit INTEGER DEFAULT 0,
  olusturma TEXT DEFAULT CURRENT_TIMESTAMP,
  guncelleme TEXT
);

CREATE TABLE IF NOT EXISTS sohbet (
  id INTEGER PRIMARY KEY,
  gonderen INTEGER NOT NULL REFERENCES kullanici(id) ON DELETE CASCADE,
  alici INTEGER REFERENCES kullanici(id) ON DELETE CASCADE,
  metin TEXT NOT NULL,
  zaman TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS ix_sohbet_alici ON sohbet(alici, gonderen);

CREATE INDEX IF NOT EXISTS ix_sohbet_kanal ON sohbet(alici, id);

CREATE INDEX IF NOT EXISTS ix_sohbet_gonderen ON sohbet(gonderen, id);

CREATE TABLE IF NOT EXISTS sohbet_okundu (
  kullanici_id INTEGER NOT NULL REFERENCES kullanici(id) ON DELETE CASCADE,
  kanal INTEGER NOT NULL,
  son_id INTEGER DEFAULT 0,
  PRIMARY KEY(kullanici_id, kanal)
);
)sql";

// Named steps that sema_tamamla runs once per file, in list order, after the columns are complete.
// While the list is empty, only tables, columns and indexes are brought up to date.
const std::vector<Goc> GOCLER = {};

namespace {

// The cast matters: isspace takes an unsigned char value or EOF, and a plain char may be negative
// for bytes from 0x80 up.
bool _bosluk(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A text of blanks alone comes out empty, which _ust_virgul_bol and _ifadeler use to drop pieces
// with nothing in them.
std::string _ascii_kirp(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && _bosluk(s[b])) ++b;
  while (e > b && _bosluk(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Works byte by byte and serves only to compare SQL keywords, so the text that is executed keeps
// its own case.
std::string _buyuk(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// SQLite matches column names without regard to ASCII case, so sema_tamamla folds both sides with
// this before it compares them.
std::string _kucuk(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every run of white space made one blank.
std::string _tek_bosluk(std::string_view s) {
  std::string r;
  // A blank is held back until the next other character arrives. Leading blanks are therefore
  // dropped, while a trailing run still leaves one blank through the check after the loop;
  // _indirge trims that one off.
  bool bosluk = false;
  for (char c : s) {
    if (_bosluk(c)) {
      bosluk = true;
      continue;
    }
    if (bosluk && !r.empty()) r += ' ';
    bosluk = false;
    r += c;
  }
  if (bosluk && !r.empty()) r += ' ';
  return r;
}

bool _kelime_harfi(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The definition of a column as it is added to an existing table; sets
// `zaman_damgasi` when the script's definition defaults to CURRENT_TIMESTAMP.
std::string _indirge(const std::string& tanim, bool& zaman_damgasi) {
  using std::regex;
  // Needed only while the static patterns below are built, on the first call; later calls reuse
  // the compiled patterns.
  const auto ic = regex::ECMAScript | regex::icase;
  // ALTER TABLE ADD COLUMN refuses PRIMARY KEY and UNIQUE, so they are cut out. "kullanici_adi
  // TEXT NOT NULL UNIQUE COLLATE NOCASE" ends up as "kullanici_adi TEXT", its NOT NULL going in
  // the last step.
  static const regex anahtar(R"(\bPRIMARY KEY\b|\bUNIQUE\b|\bCOLLATE NOCASE\b)", ic);
  static const regex damga(R"(DEFAULT\s+CURRENT_TIMESTAMP)", ic);
  static const regex bos_degil(R"(\bNOT NULL\b)", ic);
  static const regex varsayilan(R"(\bDEFAULT\b)", ic);
  std::string t = std::regex_replace(tanim, anahtar, "");
  zaman_damgasi = std::regex_search(t, damga);
  // SQLite does not add a column with this default to a table that has rows. The flag set just
  // before tells the caller to fill the existing rows itself.
  t = std::regex_replace(t, damga, "");
  // A NOT NULL column can join a table with rows only if it has a default other than null. So
  // "firma_id INTEGER NOT NULL REFERENCES firma(id)" loses its NOT NULL, while "rol TEXT NOT NULL
  // DEFAULT 'kullanici'" stays whole. This test must follow the removal of the time default, which
  // would otherwise count as a default that is no longer there.
  if (std::regex_search(t, bos_degil) && !std::regex_search(t, varsayilan)) t = std::regex_replace(t, bos_degil, "");
  return _ascii_kirp(_tek_bosluk(t));
}

}  // namespace

// Splits the body of a CREATE TABLE at the commas outside parentheses: "ad TEXT, UNIQUE(firma_id,
// kod)" gives two parts, not three. Quotes and SQL comments are not recognised, so the schema's
// table bodies must keep commas and unpaired parentheses out of them.
std::vector<std::string> _ust_virgul_bol(std::string_view metin) {
  std::vector<std::string> parcalar;
  int derinlik = 0;
  size_t bas = 0;
  auto ekle = [&](size_t son) {
    std::string p = _ascii_kirp(metin.substr(bas, son - bas));
    // Empty parts, as from a doubled or trailing comma, are left out.
    if (!p.empty()) parcalar.push_back(std::move(p));
  };
  for (size_t i = 0; i < metin.size(); ++i) {
    char c = metin[i];
    if (c == '(') {
      ++derinlik;
    } else if (c == ')') {
      --derinlik;
    } else if (c == ',' && derinlik == 0) {
      ekle(i);
      bas = i + 1;
    }
  }
  // The last part has no comma after it and is added here.
  ekle(metin.size());
  return parcalar;
}

// Reads tables and columns out of the script text itself, so that the script stays the one place
// where a column is declared: a column added to a CREATE TABLE there reaches older files through
// sema_tamamla with no further list to keep. The statement must be spelled exactly like the prefix
// below, with single blanks and in capitals, or the table is passed over.
std::vector<SemaTablosu> sema_tablolari(std::string_view sema) {
  std::string_view metin = sema.empty() ? std::string_view(SEMA) : sema;
  static const std::string_view ONEK = "CREATE TABLE IF NOT EXISTS ";
  std::vector<SemaTablosu> tablolar;
  // Each "CREATE TABLE IF NOT EXISTS name (body);" with the shortest body up
  // to the next ");".
  for (size_t p = metin.find(ONEK); p != std::string_view::npos; p = metin.find(ONEK, p + 1)) {
    size_t i = p + ONEK.size();
    size_t ad_bas = i;
    while (i < metin.size() && _kelime_harfi(metin[i])) ++i;
    // A match without a name, or without a parenthesis or an end further down, is skipped; the
    // search goes on one character after its start.
    if (i == ad_bas) continue;
    std::string ad(metin.substr(ad_bas, i - ad_bas));
    while (i < metin.size() && _bosluk(metin[i])) ++i;
    if (i >= metin.size() || metin[i] != '(') continue;
    size_t govde_bas = i + 1;
    // The first ");" ends the body, so none may occur inside it. "UNIQUE(firma_id, kod)" as the
    // last entry does no harm, because a line break stands between its parenthesis and the closing
    // one.
    size_t son = metin.find(");", govde_bas);
    if (son == std::string_view::npos) continue;
    SemaTablosu t;
    t.ad = ad;
    for (const std::string& parca : _ust_virgul_bol(metin.substr(govde_bas, son - govde_bas))) {
      // The first word ends at a blank or a parenthesis, so "UNIQUE(firma_id, kod)" yields UNIQUE
      // and "PRIMARY KEY(kullanici_id, kanal)" yields PRIMARY.
      size_t k = 0;
      while (k < parca.size() && !_bosluk(parca[k]) && parca[k] != '(') ++k;
      std::string ilk = _buyuk(parca.substr(0, k));
      // Table constraints are not columns and are left out. A constraint added to the script later
      // therefore reaches new tables only; an existing table does not get it from sema_tamamla.
      if (ilk == "UNIQUE" || ilk == "PRIMARY" || ilk == "FOREIGN" || ilk == "CHECK" || ilk == "CONSTRAINT") continue;
      size_t a = 0;
      while (a < parca.size() && !_bosluk(parca[a])) ++a;
      // The definition keeps the column name in front, the form that ADD COLUMN expects: the pair
      // for `kdv` in `stok` is "kdv" and "kdv REAL DEFAULT 20".
      t.sutunlar.emplace_back(parca.substr(0, a), _tek_bosluk(parca));
    }
    tablolar.push_back(std::move(t));
    // Continues the search behind this body rather than inside it.
    p = son;
  }
  return tablolar;
}

// Adds the columns that the script has and the file lacks, then runs the pending steps of
// `gocler`. The tables, `meta` among them, must already exist, which sema_uygula ensures by
// running the script first. The answer lists what was done, as "table.column" for a column and
// "goc:name" for a step; it is empty when the file was up to date. No transaction is opened here,
// so the caller's covers the work.
std::vector<std::string> sema_tamamla(Baglanti& con, const std::vector<Goc>& gocler) {
  std::vector<std::string> rapor;
  for (const SemaTablosu& t : sema_tablolari()) {
    std::set<std::string> var;
    Sorgu q = con.calistir("PRAGMA table_info(" + t.ad + ")");
    while (auto s = q.satir()) var.insert(_kucuk(metni((*s)["name"])));
    for (const auto& [ad, tanim] : t.sutunlar) {
      // Only presence is compared: a column whose type or default differs from the script is left
      // as it is, and so is one that the script no longer has.
      if (var.count(_kucuk(ad))) continue;
      bool damga = false;
      std::string indirgenmis = _indirge(tanim, damga);
      con.calistir("ALTER TABLE " + t.ad + " ADD COLUMN " + indirgenmis);
      // Rows that existed before hold null in the new column, so they get the time of the
      // completion in place of their unknown creation time. The column itself was added without a
      // default.
      if (damga) con.calistir("UPDATE " + t.ad + " SET " + ad + "=CURRENT_TIMESTAMP WHERE " + ad + " IS NULL");
      rapor.push_back(t.ad + "." + ad);
    }
  }
  // These run after every table has its columns, so a step may use any column of the script. It
  // may not count on every index, since those over newly added columns come with the second run of
  // the script in sema_uygula.
  for (const auto& [ad, islem] : gocler) {
    // The row "goc_" plus the name marks a step as done. Names must therefore be unique and stay
    // unchanged: a renamed step would run again, and a second one under a used name would not run
    // at all.
    if (con.calistir("SELECT 1 FROM meta WHERE anahtar=?", Json::array({"goc_" + ad})).satir()) continue;
    islem(con);
    // Written only after the step has returned, so a step that throws is not marked and is tried
    // again at the next call. Inside one transaction the step and its mark are kept or undone
    // together.
    con.calistir("INSERT OR REPLACE INTO meta(anahtar, deger) VALUES(?, ?)",
                 Json::array({"goc_" + ad, simdi().iso_saniye()}));
    rapor.push_back("goc:" + ad);
  }
  return rapor;
}

namespace {

// Runs the statements of `metin` (separated by ";") one by one on `con`.
// With `dusur`, an operational failure of an index statement is dropped.
void _ifadeler(Baglanti& con, std::string_view metin, bool dusur) {
  size_t bas = 0;
  // The bound includes metin.size(), where `bas` stands after a final ";"; the piece found there
  // is empty and skipped. Once the last piece is taken, `bas` is size + 1 and the loop ends.
  while (bas <= metin.size()) {
    // Every ";" ends a statement, even one in a string literal, an SQL comment or a trigger body,
    // so scripts given to this function must not contain such.
    size_t son = metin.find(';', bas);
    if (son == std::string_view::npos) son = metin.size();
    std::string parca = _ascii_kirp(metin.substr(bas, son - bas));
    bas = son + 1;
    if (parca.empty()) continue;
    // With `dusur` set, a failure is passed over only if the error reports itself as operational
    // and the trimmed statement begins with CREATE INDEX. "CREATE UNIQUE INDEX" does not match
    // that beginning, so its failure is thrown, as is that of a CREATE TABLE.
    try {
      con.calistir(parca);
    } catch (const VeritabaniHatasi& e) {
      // An index over a column that an older table still lacks: the second
      // run creates it once the completion has added the column.
      if (!(dusur && e.islem() && _buyuk(parca).rfind("CREATE INDEX", 0) == 0)) throw;
    }
  }
}

}  // namespace

// Neither opens nor ends a transaction. When a statement fails, the exception leaves at once and
// the statements before it remain for the caller to roll back.
void islemde_betik(Baglanti& con, std::string_view betik) { _ifadeler(con, betik, false); }

// Brings a new or an older file to the state of the script in three steps whose order matters. If
// an older `finans` lacks `belge_id`, the first run cannot create ix_finans_belge and passes over
// it, sema_tamamla adds the column, and the second run creates the index. The IF NOT EXISTS in the
// script lets it run twice, and again at later starts, without touching what is already there. The
// result is the report of sema_tamamla.
std::vector<std::string> sema_uygula(Baglanti& con, const std::vector<Goc>& gocler) {
  // Everything happens in one transaction, the caller's when one is open
  // (it commits), else one of its own, committed at the end. DDL is
  // transactional in SQLite, so a failure leaves no table, column or index
  // of this application behind once the transaction is rolled back.
  const bool kendi = !con.islem_acik();
  // SQLite refuses a BEGIN inside an open transaction, so one is started only when the caller has
  // none.
  if (kendi) con.calistir("BEGIN");
  try {
    _ifadeler(con, SEMA, true);
    std::vector<std::string> rapor = sema_tamamla(con, gocler);
    // No failure is passed over this time: all columns are present now, so an index that still
    // cannot be created is a real error and undoes the whole update.
    _ifadeler(con, SEMA, false);
    if (kendi) con.commit();
    return rapor;
  } catch (...) {
    // Only a transaction begun here is rolled back. A caller with its own gets the exception with
    // that transaction still in its hands and has to roll it back, or the changes made so far
    // could be committed.
    if (kendi) con.rollback();
    throw;
  }
}
