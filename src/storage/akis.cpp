// Streaming rows of one statement to the reports' in-memory grouping.
#include "storage/akis.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "storage/paralel.h"

namespace {

// Walks the keys of p, not the parameters of the statement: a key the statement lacks is skipped,
// and a parameter without a key stays unbound, which SQLite reads as NULL. Arrays and objects are
// bound as their JSON text. A p that is no object binds nothing.
void _bagla(sqlite3* db, sqlite3_stmt* st, const Json& p) {
  if (!p.is_object()) return;
  for (auto it = p.begin(); it != p.end(); ++it) {
    const int i = sqlite3_bind_parameter_index(st, (":" + it.key()).c_str());
    if (i == 0) continue;  // a parameter this statement does not use
    const Json& v = it.value();
    int rc;
    if (v.is_null()) rc = sqlite3_bind_null(st, i);
    else if (v.is_boolean()) rc = sqlite3_bind_int64(st, i, v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer()) rc = sqlite3_bind_int64(st, i, v.get<int64_t>());
    else if (v.is_number()) rc = sqlite3_bind_double(st, i, v.get<double>());
    else if (v.is_string())
      rc = sqlite3_bind_text(st, i, v.get_ref<const std::string&>().data(),
                             static_cast<int>(v.get_ref<const std::string&>().size()), SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_text(st, i, v.dump().c_str(), -1, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  }
}

}  // namespace

bool AkisSatiri::bos(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
double AkisSatiri::sayi(int i) const { return sqlite3_column_double(st_, i); }
int64_t AkisSatiri::tam(int i) const { return sqlite3_column_int64(st_, i); }
std::string_view AkisSatiri::metin(int i) const {
  // The text is fetched before its byte count, so that the count is of the UTF-8 form. The view
  // points into SQLite's memory and does not outlive the next step, so a callback must copy what
  // it keeps.
  const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
  return m ? std::string_view(m, static_cast<size_t>(sqlite3_column_bytes(st_, i))) : std::string_view();
}
Json AkisSatiri::deger(int i) const {
  // The type is asked before the value is read, since a converting column call can change it. A
  // BLOB takes the default way and comes out as a string of its bytes.
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_NULL: return nullptr;
    case SQLITE_INTEGER: return tam(i);
    case SQLITE_FLOAT: return sayi(i);
    default: return std::string(metin(i));
  }
}

void akis(Baglanti& con, const std::string& sql, const Json& p, const std::function<void(const AkisSatiri&)>& satir) {
  akis(con.ham(), sql, p, satir);
}

void akis(sqlite3* db, const std::string& sql, const Json& p, const std::function<void(const AkisSatiri&)>& satir) {
  sqlite3_stmt* ham = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &ham, nullptr);
  if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  // Finalizes the statement on every way out, a throw from the callback included.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(ham, sqlite3_finalize);
  _bagla(db, ham, p);
  // One object serves all rows: it reads whatever row the statement stands on, so keeping a
  // reference to it does not keep the row.
  const AkisSatiri r(ham);
  while ((rc = sqlite3_step(ham)) == SQLITE_ROW) satir(r);
  if (rc != SQLITE_DONE) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
}

namespace {

// The documents of `belge_sql` with ids in [alt, ust] and their lines, on
// connection `db`.
void _belge_satir(sqlite3* db, const std::string& belge_sql, const Json& p, const std::string& satir_sutunlari,
                  int64_t alt, int64_t ust,
                  const std::function<void(const AkisSatiri& belge, const AkisSatiri& satir)>& satir,
                  const std::function<void(const AkisSatiri& belge)>& belge_gelince) {
  auto hazirla = [&](const std::string& sql) {
    sqlite3_stmt* ham = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &ham, nullptr);
    if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
    return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(ham, sqlite3_finalize);
  };
  // A condition is appended, so belge_sql must end inside its WHERE clause;
  // parcali_belge_satir_akisi wraps kosul in parentheses so that an OR in it cannot escape the id
  // range. The merge below rests on the order by id.
  auto belge = hazirla(belge_sql + " AND b.id BETWEEN :pv_alt AND :pv_ust ORDER BY b.id");
  _bagla(db, belge.get(), p);
  sqlite3_bind_int64(belge.get(), sqlite3_bind_parameter_index(belge.get(), ":pv_alt"), alt);
  sqlite3_bind_int64(belge.get(), sqlite3_bind_parameter_index(belge.get(), ":pv_ust"), ust);
  // The first document is read before the lines are prepared: a part without documents ends here,
  // and the lines can start at the first document's id instead of alt.
  int rc = sqlite3_step(belge.get());
  if (rc == SQLITE_DONE) return;
  if (rc != SQLITE_ROW) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  auto satirlar = hazirla("SELECT s.belge_id, " + satir_sutunlari +
                          " FROM belge_satir s WHERE s.belge_id>=?1 AND s.belge_id<=?2 ORDER BY s.belge_id");
  sqlite3_bind_int64(satirlar.get(), 1, sqlite3_column_int64(belge.get(), 0));
  sqlite3_bind_int64(satirlar.get(), 2, ust);
  const AkisSatiri b(belge.get()), s(satirlar.get());
  int64_t bid = sqlite3_column_int64(belge.get(), 0);
  if (belge_gelince) belge_gelince(b);
  // The next document; false when there is none.
  auto ilerle = [&] {
    const int brc = sqlite3_step(belge.get());
    if (brc == SQLITE_DONE) return false;
    if (brc != SQLITE_ROW) throw VeritabaniHatasi(brc, sqlite3_errmsg(db));
    bid = sqlite3_column_int64(belge.get(), 0);
    if (belge_gelince) belge_gelince(b);
    return true;
  };
  bool belge_var = true;
  // Merges two lists in id order. With documents 3, 7, 9 and lines of 3, 3, 5, 9, both lines of 3
  // are handed on, the line of 5 moves the documents to 7 and is dropped, and the line of 9 moves
  // them to 9 and matches. Document 7 is reported without lines.
  while ((rc = sqlite3_step(satirlar.get())) == SQLITE_ROW) {
    const int64_t sid = sqlite3_column_int64(satirlar.get(), 0);
    while (belge_var && bid < sid) belge_var = ilerle();
    if (!belge_var) break;
    if (bid == sid) satir(b, s);
  }
  // Leaving the loop because the documents ran out keeps rc at SQLITE_ROW, which is no error.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  // The documents after the last line.
  while (belge_var && belge_gelince) belge_var = ilerle();
}

}  // namespace

void parcali_belge_satir_akisi(
    Baglanti& con, const std::string& sutunlar, const std::string& kosul, const std::string& aralik_kosulu,
    const Json& p, const std::string& satir_sutunlari,
    const std::function<void(int parca, const AkisSatiri& belge, const AkisSatiri& satir)>& satir,
    const std::function<void(int parca, const AkisSatiri& belge)>& belge_gelince) {
  sqlite3* db = con.ham();
  // Parts of equal width over the ids the documents can have.
  std::optional<std::pair<int64_t, int64_t>> kimlikler;
  if (aralik_kosulu.empty())
    kimlikler = kimlik_araligi(db, "belge");
  else
    akis(con, "SELECT min(b.id), max(b.id) FROM belge b WHERE " + aralik_kosulu, p, [&](const AkisSatiri& r) {
      // min and max over no rows still give one row, of NULLs; kimlikler then stays empty and the
      // function returns without a callback.
      if (!r.bos(0)) kimlikler = std::pair(r.tam(0), r.tam(1));
    });
  if (!kimlikler) return;
  const std::vector<std::pair<int64_t, int64_t>> parcalar = esit_parcalar(kimlikler->first, kimlikler->second);
  // Each part reads its documents by id from the table itself: the id
  // range is what narrows them, not an index of the other conditions.
  const std::string belge_sql = "SELECT " + sutunlar + " FROM belge b NOT INDEXED WHERE (" + kosul + ")";
  std::string hata;
  const int rc = paralel_oku(
      db, PARALEL_PARCA,
      [&](int i, sqlite3* b) {
        // An empty belge_gelince is passed on as an empty function, because _belge_satir tests it;
        // a lambda around it would pass that test and then fail when called.
        _belge_satir(
            b, belge_sql, p, satir_sutunlari, parcalar[size_t(i)].first, parcalar[size_t(i)].second,
            [&](const AkisSatiri& x, const AkisSatiri& y) { satir(i, x, y); },
            belge_gelince ? std::function<void(const AkisSatiri&)>([&](const AkisSatiri& x) { belge_gelince(i, x); })
                          : nullptr);
        return SQLITE_OK;
      },
      hata);
  if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, hata);
}
