// Streaming rows of one statement to the reports' in-memory grouping.
#include "reports/akis.h"

#include <sqlite3.h>

#include <memory>

namespace {

// Looks each key up as ":key", so {"fid": 3} fills :fid wherever the statement uses it. If `p` is
// not an object nothing is bound, and SQLite reads unbound parameters as NULL.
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

// Ask this before sayi() or tam() where NULL matters: SQLite converts NULL to 0 there.
bool AkisSatiri::bos(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
double AkisSatiri::sayi(int i) const { return sqlite3_column_double(st_, i); }
int64_t AkisSatiri::tam(int i) const { return sqlite3_column_int64(st_, i); }
// The view points into SQLite's own buffer and dies at the next step, so a callback must copy what
// it keeps. NULL and empty text both give an empty view.
std::string_view AkisSatiri::metin(int i) const {
  const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
  return m ? std::string_view(m, static_cast<size_t>(sqlite3_column_bytes(st_, i))) : std::string_view();
}
Json AkisSatiri::deger(int i) const {
  switch (sqlite3_column_type(st_, i)) {
    case SQLITE_NULL: return nullptr;
    case SQLITE_INTEGER: return tam(i);
    case SQLITE_FLOAT: return sayi(i);
    default: return std::string(metin(i));
  }
}

void akis(Baglanti& con, const std::string& sql, const Json& p, const std::function<void(const AkisSatiri&)>& satir) {
  sqlite3* db = con.ham();
  sqlite3_stmt* ham = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &ham, nullptr);
  if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
  // Takes ownership before _bagla, which can throw; the statement is also finalized when `satir`
  // throws.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(ham, sqlite3_finalize);
  _bagla(db, ham, p);
  // Wraps the statement, not a row: the same object shows each new row after a step.
  const AkisSatiri r(ham);
  while ((rc = sqlite3_step(ham)) == SQLITE_ROW) satir(r);
  // An error midway surfaces only here, after `satir` has already received the earlier rows.
  if (rc != SQLITE_DONE) throw VeritabaniHatasi(rc, sqlite3_errmsg(db));
}
