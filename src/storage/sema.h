#pragma once
// The schema of the database file, its application and completion, the
// movement views and the label tables.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/baglanti.h"

// The schema script: every table and index with IF NOT EXISTS, statements
// separated by ";" (none inside a statement). Safe to run on any file.
extern const std::string SEMA;

// One-time migrations, in order: a name (recorded in meta as "goc_" + name
// once it has run on a file) and the operation. Empty in this program.
using Goc = std::pair<std::string, std::function<void(Baglanti&)>>;
extern const std::vector<Goc> GOCLER;

// Applies SEMA statement by statement (dropping operational failures of
// index statements), completes older tables (sema_tamamla), then runs SEMA
// again, each statement once more. Answers what the completion added:
// "table.column" per added column, "goc:" + name per migration run.
// All of it runs in one transaction: the caller's open one, which it leaves
// open, or else its own, committed on success and rolled back on any
// failure, so that a failed application leaves the file as it was.
std::vector<std::string> sema_uygula(Baglanti& con, const std::vector<Goc>& gocler = GOCLER);
// Runs the statements of a script (separated by ";", none inside a
// statement) one by one inside the open transaction, committing nothing:
// unlike Baglanti::betik, which commits first.
void islemde_betik(Baglanti& con, std::string_view betik);
// Adds the columns the file's tables lack (in a reduced form: no PRIMARY
// KEY, UNIQUE or COLLATE NOCASE, no NOT NULL without a default, no
// CURRENT_TIMESTAMP default but a back-fill of the existing rows) and runs
// the pending migrations of `gocler`. Commits nothing.
std::vector<std::string> sema_tamamla(Baglanti& con, const std::vector<Goc>& gocler = GOCLER);

// A table of a schema text: its name and its columns as (name, definition)
// with white space runs made single blanks; table constraints left out.
struct SemaTablosu {
  std::string ad;
  std::vector<std::pair<std::string, std::string>> sutunlar;
};
// The tables of the text `sema` (of SEMA when it is empty), in text order.
std::vector<SemaTablosu> sema_tablolari(std::string_view sema = {});
// `metin` cut at its top-level commas (outside parentheses), each piece
// trimmed, empty pieces dropped. Quotes are not recognised.
std::vector<std::string> _ust_virgul_bol(std::string_view metin);

// The script that drops and re-creates the three movement views
// v_cari_hareket, v_hesap_hareket and v_stok_hareket.
std::string gorunumler();
// The label CASE expressions the views use, over a row alias.
std::string _belge_case(std::string_view alias = "b");
std::string _fin_case(std::string_view alias = "f");
std::string _stokhar_case(std::string_view alias = "h");

// Label tables, in their fixed order (the order of the CASE parts).
struct BelgeEtiketi {
  std::string tur, yon, etiket;
};
using Etiketler = std::vector<std::pair<std::string, std::string>>;  // kind -> label
extern const std::vector<BelgeEtiketi> BELGE_ETIKET;                  // (tur, yon) -> label
extern const Etiketler FIN_ETIKET;
extern const Etiketler STOK_HAR_ETIKET;

// Label lookups as the views do them: the label, or the bare kind (for a
// document the bare `tur`) when the table has no entry.
std::string belge_etiketi(std::string_view tur, std::string_view yon);
std::string fin_etiketi(std::string_view tur);
std::string stokhar_etiketi(std::string_view tur);
