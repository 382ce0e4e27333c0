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
#include "storage/paralel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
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
  SqlToplami a, b;
  // Column `i` of the current row of `st` to the first sum (yon 1), to the
  // second (yon 2), or to neither; the other sums get a 0, as the grouped
  // statements' CASE ... ELSE 0 gives them.
  void ekle(int yon, sqlite3_stmt* st, int i) {
    if (yon == 1) _sutun_ekle(a, st, i); else a.sifir_ekle();
    if (yon == 2) _sutun_ekle(b, st, i); else b.sifir_ekle();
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
  int64_t degisiklik = -1;    // sqlite3_total_changes64 of the connection
  unsigned surum = 0;         // the file's data version
  uint64_t geri_alma = 0;     // the connection's rollbacks so far
  std::vector<std::pair<int64_t, KartSatiri>> satirlar;
  std::unordered_map<int64_t, size_t> yer;
  bool bos_kimlik = false;    // a row for the movements without an item
  KartSatiri bos_satir;
};

// The table keeps the connection its statements run on and the last
// totals computed, used again while the database has not changed: a join
// looks an item up once per card.
struct Tur;

// What a connection's table module is registered with: its kind of card and
// the connection's count of rollbacks. A rolled-back transaction changes
// neither the data version nor the change count back, so totals computed
// inside it are told apart from the books as they are by this count, which
// the connection's rollback hook raises. Shared by the connection's modules.
struct ModulVerisi {
  const Tur* tur;
  std::shared_ptr<uint64_t> geri_alma;
};

struct Tablo {
  sqlite3_vtab taban{};
  sqlite3* db = nullptr;
  const Tur* tur = nullptr;
  const uint64_t* geri_alma = nullptr;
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

// A kind of card: its table's declaration and how its totals are summed.
struct Tur {
  const char* sema;
  Toplayici topla;
};

int _baglan(sqlite3* db, void* veri, int, const char* const*, sqlite3_vtab** tab, char**) {
  const auto* mv = static_cast<const ModulVerisi*>(veri);
  int rc = sqlite3_declare_vtab(db, mv->tur->sema);
  if (rc != SQLITE_OK) return rc;
  auto* t = new (std::nothrow) Tablo();
  if (!t) return SQLITE_NOMEM;
  t->db = db;
  t->tur = mv->tur;
  t->geri_alma = mv->geri_alma.get();
  *tab = &t->taban;
  sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
  return SQLITE_OK;
}

int _ayril(sqlite3_vtab* tab) {
  delete reinterpret_cast<Tablo*>(tab);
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
  r.yer.reserve(r.satirlar.size());
  for (size_t i = 0; i < r.satirlar.size(); ++i) r.yer.emplace(r.satirlar[i].first, i);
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

// The card `id` of `r`, added when new.
KartSatiri& _kart(Sonuc& r, int64_t id) {
  auto [it, yeni] = r.yer.try_emplace(id, r.satirlar.size());
  if (yeni) r.satirlar.emplace_back(id, KartSatiri{});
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
// lines add to (1 in, 2 out, HICBIRI neither: KartSatiri::ekle), by
// document id; 0 for a document not chosen.
enum : uint8_t { HICBIRI = 3 };
class BelgeYonleri {
 public:
  void ekle(int64_t id, uint8_t yon) { liste_.emplace_back(id, yon ? yon : uint8_t(HICBIRI)); }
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
    Ifade q(db,
            "SELECT h.stok_id, " + kural_yonu(STOK_GIRIS_TURU, STOK_CIKIS_TURU) +
            ", h.miktar FROM stok_hareket h WHERE h.firma_id=:fid" + h_tarih);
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
        if (yeni) sonuc.emplace_back(id, KartSatiri{});
        t = it->second;
        son_kart = id;
      }
      sonuc[t].second.ekle(sqlite3_column_int(q.st, 1), q.st, 2);
    }
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

int _cari_topla(sqlite3_vtab* tab, sqlite3* db, sqlite3_value* fid, sqlite3_value* bas, sqlite3_value* son,
                Sonuc& r) {
  if (bas && sqlite3_value_type(bas) == SQLITE_NULL) bas = nullptr;
  if (son && sqlite3_value_type(son) == SQLITE_NULL) son = nullptr;
  auto tarih = [&](const char* t) {
    return std::string(bas ? std::string(" AND ") + t + ".tarih>=:bas" : "") +
           (son ? std::string(" AND ") + t + ".tarih<=:son" : "");
  };
  const std::string sqller[2] = {
      "SELECT b.cari_id, " + kural_yonu(CIKIS_YONU, GIRIS_YONU) + ", b.odenecek FROM belge b WHERE b.firma_id=:fid"
      " AND " + CARI_BELGESI + " AND b.cari_id IS NOT NULL AND b.cari_id BETWEEN :alt AND :ust" + tarih("b"),
      "SELECT f.cari_id, " + kural_yonu(CARI_BORC_TURU, CARI_ALACAK_TURU) +
      ", f.tutar FROM finans f WHERE f.firma_id=:fid AND f.cari_id IS NOT NULL"
      " AND f.cari_id BETWEEN :alt AND :ust" + tarih("f")};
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
        return _cari_parcasi(b, sqller, g.fid, g.bas, g.son, sinirlar[size_t(i)].first, sinirlar[size_t(i)].second,
                             parcalar[size_t(i)]);
      },
      hata);
  if (rc != SQLITE_OK) return _hata_metni(tab, rc, hata);
  _parcalari_birlestir(parcalar, r);
  return SQLITE_OK;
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
  const uint64_t geri_alma = *tab->geri_alma;
  if (!tab->son || tab->son->anahtar != anahtar || tab->son->surum != surum || tab->son->degisiklik != degisiklik ||
      tab->son->geri_alma != geri_alma) {
    auto yeni = std::make_shared<Sonuc>();
    yeni->anahtar = anahtar;
    yeni->surum = surum;
    yeni->degisiklik = degisiklik;
    yeni->geri_alma = geri_alma;
    tab->son.reset();
    const int rc = _korumali(im->pVtab, [&] { return tab->tur->topla(im->pVtab, db, fid, bas, son, *yeni); });
    if (rc != SQLITE_OK) return rc;
    tab->son = std::move(yeni);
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
  auto it = c->sonuc->yer.find(sqlite3_value_int64(stok));
  if (it == c->sonuc->yer.end()) return SQLITE_OK;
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
    case S_GIRIS: _sonuc(t.a, ctx); break;
    case S_CIKIS: _sonuc(t.b, ctx); break;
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
const Tur STOK = {"CREATE TABLE x(stok_id, giris, cikis, fid HIDDEN, bas HIDDEN, son HIDDEN)", _topla};
const Tur CARI = {"CREATE TABLE x(cari_id, borc, alacak, fid HIDDEN, bas HIDDEN, son HIDDEN)", _cari_topla};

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

void hareket_toplami_kaydet(sqlite3* db) {
  // The connection's rollbacks, counted for as long as one of its modules
  // lives; the hook runs before the modules go when the connection closes.
  auto geri_alma = std::make_shared<uint64_t>(0);
  sqlite3_rollback_hook(db, [](void* sayac) { ++*static_cast<uint64_t*>(sayac); }, geri_alma.get());
  for (const auto& [ad, tur] : {std::pair{"stok_toplamlari", &STOK}, std::pair{"cari_toplamlari", &CARI}}) {
    auto* veri = new ModulVerisi{tur, geri_alma};
    const int rc = sqlite3_create_module_v2(db, ad, &MODUL, veri, [](void* v) { delete static_cast<ModulVerisi*>(v); });
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
}
