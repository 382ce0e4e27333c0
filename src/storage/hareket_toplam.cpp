// Movement totals per card from the source tables (see hareket_toplam.h).
// Every condition and amount below is the matching view branch's, taken
// from the same rules (storage/defter_kurallari.h); a test compares the
// lean and the view-based totals on random books.
#include "storage/hareket_toplam.h"

#include "storage/defter_kurallari.h"

#include <stdexcept>

namespace {

// " AND <sutun> <metin>" for a set filter text, else nothing.
std::string _ve(const std::string& sutun, const std::string& metin) {
  return metin.empty() ? std::string() : " AND " + sutun + " " + metin;
}

std::string _kosullar(const ToplamSuzgeci& s, const std::string& kimlik, const std::string& tarih) {
  return _ve(kimlik, s.kimlik) + _ve(tarih, s.tarih);
}

// The two grouped branches added up per card.
std::string _birlestir(const std::string& kimlik, const std::string& a, const std::string& b, const std::string& dal1,
                       const std::string& dal2) {
  return "SELECT " + kimlik + ", SUM(" + a + ") AS " + a + ", SUM(" + b + ") AS " + b + " FROM (" + dal1 +
         " UNION ALL " + dal2 + ") GROUP BY " + kimlik;
}

}  // namespace

std::string cari_toplam_sql(const ToplamSuzgeci& s) {
  // Over every account the sums are merged in the program (see
  // hareket_toplami_kaydet).
  if (s.kimlik.empty() && s.tarih.empty()) return "SELECT cari_id, borc, alacak FROM cari_toplamlari(:fid)";
  // Real, uncancelled invoices with an account; money rows with an account.
  const std::string belge =
      "SELECT b.cari_id AS cari_id,"
      " SUM(" + kural_tutari(CIKIS_YONU, "b.odenecek") + ") AS borc,"
      " SUM(" + kural_tutari(GIRIS_YONU, "b.odenecek") + ") AS alacak"
      " FROM belge b WHERE b.firma_id=:fid AND " + CARI_BELGESI + " AND b.cari_id IS NOT NULL" +
      _kosullar(s, "b.cari_id", "b.tarih") + " GROUP BY b.cari_id";
  const std::string finans =
      "SELECT f.cari_id,"
      " SUM(" + kural_tutari(CARI_BORC_TURU, "f.tutar") + "),"
      " SUM(" + kural_tutari(CARI_ALACAK_TURU, "f.tutar") + ")"
      " FROM finans f WHERE f.firma_id=:fid AND f.cari_id IS NOT NULL" +
      _kosullar(s, "f.cari_id", "f.tarih") + " GROUP BY f.cari_id";
  return _birlestir("cari_id", "borc", "alacak", belge, finans);
}

std::string hesap_toplam_sql(std::string_view hesap_tur, const ToplamSuzgeci& s) {
  if (hesap_tur != "kasa" && hesap_tur != "banka") throw std::invalid_argument("hesap türü kasa ya da banka olmalı");
  const std::string tur(hesap_tur);
  // The account a money row moves; the target of a transfer.
  const std::string kendi =
      "SELECT f.hesap_id AS hesap_id,"
      " SUM(" + kural_tutari(HESAP_GIRIS_TURU, "f.tutar") + ") AS giris,"
      " SUM(" + kural_tutari(HESAP_CIKIS_TURU, "f.tutar") + ") AS cikis"
      " FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur='" + tur + "' AND f.hesap_id IS NOT NULL" +
      _kosullar(s, "f.hesap_id", "f.tarih") + " GROUP BY f.hesap_id";
  const std::string hedef =
      "SELECT f.hedef_id, SUM(f.tutar), SUM(0)"
      " FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_tur='" + tur +
      "' AND f.hedef_id IS NOT NULL" + _kosullar(s, "f.hedef_id", "f.tarih") + " GROUP BY f.hedef_id";
  return _birlestir("hesap_id", "giris", "cikis", kendi, hedef);
}

// Over every item the documents are read first, in index order, each with
// its lines through their covering index; the grouping then sorts the
// lines once. Reading the lines by item instead would look each line's
// document up at random, several times slower on large books. For a few
// items the lines are reached by item and their documents by id.
constexpr const char* BELGEDEN = "belge b CROSS JOIN belge_satir s ON b.id=s.belge_id";
constexpr const char* SATIRDAN = "belge_satir s JOIN belge b ON b.id=s.belge_id";

std::string stok_toplam_sql(const ToplamSuzgeci& s) {
  // Over every item the sums are merged in the program (see
  // hareket_toplami_kaydet).
  if (s.kimlik.empty() && s.tarih.empty()) return "SELECT stok_id, giris, cikis FROM stok_toplamlari(:fid)";
  // Lines of uncancelled, real invoices not made from a waybill, and of
  // waybills; every manual movement.
  const std::string belge =
      "SELECT s.stok_id AS stok_id,"
      " SUM(" + kural_tutari(GIRIS_YONU, "s.miktar") + ") AS giris,"
      " SUM(" + kural_tutari(CIKIS_YONU, "s.miktar") + ") AS cikis"
      " FROM " + std::string(s.kimlik.empty() ? BELGEDEN : SATIRDAN) +
      " WHERE s.stok_id IS NOT NULL AND b.firma_id=:fid AND " + STOK_BELGESI +
      _kosullar(s, "s.stok_id", "b.tarih") + " GROUP BY s.stok_id";
  const std::string el =
      "SELECT h.stok_id,"
      " SUM(" + kural_tutari(STOK_GIRIS_TURU, "h.miktar") + "),"
      " SUM(" + kural_tutari(STOK_CIKIS_TURU, "h.miktar") + ")"
      " FROM stok_hareket h WHERE h.firma_id=:fid" +
      _kosullar(s, "h.stok_id", "h.tarih") + " GROUP BY h.stok_id";
  return _birlestir("stok_id", "giris", "cikis", belge, el);
}

// ---------------------------------------------------------------------------
// stok_toplamlari: the stock totals merged in the program.

#include <sqlite3.h>

#include "storage/baglanti.h"
#include "storage/hata.h"
#include "storage/paralel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_set>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// One column's SUM() of the current row of `st`, NULL left out.
void _sutun_ekle(SqlToplami& t, sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: t.tam_ekle(sqlite3_column_int64(st, i)); return;
    default: t.ekle(sqlite3_column_double(st, i)); return;
  }
}

void _sonuc(const SqlToplami& t, sqlite3_context* ctx) {
  if (t.adet == 0) return sqlite3_result_null(ctx);
  if (!t.yaklasik) return sqlite3_result_int64(ctx, t.tam);
  sqlite3_result_double(ctx, t.deger());
}

// The two sums of one card: in and out (stock), debit and credit (account).
struct KartSatiri {
  SqlToplami artiran, azaltan;  // in and out (stock), debit and credit (account)
  // Which of a kind's two sources first gave the card a row: 0 the
  // documents (their lines, for the stock), 1 only the second source (the
  // manual movements, the money rows). The rows of a sum come in an order
  // that follows from it (see _sira_anahtari).
  uint8_t sinif = 0;
  // Column `i` of the current row of `st` to the sum of its direction
  // (KuralYonu), or to neither; the other sums get a 0, as the grouped
  // statements' CASE ... ELSE 0 gives them.
  void ekle(int yon, sqlite3_stmt* st, int i) {
    if (yon == YON_ARTIRAN) _sutun_ekle(artiran, st, i); else artiran.sifir_ekle();
    if (yon == YON_AZALTAN) _sutun_ekle(azaltan, st, i); else azaltan.sifir_ekle();
  }
};

// A prepared statement finalized on every way out.
struct Ifade {
  sqlite3_stmt* st = nullptr;
  Ifade(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  ~Ifade() { sqlite3_finalize(st); }
  Ifade(const Ifade&) = delete;
  Ifade& operator=(const Ifade&) = delete;
};

// The totals of one company and period, with what they were computed
// from: the arguments and the state of the database at that time.
struct Sonuc {
  std::string anahtar;        // fid, bas and son as text
  std::optional<int64_t> fid;  // over every date, for a whole-number company
  int64_t degisiklik = -1;    // sqlite3_total_changes64 of the connection
  unsigned surum = 0;         // the file's data version
  uint64_t geri_alma = 0;     // the connection's rollbacks so far
  uint64_t islem = 0;         // the connection's commits so far
  int64_t kanca_satir = 0;    // rows the connection's pre-update hook saw so far
  int64_t sema = -1;          // the schema version, as the hooks' column places were read
  std::vector<std::pair<int64_t, KartSatiri>> satirlar;
  // The rows by card id; shared by totals brought up to date whose cards
  // kept their places.
  using Yerler = std::unordered_map<int64_t, size_t>;
  std::shared_ptr<Yerler> yer = std::make_shared<Yerler>();
  std::vector<std::pair<int64_t, int64_t>> sinirlar;  // the parts' bounds the rows are ordered by
  bool bos_kimlik = false;    // a row for the movements without an item
  KartSatiri bos_satir;
  // The rows stand in the order _sira_anahtari gives them (checked after
  // each full sum over every date), so that cards summed again one by one
  // take the places a full sum gives them.
  bool artimli = false;
  // Summed inside a transaction that had written: a savepoint rolled back
  // since would tell no counter, so they serve no second time as they are.
  bool yazarken = false;
};

// What a connection wrote since its totals were summed, for one kind of
// card: the cards whose rows changed and (stock) the documents whose
// changes move all the items of their lines. `islem_*` are those of the
// open transaction, summed again as long as it lasts: a savepoint rolled
// back takes back what a sum inside the transaction saw.
struct Kirli {
  std::unordered_set<int64_t> kart, belge, islem_kart, islem_belge;
  // More than is worth keeping, or a change whose card was not told: since
  // the last sum, and in the open transaction.
  bool tasti = false, islem_tasti = false;
  static constexpr size_t SINIR = 512;

  void tas() { tasti = islem_tasti = true; }
  void kart_ekle(int64_t id) {
    kart.insert(id);
    islem_kart.insert(id);
    if (islem_kart.size() > SINIR) tas();
  }
  void belge_ekle(int64_t id) {
    belge.insert(id);
    islem_belge.insert(id);
    if (islem_belge.size() > SINIR) tas();
  }
  // No transaction that wrote is open: what the last one wrote is in the
  // cards since the last sum.
  void islem_bitti() {
    islem_kart.clear();
    islem_belge.clear();
    islem_tasti = false;
  }
  // After a sum: everything is in; what the open transaction wrote stays.
  void temizle() {
    kart.clear();
    belge.clear();
    tasti = false;
  }
};

// Keys of the dashboard's sums touched since they were summed, kept as
// Kirli keeps cards: `islem` those of the open transaction.
template <class K>
struct KirliKume {
  std::set<K> kume, islem;
  bool tasti = false, islem_tasti = false;

  void tas() { tasti = islem_tasti = true; }
  void ekle(const K& k) {
    kume.insert(k);
    islem.insert(k);
    if (islem.size() > Kirli::SINIR) tas();
  }
  void islem_bitti() {
    islem.clear();
    islem_tasti = false;
  }
  void temizle() {
    kume.clear();
    tasti = false;
  }
  bool tasmis() const { return tasti || islem_tasti || kume.size() + islem.size() > Kirli::SINIR; }
  std::set<K> hepsi() const {
    std::set<K> h = kume;
    h.insert(islem.begin(), islem.end());
    return h;
  }
};
// A cash or bank group: hesap_tur, hesap_id, tur.
using GrupAnahtari = std::tuple<std::string, int64_t, std::string>;

// The state of the database kept sums were summed at (see Sonuc).
struct Durum {
  std::string anahtar;
  int64_t degisiklik = -1;
  unsigned surum = 0;
  uint64_t geri_alma = 0;
  uint64_t islem = 0;
  int64_t kanca_satir = 0;
  int64_t sema = -1;
  bool artimli = false;   // may be brought up to date key by key
  bool yazarken = false;  // summed inside a transaction that had written
};
template <class T>
struct Tutulan {
  Durum durum;
  std::shared_ptr<const T> veri;
  int64_t fid = 0;
  std::string alt;  // the days' first (gun_toplamlari)
};

// The place of a column in a watched table, -1 when the table is unknown,
// with the table's count of columns to check it against.
struct SutunYeri {
  int sira = -1, adet = -1;
};

struct Tablo;

// What the hooks of one connection count and collect: its commits and
// rollbacks, the rows its writes changed, and the cards they touched.
// Shared by the connection's modules and hooks.
struct Izler {
  uint64_t geri_alma = 0;
  uint64_t islem = 0;
  int64_t satir = 0;
  bool kanca = false;  // the pre-update hook is there (the library has it)
  int64_t sema = -1;   // the schema version the places below were read at
  SutunYeri belge_cari, satir_stok, finans_cari, hareket_stok;
  SutunYeri belge_tarih, finans_hesap_tur, finans_hesap_id, finans_tur;
  Kirli stok, cari;
  // The dashboard's sums: cash and bank groups, transfers (one key, 0),
  // invoice days.
  KirliKume<GrupAnahtari> hesap_grup;
  KirliKume<int> virman;
  KirliKume<std::string> gun;
  Tutulan<HesapGruplari> hesap;
  Tutulan<GunToplamlari> gunler;
  // The connection's tables of totals (toplamlari_guncelle brings them up
  // to date).
  std::vector<Tablo*> tablolar;
};

// The table keeps the connection its statements run on and the last
// totals computed, used again while the database has not changed: a join
// looks an item up once per card.
struct Tur;

// What a connection's table module is registered with: its kind of card and
// what the connection's hooks count. A rolled-back transaction changes
// neither the data version nor the change count back, so totals computed
// inside it are told apart from the books as they are by the count of
// rollbacks, which the connection's rollback hook raises.
struct ModulVerisi {
  const Tur* tur;
  std::shared_ptr<Izler> izler;
};

struct Tablo {
  sqlite3_vtab taban{};
  sqlite3* db = nullptr;
  const Tur* tur = nullptr;
  Izler* izler = nullptr;
  std::shared_ptr<const Sonuc> son;
};

struct Imlec {
  sqlite3_vtab_cursor taban{};
  std::shared_ptr<const Sonuc> sonuc;
  size_t i = 0, bitis = 0;  // rows [i, bitis) of sonuc->satirlar, then the NULL row
  bool bos_var = false;
};

// Columns: the card's id, its two sums, then the arguments fid, bas, son.
enum { S_STOK, S_GIRIS, S_CIKIS, S_FID, S_BAS, S_SON };
constexpr int TEK_STOK = 8;  // idxNum bit: one item, by the last argument

using Toplayici = int (*)(sqlite3_vtab*, sqlite3*, sqlite3_value*, sqlite3_value*, sqlite3_value*, Sonuc&);
// Brings totals over every date up to the connection's state by summing
// again the cards in the set (and, stock, the items of the documents'
// lines): `eski` plus the cards summed again, in `yeni`.
using Yenileyici = int (*)(sqlite3_vtab*, sqlite3*, sqlite3_value*, const Sonuc& eski, const Kirli&, Sonuc& yeni);

// A kind of card: its table's declaration, how its totals are summed, and
// how they are brought up to date card by card.
struct Tur {
  const char* ad;  // the function's name
  const char* sema;
  Toplayici topla;
  Yenileyici yenile;
  Kirli Izler::*kirli;
};

int _baglan(sqlite3* db, void* veri, int, const char* const*, sqlite3_vtab** tab, char**) {
  const auto* mv = static_cast<const ModulVerisi*>(veri);
  int rc = sqlite3_declare_vtab(db, mv->tur->sema);
  if (rc != SQLITE_OK) return rc;
  auto* t = new (std::nothrow) Tablo();
  if (!t) return SQLITE_NOMEM;
  t->db = db;
  t->tur = mv->tur;
  t->izler = mv->izler.get();
  t->izler->tablolar.push_back(t);
  *tab = &t->taban;
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  return SQLITE_OK;
}

int _ayril(sqlite3_vtab* tab) {
  Tablo* t = reinterpret_cast<Tablo*>(tab);
  auto& v = t->izler->tablolar;
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
  delete t;
  return SQLITE_OK;
}

// The arguments are taken by equality only; idxNum has bit k set when
// argument k (fid, bas, son) is given, passed in that order, and TEK_STOK
// when an equality on stok_id comes last.
int _en_iyi(sqlite3_vtab*, sqlite3_index_info* ii) {
  int yer[3] = {-1, -1, -1};
  int stok = -1;
  for (int k = 0; k < ii->nConstraint; ++k) {
    const auto& c = ii->aConstraint[k];
    if (c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (c.iColumn == S_STOK) {
      if (c.usable) stok = k;
      continue;
    }
    if (c.iColumn < S_FID) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    yer[c.iColumn - S_FID] = k;
  }
  if (yer[0] < 0) return SQLITE_CONSTRAINT;
  int sira = 0, maske = 0;
  for (int a = 0; a < 3; ++a) {
    if (yer[a] < 0) continue;
    ii->aConstraintUsage[yer[a]].argvIndex = ++sira;
    ii->aConstraintUsage[yer[a]].omit = 1;
    maske |= 1 << a;
  }
  if (stok >= 0) {
    ii->aConstraintUsage[stok].argvIndex = ++sira;
    ii->aConstraintUsage[stok].omit = 1;
    maske |= TEK_STOK;
    ii->estimatedCost = 10;
    ii->estimatedRows = 1;
    ii->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
  } else {
    ii->estimatedCost = 1e7;
    ii->estimatedRows = 10000;
  }
  ii->idxNum = maske;
  return SQLITE_OK;
}

int _ac(sqlite3_vtab*, sqlite3_vtab_cursor** im) {
  auto* c = new (std::nothrow) Imlec();
  if (!c) return SQLITE_NOMEM;
  *im = &c->taban;
  return SQLITE_OK;
}

int _kapat(sqlite3_vtab_cursor* im) {
  delete reinterpret_cast<Imlec*>(im);
  return SQLITE_OK;
}

int _hata(sqlite3_vtab* tab, sqlite3* db) {
  sqlite3_free(tab->zErrMsg);
  tab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
  return SQLITE_ERROR;
}

// Binds the company and the date bounds to the named parameters of `st`.
void _bagla(sqlite3_stmt* st, sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son) {
  sqlite3_bind_value(st, sqlite3_bind_parameter_index(st, ":fid"), fid);
  if (bas) sqlite3_bind_value(st, sqlite3_bind_parameter_index(st, ":bas"), bas);
  if (son) sqlite3_bind_value(st, sqlite3_bind_parameter_index(st, ":son"), son);
}

std::string _metin(sqlite3_value* v) {
  if (!v) return "-";
  const unsigned char* t = sqlite3_value_text(v);
  return std::to_string(sqlite3_value_type(v)) + ":" + (t ? reinterpret_cast<const char*>(t) : "");
}

// Every card by id, for the lookups of a join.
void _dizinle(Sonuc& r) {
  r.yer = std::make_shared<Sonuc::Yerler>();
  r.yer->reserve(r.satirlar.size());
  for (size_t i = 0; i < r.satirlar.size(); ++i) r.yer->emplace(r.satirlar[i].first, i);
}

using KartSatirlari = std::vector<std::pair<int64_t, KartSatiri>>;

// The bounds of the parts a sum is cut into by card id: PARALEL_PARCA
// ranges, the first open below and the last open above, so that every id
// falls in exactly one. They are the quantiles of the card ids `sutun` of
// rows of `tablo` taken at even steps of its rowids, so that each part
// reads about as many rows, however unevenly the rows fall on the cards.
// Where a part ends changes no sum, only how long the parts take.
std::vector<std::pair<int64_t, int64_t>> _parcalar(sqlite3* db, const char* tablo, const char* sutun) {
  constexpr int ORNEK = 128;
  std::vector<int64_t> ornekler;
  if (const auto aralik = kimlik_araligi(db, tablo)) {
    const auto [alt, ust] = *aralik;
    Ifade o(db, std::string("SELECT ") + sutun + " FROM " + tablo + " WHERE rowid>=?1 AND " + sutun +
                    " IS NOT NULL ORDER BY rowid LIMIT 1");
    if (!o.st) throw VeritabaniHatasi(sqlite3_errcode(db), sqlite3_errmsg(db));
    const __int128 genislik = __int128(ust) - alt;
    for (int i = 0; i < ORNEK; ++i) {
      sqlite3_bind_int64(o.st, 1, int64_t(alt + genislik * i / ORNEK));
      const int rc = sqlite3_step(o.st);
      if (rc == SQLITE_ROW) ornekler.push_back(sqlite3_column_int64(o.st, 0));
      else if (rc != SQLITE_DONE) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
      sqlite3_reset(o.st);
    }
  }
  std::sort(ornekler.begin(), ornekler.end());
  // The first id of each part but the first.
  std::vector<int64_t> ilkler;
  if (!ornekler.empty())
    for (int i = 1; i < PARALEL_PARCA; ++i) ilkler.push_back(ornekler[ornekler.size() * size_t(i) / PARALEL_PARCA]);
  return sinirli_parcalar(ilkler);
}

// The parts' cards, ranges in order, as one result; the cards of the
// parts are apart.
void _parcalari_birlestir(std::vector<KartSatirlari>& parcalar, Sonuc& r) {
  size_t n = 0;
  for (const auto& p : parcalar) n += p.size();
  r.satirlar.reserve(n);
  for (auto& p : parcalar)
    for (auto& k : p) r.satirlar.push_back(std::move(k));
  _dizinle(r);
}

// The card `id` of `r`, added when new as one of the second source.
KartSatiri& _kart(Sonuc& r, int64_t id) {
  auto [it, yeni] = r.yer->try_emplace(id, r.satirlar.size());
  if (yeni) {
    r.satirlar.emplace_back(id, KartSatiri{});
    r.satirlar.back().second.sinif = 1;
  }
  return r.satirlar[it->second].second;
}

int _hata_metni(sqlite3_vtab* tab, int rc, const std::string& m) {
  sqlite3_free(tab->zErrMsg);
  tab->zErrMsg = sqlite3_mprintf("%s", m.c_str());
  return rc;
}

// The function's arguments, copied for the parts: a part on another
// connection in another thread binds its own copies, as reading the
// caller's values may change their representation.
struct Degerler {
  std::vector<sqlite3_value*> v;
  ~Degerler() {
    for (sqlite3_value* x : v) sqlite3_value_free(x);
  }
  sqlite3_value* kopya(sqlite3_value* x) {
    if (!x) return nullptr;
    sqlite3_value* k = sqlite3_value_dup(x);
    if (!k) throw std::bad_alloc();
    v.push_back(k);
    return k;
  }
  // The arguments for every part: part 0 (the caller's thread) takes the
  // caller's own, the others copies.
  struct Bag {
    sqlite3_value *fid, *bas, *son;
  };
  std::vector<Bag> parcalara(sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son) {
    std::vector<Bag> b;
    for (int i = 0; i < PARALEL_PARCA; ++i)
      b.push_back(i == 0 ? Bag{fid, bas, son} : Bag{kopya(fid), kopya(bas), kopya(son)});
    return b;
  }
};

// Whatever the statements of a sum call for: SQLITE_NOMEM for memory,
// SQLITE_ERROR for the rest, never an exception through SQLite.
template <class F>
int _korumali(sqlite3_vtab* tab, F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    return _hata_metni(tab, SQLITE_ERROR, e.what());
  }
}

// Document line directions for the stock totals: what a chosen document's
// lines add to (KuralYonu: in, out, or YON_HICBIRI neither; see
// KartSatiri::ekle), by document id; YON_YOK for a document not chosen.
class BelgeYonleri {
 public:
  void ekle(int64_t id, uint8_t yon) { liste_.emplace_back(id, yon ? yon : uint8_t(YON_HICBIRI)); }
  bool bos() const { return liste_.empty() && duz_.empty(); }
  // After the last ekle: ids close together (as one file's are) get a
  // plain table.
  void hazirla() {
    if (liste_.empty()) return;
    if (!std::is_sorted(liste_.begin(), liste_.end())) std::sort(liste_.begin(), liste_.end());
    alt_ = liste_.front().first;
    const uint64_t genislik = uint64_t(liste_.back().first) - uint64_t(alt_);
    if (genislik >= DUZ_SINIR) return;
    duz_.assign(size_t(genislik) + 1, 0);
    for (const auto& [id, yon] : liste_) duz_[size_t(uint64_t(id) - uint64_t(alt_))] = yon;
    liste_ = {};
  }
  uint8_t operator()(int64_t id) const {
    if (!duz_.empty()) {
      const uint64_t i = uint64_t(id) - uint64_t(alt_);
      return i < duz_.size() ? duz_[size_t(i)] : 0;
    }
    auto it = std::lower_bound(liste_.begin(), liste_.end(), std::pair<int64_t, uint8_t>(id, 0));
    return it != liste_.end() && it->first == id ? it->second : 0;
  }

 private:
  static constexpr uint64_t DUZ_SINIR = uint64_t(1) << 26;
  std::vector<std::pair<int64_t, uint8_t>> liste_;
  std::vector<uint8_t> duz_;
  int64_t alt_ = 0;
};

// The lines of the items with ids in [alt, ust] through their covering
// index (stok_id, belge_id, miktar): an item's lines arrive together, in
// document order, as the grouped statement adds them.
int _stok_parcasi(sqlite3* db, const BelgeYonleri& yonler, int64_t alt, int64_t ust, KartSatirlari& sonuc) {
  Ifade q(db,
          "SELECT stok_id, belge_id, miktar FROM belge_satir INDEXED BY ix_satir_stok_toplam"
          " WHERE stok_id BETWEEN ?1 AND ?2");
  if (!q.st) return SQLITE_ERROR;
  sqlite3_bind_int64(q.st, 1, alt);
  sqlite3_bind_int64(q.st, 2, ust);
  KartSatiri* t = nullptr;
  int64_t son_kart = 0;
  int rc;
  while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
    const uint8_t yon = yonler(sqlite3_column_int64(q.st, 1));
    if (!yon) continue;
    const int64_t sid = sqlite3_column_int64(q.st, 0);
    if (!t || sid != son_kart) {
      sonuc.emplace_back(sid, KartSatiri{});
      t = &sonuc.back().second;
      son_kart = sid;
    }
    t->ekle(yon, q.st, 2);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The manual movements of the company with their directions. Over every
// date they are read through their covering index, an item's rows
// together in the index's order, the same whether every item's rows are
// read or one item's (`kosul` narrows them to it).
std::string _elle_sql(const char* kosul) {
  return "SELECT h.stok_id, " + kural_yonu(STOK_GIRIS_TURU, STOK_CIKIS_TURU) +
         ", h.miktar FROM stok_hareket h INDEXED BY ix_stokhar_toplam WHERE h.firma_id=:fid" + kosul;
}
std::string _elle_sql_tarihli(const std::string& h_tarih) {
  return "SELECT h.stok_id, " + kural_yonu(STOK_GIRIS_TURU, STOK_CIKIS_TURU) +
         ", h.miktar FROM stok_hareket h WHERE h.firma_id=:fid" + h_tarih;
}

// The part of the ranges `sinirlar` that `id` falls in (0 with none).
size_t _parca_no(const std::vector<std::pair<int64_t, int64_t>>& sinirlar, int64_t id) {
  for (size_t i = 0; i < sinirlar.size(); ++i)
    if (sinirlar[i].first <= id && id <= sinirlar[i].second) return i;
  return 0;
}

// The order of a sum's rows: by part of `sinirlar` (none: one part), then
// the documents' cards before the others', then by id.
auto _sira_anahtari(const std::vector<std::pair<int64_t, int64_t>>& sinirlar,
                    const std::pair<int64_t, KartSatiri>& k) {
  return std::tuple(_parca_no(sinirlar, k.first), k.second.sinif, k.first);
}

// Whether the rows of `r` stand in that order, each card once.
bool _sirali(const Sonuc& r, const std::vector<std::pair<int64_t, int64_t>>& sinirlar) {
  for (size_t i = 1; i < r.satirlar.size(); ++i)
    if (!(_sira_anahtari(sinirlar, r.satirlar[i - 1]) < _sira_anahtari(sinirlar, r.satirlar[i]))) return false;
  return true;
}

// `eski`'s rows but those of the cards in `kartlar`, with `yeni_kartlar`
// in their places of that order, into `r`.
void _yerlestir(const Sonuc& eski, const std::unordered_set<int64_t>& kartlar, KartSatirlari yeni_kartlar,
                const std::vector<std::pair<int64_t, int64_t>>& sinirlar, Sonuc& r) {
  r.bos_kimlik = eski.bos_kimlik;
  r.bos_satir = eski.bos_satir;
  r.artimli = true;
  r.sinirlar = sinirlar;
  // Mostly every card summed again keeps its place: the same cards, each
  // from the same source, still in order under the parts' bounds read now.
  // Then the rows are `eski`'s with those cards' sums put in.
  bool yerinde = yeni_kartlar.size() <= kartlar.size();
  size_t var = 0;
  for (int64_t id : kartlar) var += eski.yer->count(id);
  yerinde = yerinde && var == yeni_kartlar.size();
  for (size_t i = 0; yerinde && i < yeni_kartlar.size(); ++i) {
    auto it = eski.yer->find(yeni_kartlar[i].first);
    yerinde = it != eski.yer->end() && eski.satirlar[it->second].second.sinif == yeni_kartlar[i].second.sinif;
  }
  if (yerinde) {
    r.satirlar = eski.satirlar;
    for (auto& k : yeni_kartlar) r.satirlar[eski.yer->at(k.first)].second = std::move(k.second);
    if (sinirlar == eski.sinirlar || _sirali(r, sinirlar)) {
      r.yer = eski.yer;
      return;
    }
    std::sort(r.satirlar.begin(), r.satirlar.end(), [&](const auto& x, const auto& y) {
      return _sira_anahtari(sinirlar, x) < _sira_anahtari(sinirlar, y);
    });
    _dizinle(r);
    return;
  }
  r.satirlar.reserve(eski.satirlar.size() + yeni_kartlar.size());
  for (const auto& k : eski.satirlar)
    if (!kartlar.count(k.first)) r.satirlar.push_back(k);
  for (auto& k : yeni_kartlar) r.satirlar.push_back(std::move(k));
  std::sort(r.satirlar.begin(), r.satirlar.end(), [&](const auto& x, const auto& y) {
    return _sira_anahtari(sinirlar, x) < _sira_anahtari(sinirlar, y);
  });
  _dizinle(r);
}

// Sums the movements of company `fid` between the bounds given (NULL or
// missing: open) into `r`: the lines of the documents that move stock,
// cut by item id into parts read side by side, then the manual movements.
int _topla(sqlite3_vtab* tab, sqlite3* db, sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son, Sonuc& r) {
  if (bas && sqlite3_value_type(bas) == SQLITE_NULL) bas = nullptr;
  if (son && sqlite3_value_type(son) == SQLITE_NULL) son = nullptr;
  const std::string b_tarih = std::string(bas ? " AND b.tarih>=:bas" : "") + (son ? " AND b.tarih<=:son" : "");
  const std::string h_tarih = std::string(bas ? " AND h.tarih>=:bas" : "") + (son ? " AND h.tarih<=:son" : "");

  // The documents whose lines move stock (the conditions of the grouped
  // statement), with the direction of their lines: cut by id into parts
  // read side by side, each from the table itself in id order (the id
  // range narrows them, not an index of the other conditions).
  BelgeYonleri yonler;
  {
    if (const auto kimlikler = kimlik_araligi(db, "belge")) {
      const auto araliklar = esit_parcalar(kimlikler->first, kimlikler->second);
      const std::string sql =
          "SELECT b.id, " + kural_yonu(GIRIS_YONU, CIKIS_YONU) +
          " FROM belge b NOT INDEXED WHERE b.id BETWEEN :alt AND :ust AND b.firma_id=:fid AND " + STOK_BELGESI +
          b_tarih + " ORDER BY b.id";
      Degerler kopyalar;
      const auto baglar = kopyalar.parcalara(fid, bas, son);
      std::vector<std::vector<std::pair<int64_t, uint8_t>>> belgeler(PARALEL_PARCA);
      std::string hata;
      const int rc = paralel_oku(
          db, PARALEL_PARCA,
          [&](int i, sqlite3* b) {
            Ifade d(b, sql);
            if (!d.st) return SQLITE_ERROR;
            const auto& g = baglar[size_t(i)];
            _bagla(d.st, g.fid, g.bas, g.son);
            sqlite3_bind_int64(d.st, sqlite3_bind_parameter_index(d.st, ":alt"), araliklar[size_t(i)].first);
            sqlite3_bind_int64(d.st, sqlite3_bind_parameter_index(d.st, ":ust"), araliklar[size_t(i)].second);
            int drc;
            while ((drc = sqlite3_step(d.st)) == SQLITE_ROW)
              belgeler[size_t(i)].emplace_back(sqlite3_column_int64(d.st, 0), uint8_t(sqlite3_column_int(d.st, 1)));
            return drc == SQLITE_DONE ? SQLITE_OK : drc;
          },
          hata);
      if (rc != SQLITE_OK) return _hata_metni(tab, rc, hata);
      for (const auto& parca : belgeler)
        for (const auto& [id, yon] : parca) yonler.ekle(id, yon);
    }
  }
  yonler.hazirla();

  // Their lines, item by item.
  std::vector<KartSatirlari> parcalar(PARALEL_PARCA);
  if (!yonler.bos()) {
    const auto sinirlar = _parcalar(db, "belge_satir", "stok_id");
    std::string hata;
    const int rc = paralel_oku(
        db, PARALEL_PARCA,
        [&](int i, sqlite3* b) {
          return _stok_parcasi(b, yonler, sinirlar[size_t(i)].first, sinirlar[size_t(i)].second,
                               parcalar[size_t(i)]);
        },
        hata);
    if (rc != SQLITE_OK) return _hata_metni(tab, rc, hata);
  }
  _parcalari_birlestir(parcalar, r);

  // Every manual movement of the company, after the lines of its item.
  {
    Ifade q(db, h_tarih.empty() ? _elle_sql("") : _elle_sql_tarihli(h_tarih));
    if (!q.st) return _hata(tab, db);
    _bagla(q.st, fid, bas, son);
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
      KartSatiri& t = sqlite3_column_type(q.st, 0) == SQLITE_NULL ? (r.bos_kimlik = true, r.bos_satir)
                                                                  : _kart(r, sqlite3_column_int64(q.st, 0));
      t.ekle(sqlite3_column_int(q.st, 1), q.st, 2);
    }
    if (rc != SQLITE_DONE) return _hata(tab, db);
  }
  if (!bas && !son) r.artimli = _sirali(r, {});
  return SQLITE_OK;
}

// The account totals of the accounts with ids in [alt, ust]: real,
// uncancelled invoices with an account, then the money rows with an
// account (the conditions of cari_toplam_sql), each through its covering
// index in account order.
int _cari_parcasi(sqlite3* db, const std::string* sqller, sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son,
                  int64_t alt, int64_t ust, KartSatirlari& sonuc) {
  std::unordered_map<int64_t, size_t> yer;
  for (int s = 0; s < 2; ++s) {
    Ifade q(db, sqller[s]);
    if (!q.st) return SQLITE_ERROR;
    _bagla(q.st, fid, bas, son);
    sqlite3_bind_int64(q.st, sqlite3_bind_parameter_index(q.st, ":alt"), alt);
    sqlite3_bind_int64(q.st, sqlite3_bind_parameter_index(q.st, ":ust"), ust);
    int64_t son_kart = 0;
    size_t t = SIZE_MAX;
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
      const int64_t id = sqlite3_column_int64(q.st, 0);
      if (t == SIZE_MAX || id != son_kart) {
        auto [it, yeni] = yer.try_emplace(id, sonuc.size());
        if (yeni) {
          sonuc.emplace_back(id, KartSatiri{});
          sonuc.back().second.sinif = uint8_t(s);
        }
        t = it->second;
        son_kart = id;
      }
      sonuc[t].second.ekle(sqlite3_column_int(q.st, 1), q.st, 2);
    }
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

// The two statements of an account part: the invoices, the money rows.
std::array<std::string, 2> _cari_sqlleri(bool bas, bool son) {
  auto tarih = [&](const char* t) {
    return std::string(bas ? std::string(" AND ") + t + ".tarih>=:bas" : "") +
           (son ? std::string(" AND ") + t + ".tarih<=:son" : "");
  };
  return {"SELECT b.cari_id, " + kural_yonu(CIKIS_YONU, GIRIS_YONU) + ", b.odenecek FROM belge b WHERE b.firma_id=:fid"
          " AND " + CARI_BELGESI + " AND b.cari_id IS NOT NULL AND b.cari_id BETWEEN :alt AND :ust" + tarih("b"),
          "SELECT f.cari_id, " + kural_yonu(CARI_BORC_TURU, CARI_ALACAK_TURU) +
          ", f.tutar FROM finans f WHERE f.firma_id=:fid AND f.cari_id IS NOT NULL"
          " AND f.cari_id BETWEEN :alt AND :ust" + tarih("f")};
}

int _cari_topla(sqlite3_vtab* tab, sqlite3* db, sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son,
                Sonuc& r) {
  if (bas && sqlite3_value_type(bas) == SQLITE_NULL) bas = nullptr;
  if (son && sqlite3_value_type(son) == SQLITE_NULL) son = nullptr;
  const auto sqller = _cari_sqlleri(bas, son);
  const auto sinirlar = _parcalar(db, "finans", "cari_id");
  // Each part binds copies of its own.
  Degerler kopyalar;
  const auto baglar = kopyalar.parcalara(fid, bas, son);
  std::vector<KartSatirlari> parcalar(PARALEL_PARCA);
  std::string hata;
  const int rc = paralel_oku(
      db, PARALEL_PARCA,
      [&](int i, sqlite3* b) {
        const auto& g = baglar[size_t(i)];
        return _cari_parcasi(b, sqller.data(), g.fid, g.bas, g.son, sinirlar[size_t(i)].first,
                             sinirlar[size_t(i)].second, parcalar[size_t(i)]);
      },
      hata);
  if (rc != SQLITE_OK) return _hata_metni(tab, rc, hata);
  _parcalari_birlestir(parcalar, r);
  r.sinirlar = sinirlar;
  if (!bas && !son) r.artimli = _sirali(r, sinirlar);
  return SQLITE_OK;
}

// The accounts in `k` summed again, each on its own as a part of one
// account (the statements and their plans are those of the full sum, so
// an account's rows add up in the same order); the parts' bounds read
// again, as the order of the rows follows them.
int _cari_yenile(sqlite3_vtab* tab, sqlite3* db, sqlite3_value* fid, const Sonuc& eski, const Kirli& k,
                 Sonuc& r) {
  const auto sqller = _cari_sqlleri(false, false);
  std::unordered_set<int64_t> kartlar = k.kart;
  kartlar.insert(k.islem_kart.begin(), k.islem_kart.end());
  KartSatirlari yeni;
  for (int64_t id : kartlar) {
    const int rc = _cari_parcasi(db, sqller.data(), fid, nullptr, nullptr, id, id, yeni);
    if (rc != SQLITE_OK) return _hata(tab, db);
  }
  _yerlestir(eski, kartlar, std::move(yeni), _parcalar(db, "finans", "cari_id"), r);
  return SQLITE_OK;
}

// The items in `k`, and those of the lines of the documents in it, summed
// again each on its own: its lines through the same covering index as the
// full sum, with the directions of their documents, then its manual
// movements through theirs.
int _stok_yenile(sqlite3_vtab* tab, sqlite3* db, sqlite3_value* fid, const Sonuc& eski, const Kirli& k,
                 Sonuc& r) {
  std::unordered_set<int64_t> kartlar = k.kart;
  kartlar.insert(k.islem_kart.begin(), k.islem_kart.end());
  {
    Ifade q(db, "SELECT stok_id FROM belge_satir WHERE belge_id=?1 AND stok_id IS NOT NULL");
    if (!q.st) return _hata(tab, db);
    for (const auto* belgeler : {&k.belge, &k.islem_belge})
      for (int64_t b : *belgeler) {
        sqlite3_bind_int64(q.st, 1, b);
        int rc;
        while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) kartlar.insert(sqlite3_column_int64(q.st, 0));
        if (rc != SQLITE_DONE) return _hata(tab, db);
        sqlite3_reset(q.st);
      }
  }
  if (kartlar.size() > Kirli::SINIR) return SQLITE_DONE;
  // The item's lines in the order of their covering index, as the full
  // sum reads them, each with its document's direction, the document
  // looked up by id.
  Ifade satirlar(db, "SELECT " + kural_yonu(GIRIS_YONU, CIKIS_YONU) +
                         ", s.miktar FROM belge_satir s INDEXED BY ix_satir_stok_toplam CROSS JOIN belge b"
                         " ON b.id=s.belge_id WHERE s.stok_id=:sid AND b.firma_id=:fid AND " + STOK_BELGESI);
  Ifade elle(db, _elle_sql(" AND h.stok_id=:sid"));
  if (!satirlar.st || !elle.st) return _hata(tab, db);
  KartSatirlari yeni;
  for (int64_t id : kartlar) {
    const size_t once = yeni.size();
    auto kart = [&](uint8_t sinif) -> KartSatiri& {
      if (yeni.size() == once) {
        yeni.emplace_back(id, KartSatiri{});
        yeni.back().second.sinif = sinif;
      }
      return yeni.back().second;
    };
    _bagla(satirlar.st, fid, nullptr, nullptr);
    sqlite3_bind_int64(satirlar.st, sqlite3_bind_parameter_index(satirlar.st, ":sid"), id);
    int rc;
    while ((rc = sqlite3_step(satirlar.st)) == SQLITE_ROW) {
      const int yon = sqlite3_column_int(satirlar.st, 0);
      kart(0).ekle(yon ? yon : YON_HICBIRI, satirlar.st, 1);
    }
    if (rc != SQLITE_DONE) return _hata(tab, db);
    sqlite3_reset(satirlar.st);
    _bagla(elle.st, fid, nullptr, nullptr);
    sqlite3_bind_int64(elle.st, sqlite3_bind_parameter_index(elle.st, ":sid"), id);
    while ((rc = sqlite3_step(elle.st)) == SQLITE_ROW) kart(1).ekle(sqlite3_column_int(elle.st, 1), elle.st, 2);
    if (rc != SQLITE_DONE) return _hata(tab, db);
    sqlite3_reset(elle.st);
  }
  _yerlestir(eski, kartlar, std::move(yeni), {}, r);
  return SQLITE_OK;
}

std::atomic<uint64_t> _artimli_sayaci{0};
// Set while toplamlari_guncelle runs on the thread: only what can be
// brought up to date key by key is, nothing is summed in full.
thread_local bool _yalniz_artimli = false;
// The name the connection's Izler is kept under (sqlite3_set_clientdata).
constexpr const char* IZLER_ADI = "polvarine.hareket_toplam";
std::atomic<uint64_t> _ortak_sayaci{0};

#ifdef PV_SQLITE_ANLIK
// Whether `db` is inside a transaction that reads and has not written (a
// reading request's): it reads one snapshot of the file.
bool _okuma_isleminde(sqlite3* db) {
  return !sqlite3_get_autocommit(db) && sqlite3_txn_state(db, "main") == SQLITE_TXN_READ;
}

// Totals over every date summed on any connection of the process inside a
// reading transaction, with the snapshot of the file they were summed on.
// Another connection that reads exactly that snapshot (the same file, the
// same frames of its write-ahead log) takes them instead of summing: the
// books it reads are the same, and so is every sum of them.
class OrtakToplamlar {
 public:
  ~OrtakToplamlar() {
    for (Kayit& k : kayitlar_) sqlite3_snapshot_free(k.anlik);
  }
  // `tur` tells the kinds of sums apart; `s` is kept as it is.
  void koy(sqlite3* db, const void* tur, const std::string& anahtar, std::shared_ptr<const void> s) {
    if (!_okuma_isleminde(db)) return;
    const char* dosya = sqlite3_db_filename(db, "main");
    sqlite3_snapshot* anlik = nullptr;
    if (!dosya || !*dosya || sqlite3_snapshot_get(db, "main", &anlik) != SQLITE_OK) return;
    std::lock_guard<std::mutex> kilit(mu_);
    for (auto it = kayitlar_.begin(); it != kayitlar_.end(); ++it)
      if (it->tur == tur && it->anahtar == anahtar && it->dosya == dosya) {
        sqlite3_snapshot_free(it->anlik);
        kayitlar_.erase(it);
        break;
      }
    if (kayitlar_.size() >= SINIR) {
      sqlite3_snapshot_free(kayitlar_.front().anlik);
      kayitlar_.erase(kayitlar_.begin());
    }
    kayitlar_.push_back({dosya, tur, anahtar, anlik, std::move(s)});
  }
  // The totals summed on the snapshot `db` reads, when there are any.
  std::shared_ptr<const void> al(sqlite3* db, const void* tur, const std::string& anahtar) {
    if (!_okuma_isleminde(db)) return nullptr;
    const char* dosya = sqlite3_db_filename(db, "main");
    sqlite3_snapshot* anlik = nullptr;
    if (!dosya || !*dosya || sqlite3_snapshot_get(db, "main", &anlik) != SQLITE_OK) return nullptr;
    std::shared_ptr<const void> s;
    {
      std::lock_guard<std::mutex> kilit(mu_);
      for (const Kayit& k : kayitlar_)
        if (k.tur == tur && k.anahtar == anahtar && k.dosya == dosya && sqlite3_snapshot_cmp(anlik, k.anlik) == 0) {
          s = k.sonuc;
          break;
        }
    }
    sqlite3_snapshot_free(anlik);
    return s;
  }

 private:
  struct Kayit {
    std::string dosya;
    const void* tur;
    std::string anahtar;
    sqlite3_snapshot* anlik;
    std::shared_ptr<const void> sonuc;
  };
  static constexpr size_t SINIR = 16;
  std::mutex mu_;
  std::vector<Kayit> kayitlar_;
};
OrtakToplamlar& _ortak() {
  static OrtakToplamlar o;
  return o;
}
#endif

// Reads where the watched tables hold the columns the hooks take the
// cards from, and the schema version they were read at.
void _sutunlari_oku(sqlite3* db, Izler& iz) {
  iz.sema = -1;
  {
    Ifade q(db, "PRAGMA schema_version");
    if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) return;
    iz.sema = sqlite3_column_int64(q.st, 0);
  }
  const struct {
    const char* tablo;
    const char* sutun;
    SutunYeri Izler::*yer;
  } SUTUNLAR[] = {{"belge", "cari_id", &Izler::belge_cari},
                  {"belge_satir", "stok_id", &Izler::satir_stok},
                  {"finans", "cari_id", &Izler::finans_cari},
                  {"stok_hareket", "stok_id", &Izler::hareket_stok},
                  {"belge", "tarih", &Izler::belge_tarih},
                  {"finans", "hesap_tur", &Izler::finans_hesap_tur},
                  {"finans", "hesap_id", &Izler::finans_hesap_id},
                  {"finans", "tur", &Izler::finans_tur}};
  for (const auto& s : SUTUNLAR) {
    SutunYeri y;
    Ifade q(db, std::string("SELECT cid FROM pragma_table_info('") + s.tablo + "') WHERE name='" + s.sutun +
                    "' UNION ALL SELECT count(*) FROM pragma_table_info('" + s.tablo + "')");
    if (q.st && sqlite3_step(q.st) == SQLITE_ROW) {
      const int sira = sqlite3_column_int(q.st, 0);
      if (sqlite3_step(q.st) == SQLITE_ROW) y = {sira, sqlite3_column_int(q.st, 0)};
    }
    iz.*(s.yer) = y;
  }
}

// Whether the totals `eski`, over every date, can be brought up to the
// state the connection reads (counted in `yeni`) card by card: since they
// were summed, nothing was rolled back and the file changed through this
// connection's commits only (each raises the data version by one, another
// connection's commit or a copy into the file raises it too), its hook
// saw every row its writes changed, the schema is as it was, and the cards
// touched are not too many.
template <class D>
bool _sayaclar_uygun(sqlite3* db, const Izler& iz, const D& eski, const D& yeni) {
  if (!iz.kanca || !eski.artimli || eski.anahtar != yeni.anahtar) return false;
  if (eski.geri_alma != yeni.geri_alma) return false;
  if (unsigned(yeni.surum - eski.surum) != uint64_t(yeni.islem - eski.islem)) return false;
  if (yeni.kanca_satir - eski.kanca_satir < yeni.degisiklik - eski.degisiklik) return false;
  if (eski.sema < 0 || eski.sema != iz.sema) return false;
  Ifade q(db, "PRAGMA schema_version");
  return q.st && sqlite3_step(q.st) == SQLITE_ROW && sqlite3_column_int64(q.st, 0) == iz.sema;
}

bool _yenilenebilir(sqlite3* db, const Izler& iz, const Kirli& kirli, const Sonuc& eski, const Sonuc& yeni) {
  if (!iz.kanca || !eski.artimli || kirli.tasti || kirli.islem_tasti || eski.anahtar != yeni.anahtar) return false;
  if (eski.geri_alma != yeni.geri_alma) return false;
  if (unsigned(yeni.surum - eski.surum) != uint64_t(yeni.islem - eski.islem)) return false;
  if (yeni.kanca_satir - eski.kanca_satir < yeni.degisiklik - eski.degisiklik) return false;
  if (kirli.kart.size() + kirli.islem_kart.size() > Kirli::SINIR) return false;
  if (eski.sema < 0 || eski.sema != iz.sema) return false;
  Ifade q(db, "PRAGMA schema_version");
  return q.st && sqlite3_step(q.st) == SQLITE_ROW && sqlite3_column_int64(q.st, 0) == iz.sema;
}

int _suz(sqlite3_vtab_cursor* im, int maske, const char*, int argc, sqlite3_value** argv) {
  Imlec* c = reinterpret_cast<Imlec*>(im);
  Tablo* tab = reinterpret_cast<Tablo*>(im->pVtab);
  sqlite3* db = tab->db;
  int a = 0;
  sqlite3_value* fid = (maske & 1) && a < argc ? argv[a++] : nullptr;
  sqlite3_value* bas = (maske & 2) && a < argc ? argv[a++] : nullptr;
  sqlite3_value* son = (maske & 4) && a < argc ? argv[a++] : nullptr;
  sqlite3_value* stok = (maske & TEK_STOK) && a < argc ? argv[a++] : nullptr;
  c->sonuc.reset();
  c->i = c->bitis = 0;
  c->bos_var = false;
  if (!fid) return SQLITE_OK;

  const std::string anahtar = _metin(fid) + "|" + _metin(bas) + "|" + _metin(son);
  unsigned surum = 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &surum);
  const int64_t degisiklik = sqlite3_total_changes64(db);
  Izler& iz = *tab->izler;
  const uint64_t geri_alma = iz.geri_alma;
  if (!tab->son || tab->son->yazarken || tab->son->anahtar != anahtar || tab->son->surum != surum ||
      tab->son->degisiklik != degisiklik || tab->son->geri_alma != geri_alma) {
    auto yeni = std::make_shared<Sonuc>();
    yeni->anahtar = anahtar;
    if (!bas && !son && sqlite3_value_type(fid) == SQLITE_INTEGER) yeni->fid = sqlite3_value_int64(fid);
    yeni->surum = surum;
    yeni->degisiklik = degisiklik;
    yeni->geri_alma = geri_alma;
    yeni->islem = iz.islem;
    yeni->kanca_satir = iz.satir;
    Kirli& kirli = iz.*(tab->tur->kirli);
    const bool yaziyor = sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE;
    if (!yaziyor) kirli.islem_bitti();
    std::shared_ptr<const Sonuc> eski = std::move(tab->son);
    bool atlandi = false;
    const int rc = _korumali(im->pVtab, [&] {
      if (eski && _yenilenebilir(db, iz, kirli, *eski, *yeni)) {
        yeni->sema = eski->sema;
        const int yrc = tab->tur->yenile(im->pVtab, db, fid, *eski, kirli, *yeni);
        if (yrc != SQLITE_DONE) {
          if (yrc == SQLITE_OK) ++_artimli_sayaci;
          return yrc;
        }
        yeni->satirlar.clear();
        yeni->yer = std::make_shared<Sonuc::Yerler>();
      }
      if (_yalniz_artimli) {
        atlandi = true;
        return SQLITE_OK;
      }
      _sutunlari_oku(db, iz);
      yeni->sema = iz.sema;
#ifdef PV_SQLITE_ANLIK
      if (!bas && !son)
        if (const auto o = std::static_pointer_cast<const Sonuc>(_ortak().al(db, tab->tur, anahtar))) {
          yeni->satirlar = o->satirlar;
          yeni->yer = o->yer;
          yeni->sinirlar = o->sinirlar;
          yeni->bos_kimlik = o->bos_kimlik;
          yeni->bos_satir = o->bos_satir;
          yeni->artimli = o->artimli;
          ++_ortak_sayaci;
          return SQLITE_OK;
        }
#endif
      return tab->tur->topla(im->pVtab, db, fid, bas, son, *yeni);
    });
    if (atlandi) {
      // Left for the next read: the totals and what they lack stay as they are.
      tab->son = std::move(eski);
      return SQLITE_OK;
    }
    eski.reset();
    if (rc != SQLITE_OK) return rc;
    kirli.temizle();
    yeni->yazarken = yaziyor;
    tab->son = std::move(yeni);
#ifdef PV_SQLITE_ANLIK
    if (tab->son->artimli) _ortak().koy(db, tab->tur, tab->son->anahtar, tab->son);
#endif
  }
  c->sonuc = tab->son;
  if (!stok) {
    c->bitis = c->sonuc->satirlar.size();
    c->bos_var = c->sonuc->bos_kimlik;
    return SQLITE_OK;
  }
  // One item: an id compared as SQL compares a number to the column.
  const int tip = sqlite3_value_numeric_type(stok);
  if (tip != SQLITE_INTEGER) return SQLITE_OK;
  auto it = c->sonuc->yer->find(sqlite3_value_int64(stok));
  if (it == c->sonuc->yer->end()) return SQLITE_OK;
  c->i = it->second;
  c->bitis = it->second + 1;
  return SQLITE_OK;
}

int _sonraki(sqlite3_vtab_cursor* im) {
  Imlec* c = reinterpret_cast<Imlec*>(im);
  if (c->i < c->bitis) ++c->i;
  else c->bos_var = false;
  return SQLITE_OK;
}

int _bitti(sqlite3_vtab_cursor* im) {
  const Imlec* c = reinterpret_cast<Imlec*>(im);
  return c->i >= c->bitis && !c->bos_var;
}

int _sutun(sqlite3_vtab_cursor* im, sqlite3_context* ctx, int n) {
  const Imlec* c = reinterpret_cast<Imlec*>(im);
  const bool bos = c->i >= c->bitis;
  const KartSatiri& t = bos ? c->sonuc->bos_satir : c->sonuc->satirlar[c->i].second;
  switch (n) {
    case S_STOK:
      if (bos) sqlite3_result_null(ctx); else sqlite3_result_int64(ctx, c->sonuc->satirlar[c->i].first);
      break;
    case S_GIRIS: _sonuc(t.artiran, ctx); break;
    case S_CIKIS: _sonuc(t.azaltan, ctx); break;
    default: sqlite3_result_null(ctx); break;
  }
  return SQLITE_OK;
}

int _satir_no(sqlite3_vtab_cursor* im, sqlite3_int64* no) {
  const Imlec* c = reinterpret_cast<Imlec*>(im);
  *no = sqlite3_int64(c->i);
  return SQLITE_OK;
}

sqlite3_module _modul() {
  sqlite3_module m{};
  m.iVersion = 0;
  m.xConnect = _baglan;
  m.xBestIndex = _en_iyi;
  m.xDisconnect = _ayril;
  m.xOpen = _ac;
  m.xClose = _kapat;
  m.xFilter = _suz;
  m.xNext = _sonraki;
  m.xEof = _bitti;
  m.xColumn = _sutun;
  m.xRowid = _satir_no;
  return m;
}

const sqlite3_module MODUL = _modul();
const Tur STOK = {"stok_toplamlari", "CREATE TABLE x(stok_id, giris, cikis, fid HIDDEN, bas HIDDEN, son HIDDEN)", _topla, _stok_yenile,
                  &Izler::stok};
const Tur CARI = {"cari_toplamlari", "CREATE TABLE x(cari_id, borc, alacak, fid HIDDEN, bas HIDDEN, son HIDDEN)", _cari_topla,
                  _cari_yenile, &Izler::cari};

}  // namespace

void SqlToplami::_adim(double r) {
  const double t = s + r;
  if (std::fabs(s) > std::fabs(r))
    hata += (s - t) + r;
  else
    hata += (r - t) + s;
  s = t;
}

void SqlToplami::tam_ekle(int64_t v) {
  ++adet;
  if (!yaklasik) {
    if (!__builtin_add_overflow(tam, v, &tam)) return;
    _yaklasik_gec();
  }
  _adim(double(v));
}

void SqlToplami::ekle(double v) {
  ++adet;
  if (!yaklasik) _yaklasik_gec();
  _adim(v);
}

void SqlToplami::_yaklasik_gec() {
  yaklasik = true;
  s = double(tam);
  hata = 0;
}

double SqlToplami::deger() const {
  if (!yaklasik) return double(tam);
  return std::isinf(hata) || std::isnan(hata) ? s : s + hata;
}

#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
namespace {

// The card in column `yer` of the row before (eski) or after the change:
// added to `kirli`; a value that is no whole number, or a table whose
// columns are not where they were read, is not told apart.
void _kart_al(sqlite3* db, const SutunYeri& yer, bool eski, Kirli& kirli, bool bos_da) {
  sqlite3_value* v = nullptr;
  if (yer.sira < 0 || sqlite3_preupdate_count(db) != yer.adet ||
      (eski ? sqlite3_preupdate_old(db, yer.sira, &v) : sqlite3_preupdate_new(db, yer.sira, &v)) != SQLITE_OK || !v) {
    kirli.tas();
    return;
  }
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: kirli.kart_ekle(sqlite3_value_int64(v)); return;
    case SQLITE_NULL:
      if (bos_da) kirli.tas();
      return;
    default: kirli.tas(); return;
  }
}

// Column `yer` of the row before (eski) or after the change; nullptr when
// the table's columns are not where they were read.
sqlite3_value* _sutun_degeri(sqlite3* db, const SutunYeri& yer, bool eski) {
  sqlite3_value* v = nullptr;
  if (yer.sira < 0 || sqlite3_preupdate_count(db) != yer.adet ||
      (eski ? sqlite3_preupdate_old(db, yer.sira, &v) : sqlite3_preupdate_new(db, yer.sira, &v)) != SQLITE_OK)
    return nullptr;
  return v;
}

std::string _metni(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_value_bytes(v))) : std::string();
}

// An invoice's date before or after the change, for the daily sums.
void _gun_al(sqlite3* db, Izler& iz, bool eski) {
  sqlite3_value* v = _sutun_degeri(db, iz.belge_tarih, eski);
  if (!v || sqlite3_value_type(v) != SQLITE_TEXT) return iz.gun.tas();
  iz.gun.ekle(_metni(v));
}

// A money row's cash or bank group, and whether it is a transfer (whose
// target's sum it moves), before or after the change.
void _grup_al(sqlite3* db, Izler& iz, bool eski) {
  sqlite3_value* ht = _sutun_degeri(db, iz.finans_hesap_tur, eski);
  sqlite3_value* hid = _sutun_degeri(db, iz.finans_hesap_id, eski);
  sqlite3_value* tur = _sutun_degeri(db, iz.finans_tur, eski);
  if (!ht || !hid || !tur || sqlite3_value_type(tur) != SQLITE_TEXT) {
    iz.hesap_grup.tas();
    iz.virman.tas();
    return;
  }
  const std::string t = _metni(tur);
  if (t == "virman") iz.virman.ekle(0);
  if (sqlite3_value_type(ht) == SQLITE_NULL || sqlite3_value_type(hid) == SQLITE_NULL) return;
  if (sqlite3_value_type(ht) != SQLITE_TEXT || sqlite3_value_type(hid) != SQLITE_INTEGER) return iz.hesap_grup.tas();
  iz.hesap_grup.ekle({_metni(ht), sqlite3_value_int64(hid), t});
}

// Every row a write of the connection changes in the main database: the
// cards whose totals it may change. A document's change (any column) moves
// every item of its lines, and its account before and after.
void _once_kanca(void* veri, sqlite3* db, int islem, const char* vt, const char* tablo, sqlite3_int64 eski_id,
                 sqlite3_int64 yeni_id) {
  auto& iz = *static_cast<Izler*>(veri);
  ++iz.satir;
  if (std::strcmp(vt, "main") != 0) return;
  const bool eski = islem != SQLITE_INSERT, yeni = islem != SQLITE_DELETE;
  auto kartlar = [&](const SutunYeri& yer, Kirli& kirli, bool bos_da) {
    if (eski) _kart_al(db, yer, true, kirli, bos_da);
    if (yeni) _kart_al(db, yer, false, kirli, bos_da);
  };
  if (std::strcmp(tablo, "belge") == 0) {
    if (eski) iz.stok.belge_ekle(eski_id);
    if (yeni) iz.stok.belge_ekle(yeni_id);
    kartlar(iz.belge_cari, iz.cari, false);
    if (eski) _gun_al(db, iz, true);
    if (yeni) _gun_al(db, iz, false);
  } else if (std::strcmp(tablo, "belge_satir") == 0) {
    kartlar(iz.satir_stok, iz.stok, false);
  } else if (std::strcmp(tablo, "stok_hareket") == 0) {
    kartlar(iz.hareket_stok, iz.stok, true);
  } else if (std::strcmp(tablo, "finans") == 0) {
    kartlar(iz.finans_cari, iz.cari, false);
    if (eski) _grup_al(db, iz, true);
    if (yeni) _grup_al(db, iz, false);
  }
}

}  // namespace
#endif

uint64_t artimli_toplamlar() { return _artimli_sayaci.load(); }
uint64_t ortak_toplamlar() { return _ortak_sayaci.load(); }

void hareket_toplami_kaydet(sqlite3* db) {
  // What the connection's hooks count, for as long as one of its modules
  // lives; the hooks run before the modules go when the connection closes.
  // The hooks are set once the modules hold what they count.
  auto izler = std::make_shared<Izler>();
  for (const Tur* tur : {&STOK, &CARI}) {
    auto* veri = new ModulVerisi{tur, izler};
    const int rc = sqlite3_create_module_v2(db, tur->ad, &MODUL, veri, [](void* v) { delete static_cast<ModulVerisi*>(v); });
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
#if SQLITE_VERSION_NUMBER >= 3044000
  sqlite3_set_clientdata(db, IZLER_ADI, izler.get(), nullptr);
#endif
  sqlite3_rollback_hook(db, [](void* iz) { ++static_cast<Izler*>(iz)->geri_alma; }, izler.get());
  sqlite3_commit_hook(db, [](void* iz) { ++static_cast<Izler*>(iz)->islem; return 0; }, izler.get());
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
  sqlite3_preupdate_hook(db, _once_kanca, izler.get());
  izler->kanca = true;
#endif
}

// ---------------------------------------------------------------------------
// The dashboard's sums kept on the connection (see hareket_toplam.h).

namespace {

// The connection's hooks' counts and sets, when the library keeps them.
Izler* _izler(sqlite3* db) {
#if SQLITE_VERSION_NUMBER >= 3044000
  return static_cast<Izler*>(sqlite3_get_clientdata(db, IZLER_ADI));
#else
  (void)db;
  return nullptr;
#endif
}

[[noreturn]] void _firlat(sqlite3* db) { throw VeritabaniHatasi(sqlite3_errcode(db), sqlite3_errmsg(db)); }

Ifade& _hazir(Ifade& q, sqlite3* db) {
  if (!q.st) _firlat(db);
  return q;
}

SqlDegeri _deger(sqlite3_stmt* st, int i) {
  SqlDegeri d;
  d.tip = sqlite3_column_type(st, i);
  if (d.tip == SQLITE_INTEGER) d.tam = sqlite3_column_int64(st, i);
  else if (d.tip == SQLITE_FLOAT) d.sayi = sqlite3_column_double(st, i);
  else if (d.tip != SQLITE_NULL) d.tip = SQLITE_FLOAT, d.sayi = sqlite3_column_double(st, i);
  return d;
}

std::string _sutun_metni(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st, i))) : std::string();
}

// The groups of the covering index (firma_id, hesap_tur, hesap_id, tur,
// tutar) walked one by one, each found by a step past the last one's key
// (g holds the id of one row of each group) and summed by a plain
// aggregate over its own range of the index: a GROUP BY would compare the
// three keys of every row.
const char* const HESAP_GRUPLARI =
    "WITH RECURSIVE g(rid) AS ("
    " SELECT (SELECT rowid FROM finans WHERE firma_id=:fid AND hesap_tur=t.column1 AND hesap_id IS NOT NULL"
    "  ORDER BY hesap_id, tur LIMIT 1) FROM (VALUES('kasa'),('banka')) t"
    " UNION ALL"
    " SELECT COALESCE("
    "  (SELECT n.rowid FROM finans n WHERE n.firma_id=:fid AND n.hesap_tur=f.hesap_tur AND n.hesap_id=f.hesap_id"
    "   AND n.tur>f.tur ORDER BY n.tur LIMIT 1),"
    "  (SELECT n.rowid FROM finans n WHERE n.firma_id=:fid AND n.hesap_tur=f.hesap_tur AND n.hesap_id>f.hesap_id"
    "   ORDER BY n.hesap_id, n.tur LIMIT 1))"
    " FROM g JOIN finans f ON f.rowid=g.rid) "
    "SELECT f.hesap_tur, f.hesap_id, f.tur, (SELECT TOTAL(x.tutar) FROM finans x WHERE x.firma_id=:fid"
    " AND x.hesap_tur=f.hesap_tur AND x.hesap_id=f.hesap_id AND x.tur=f.tur) "
    "FROM g JOIN finans f ON f.rowid=g.rid";
// One group, by the same aggregate over the same range.
const char* const HESAP_GRUBU =
    "SELECT TOTAL(x.tutar), count(*) FROM finans x WHERE x.firma_id=:fid"
    " AND x.hesap_tur=:ht AND x.hesap_id=:hid AND x.tur=:tur";
const char* const VIRMANLAR =
    "SELECT hedef_tur, TOTAL(tutar) FROM finans WHERE firma_id=:fid AND tur='virman' "
    "AND hedef_tur IN ('kasa','banka') AND hedef_id IS NOT NULL GROUP BY hedef_tur";

void _fid(sqlite3_stmt* st, int64_t fid) { sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":fid"), fid); }

GrupAnahtari _anahtar(const HesapGrubu& g) { return {g.hesap_tur, g.hesap_id, g.tur}; }

void _virmanlar(sqlite3* db, int64_t fid, HesapGruplari& h) {
  Ifade q(db, VIRMANLAR);
  _fid(_hazir(q, db).st, fid);
  int rc;
  while ((rc = sqlite3_step(q.st)) == SQLITE_ROW)
    h.virman.emplace_back(_sutun_metni(q.st, 0), sqlite3_column_double(q.st, 1));
  if (rc != SQLITE_DONE) _firlat(db);
}

// Every group, in the walk's order; kept in key order (each kind's groups
// stay in theirs, the order they are added in) when every key is one the
// hooks tell apart and each kind's groups came in that order.
bool _hesap_topla(sqlite3* db, int64_t fid, HesapGruplari& h) {
  bool artimli = true;
  {
    Ifade q(db, HESAP_GRUPLARI);
    _fid(_hazir(q, db).st, fid);
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
      if (sqlite3_column_type(q.st, 0) != SQLITE_TEXT || sqlite3_column_type(q.st, 1) != SQLITE_INTEGER ||
          sqlite3_column_type(q.st, 2) != SQLITE_TEXT)
        artimli = false;
      h.gruplar.push_back({_sutun_metni(q.st, 0), sqlite3_column_int64(q.st, 1), _sutun_metni(q.st, 2),
                           sqlite3_column_double(q.st, 3)});
    }
    if (rc != SQLITE_DONE) _firlat(db);
  }
  _virmanlar(db, fid, h);
  if (!artimli) return false;
  std::unordered_map<std::string, GrupAnahtari> son;
  for (const HesapGrubu& g : h.gruplar) {
    auto [it, yeni] = son.try_emplace(g.hesap_tur, _anahtar(g));
    if (!yeni && !(it->second < _anahtar(g))) return false;
    it->second = _anahtar(g);
  }
  std::stable_sort(h.gruplar.begin(), h.gruplar.end(),
                   [](const HesapGrubu& a, const HesapGrubu& b) { return _anahtar(a) < _anahtar(b); });
  return true;
}

void _hesap_yenile(sqlite3* db, int64_t fid, const HesapGruplari& eski, HesapGruplari& r, const Izler& iz) {
  const std::set<GrupAnahtari> gruplar = iz.hesap_grup.hepsi();
  Ifade q(db, HESAP_GRUBU);
  _hazir(q, db);
  std::vector<HesapGrubu> yeni;
  for (const GrupAnahtari& k : gruplar) {
    const auto& [ht, hid, tur] = k;
    if (ht != "kasa" && ht != "banka") continue;
    _fid(q.st, fid);
    sqlite3_bind_text(q.st, sqlite3_bind_parameter_index(q.st, ":ht"), ht.data(), int(ht.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(q.st, sqlite3_bind_parameter_index(q.st, ":hid"), hid);
    sqlite3_bind_text(q.st, sqlite3_bind_parameter_index(q.st, ":tur"), tur.data(), int(tur.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.st) != SQLITE_ROW) _firlat(db);
    if (sqlite3_column_int64(q.st, 1) > 0) yeni.push_back({ht, hid, tur, sqlite3_column_double(q.st, 0)});
    sqlite3_reset(q.st);
  }
  r.gruplar.reserve(eski.gruplar.size() + yeni.size());
  for (const HesapGrubu& g : eski.gruplar)
    if (!gruplar.count(_anahtar(g))) r.gruplar.push_back(g);
  for (HesapGrubu& g : yeni) r.gruplar.push_back(std::move(g));
  std::sort(r.gruplar.begin(), r.gruplar.end(),
            [](const HesapGrubu& a, const HesapGrubu& b) { return _anahtar(a) < _anahtar(b); });
  if (iz.virman.tasmis() || !iz.virman.hepsi().empty()) _virmanlar(db, fid, r);
  else r.virman = eski.virman;
}

// The invoices' days from :alt on: one grouped pass over the date index,
// which sorts nothing; a day alone by the same pass over its own range.
std::string _gunler_sql(bool tek) {
  return std::string("SELECT b.tarih, substr(b.tarih,1,7), substr(b.tarih,1,4), SUM(") + SATIS_TUTARI + "), SUM(" +
         ALIS_TUTARI + ") FROM belge b WHERE b.firma_id=:fid AND " + CARI_BELGESI + " AND b.tarih>=:alt" +
         (tek ? " AND b.tarih>=:g AND b.tarih<=:g" : "") + " GROUP BY b.tarih";
}

void _gun_satirlari(sqlite3* db, Ifade& q, std::vector<GunToplami>& v) {
  int rc;
  while ((rc = sqlite3_step(q.st)) == SQLITE_ROW)
    v.push_back({_sutun_metni(q.st, 0), _sutun_metni(q.st, 1), _sutun_metni(q.st, 2), _deger(q.st, 3),
                 _deger(q.st, 4)});
  if (rc != SQLITE_DONE) _firlat(db);
  sqlite3_reset(q.st);
}

void _alt(sqlite3_stmt* st, const std::string& alt) {
  sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":alt"), alt.data(), int(alt.size()), SQLITE_TRANSIENT);
}

bool _gun_topla(sqlite3* db, int64_t fid, const std::string& alt, GunToplamlari& r) {
  Ifade q(db, _gunler_sql(false));
  _fid(_hazir(q, db).st, fid);
  _alt(q.st, alt);
  bool artimli = true;
  {
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
      if (sqlite3_column_type(q.st, 0) != SQLITE_TEXT) artimli = false;
      r.gunler.push_back({_sutun_metni(q.st, 0), _sutun_metni(q.st, 1), _sutun_metni(q.st, 2), _deger(q.st, 3),
                          _deger(q.st, 4)});
    }
    if (rc != SQLITE_DONE) _firlat(db);
  }
  for (size_t i = 1; artimli && i < r.gunler.size(); ++i) artimli = r.gunler[i - 1].tarih < r.gunler[i].tarih;
  return artimli;
}

void _gun_yenile(sqlite3* db, int64_t fid, const std::string& alt, const GunToplamlari& eski, GunToplamlari& r,
                 const Izler& iz) {
  std::set<std::string> gunler = iz.gun.hepsi();
  Ifade q(db, _gunler_sql(true));
  _hazir(q, db);
  std::vector<GunToplami> yeni;
  for (const std::string& g : gunler) {
    if (g < alt) continue;
    _fid(q.st, fid);
    _alt(q.st, alt);
    sqlite3_bind_text(q.st, sqlite3_bind_parameter_index(q.st, ":g"), g.data(), int(g.size()), SQLITE_TRANSIENT);
    _gun_satirlari(db, q, yeni);
  }
  r.gunler.reserve(eski.gunler.size() + yeni.size());
  for (const GunToplami& d : eski.gunler)
    if (!gunler.count(d.tarih)) r.gunler.push_back(d);
  for (GunToplami& d : yeni) r.gunler.push_back(std::move(d));
  std::sort(r.gunler.begin(), r.gunler.end(), [](const GunToplami& a, const GunToplami& b) { return a.tarih < b.tarih; });
}

// The kept sums `tut` of `db` brought up to the state it reads: as they are
// when nothing changed, key by key through `yenile` where the totals of the
// cards would be brought so, else in full through `topla`.
// Sums summed in a reading transaction are shared as the cards' totals are
// (OrtakToplamlar), told apart by `etiket`.
template <class T, class Topla, class Yenile, class... K>
std::shared_ptr<const T> _tut(sqlite3* db, Izler* iz, Tutulan<T> Izler::*tutulan, const void* etiket,
                              const std::string& anahtar, Topla topla, Yenile yenile,
                              KirliKume<K> Izler::*... kumeler) {
  if (!iz) {
    auto r = std::make_shared<T>();
    topla(*r);
    return r;
  }
  // The data version tells other connections' commits from the start of
  // a read on: outside a transaction, one is opened for the sums' reads.
  struct Okuma {
    sqlite3* db = nullptr;
    ~Okuma() {
      if (db) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
  } okuma;
  if (sqlite3_get_autocommit(db)) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) _firlat(db);
    okuma.db = db;
    Ifade q(db, "PRAGMA schema_version");
    if (!q.st || sqlite3_step(q.st) != SQLITE_ROW) _firlat(db);
  }
  // Shared within the caller's reading transaction only, as the cards'
  // totals are.
  const bool paylas = !okuma.db;
  Tutulan<T>& tut = iz->*tutulan;
  Durum d;
  d.anahtar = anahtar;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &d.surum);
  d.degisiklik = sqlite3_total_changes64(db);
  d.geri_alma = iz->geri_alma;
  d.islem = iz->islem;
  d.kanca_satir = iz->satir;
  const bool yaziyor = sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE;
  if (!yaziyor) ((iz->*kumeler).islem_bitti(), ...);
  const Durum& e = tut.durum;
  if (tut.veri && !e.yazarken && e.anahtar == anahtar && e.surum == d.surum && e.degisiklik == d.degisiklik &&
      e.geri_alma == d.geri_alma)
    return tut.veri;
  std::shared_ptr<const T> eski = std::move(tut.veri);
  tut.veri.reset();
  std::shared_ptr<const T> sonuc;
  if (eski && _sayaclar_uygun(db, *iz, e, d) && !((iz->*kumeler).tasmis() || ...)) {
    d.sema = e.sema;
    auto r = std::make_shared<T>();
    yenile(*eski, *r);
    sonuc = std::move(r);
    d.artimli = true;
    ++_artimli_sayaci;
  } else if (_yalniz_artimli) {
    tut.veri = std::move(eski);
    return tut.veri;
  } else {
    _sutunlari_oku(db, *iz);
    d.sema = iz->sema;
#ifdef PV_SQLITE_ANLIK
    if (auto o = paylas ? std::static_pointer_cast<const T>(_ortak().al(db, etiket, anahtar)) : nullptr) {
      sonuc = std::move(o);
      d.artimli = true;
      ++_ortak_sayaci;
    }
#endif
    if (!sonuc) {
      auto r = std::make_shared<T>();
      d.artimli = topla(*r);
      sonuc = std::move(r);
    }
  }
  ((iz->*kumeler).temizle(), ...);
  d.yazarken = yaziyor;
  tut.durum = d;
  tut.veri = sonuc;
#ifdef PV_SQLITE_ANLIK
  if (d.artimli && paylas) _ortak().koy(db, etiket, anahtar, sonuc);
#else
  (void)etiket;
  (void)paylas;
#endif
  return sonuc;
}

const char HESAP_ETIKETI = 'h', GUN_ETIKETI = 'g';

}  // namespace

std::shared_ptr<const HesapGruplari> hesap_gruplari(sqlite3* db, int64_t fid) {
  Izler* iz = _izler(db);
  if (iz) iz->hesap.fid = fid;
  return _tut(
      db, iz, &Izler::hesap, &HESAP_ETIKETI, std::to_string(fid), [&](HesapGruplari& r) { return _hesap_topla(db, fid, r); },
      [&](const HesapGruplari& eski, HesapGruplari& r) { _hesap_yenile(db, fid, eski, r, *iz); },
      &Izler::hesap_grup, &Izler::virman);
}

std::shared_ptr<const GunToplamlari> gun_toplamlari(sqlite3* db, int64_t fid, const std::string& alt) {
  Izler* iz = _izler(db);
  if (iz) iz->gunler.fid = fid, iz->gunler.alt = alt;
  return _tut(
      db, iz, &Izler::gunler, &GUN_ETIKETI, std::to_string(fid) + "|" + alt,
      [&](GunToplamlari& r) { return _gun_topla(db, fid, alt, r); },
      [&](const GunToplamlari& eski, GunToplamlari& r) { _gun_yenile(db, fid, alt, eski, r, *iz); }, &Izler::gun);
}

void toplamlari_guncelle(sqlite3* db) noexcept {
  Izler* iz = _izler(db);
  if (!iz || !sqlite3_get_autocommit(db)) return;
  struct Yalniz {
    Yalniz() { _yalniz_artimli = true; }
    ~Yalniz() { _yalniz_artimli = false; }
  } yalniz;
  try {
    // One reading transaction: the sums brought up to date are of the
    // snapshot it reads, and shared with it.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    struct Bitir {
      sqlite3* db;
      ~Bitir() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } bitir{db};
    std::vector<std::pair<const Tur*, int64_t>> tablolar;
    for (const Tablo* t : iz->tablolar)
      if (t->son && t->son->artimli && t->son->fid) tablolar.emplace_back(t->tur, *t->son->fid);
    for (const auto& [tur, fid] : tablolar) {
      Ifade q(db, std::string("SELECT count(*) FROM ") + tur->ad + "(?1)");
      if (!q.st) return;
      sqlite3_bind_int64(q.st, 1, fid);
      if (sqlite3_step(q.st) != SQLITE_ROW) return;
    }
    if (iz->hesap.veri && iz->hesap.durum.artimli) hesap_gruplari(db, iz->hesap.fid);
    if (iz->gunler.veri && iz->gunler.durum.artimli) gun_toplamlari(db, iz->gunler.fid, iz->gunler.alt);
  } catch (...) {
    // The sums are summed at the next read instead.
  }
}
