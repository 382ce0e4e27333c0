#pragma once
// Readers (the reports, the reminder panel) that add up hundreds of
// thousands of document lines group them in memory while the rows stream
// by: the database would sort every line for a GROUP BY over a join, which
// costs several times the reading itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storage/baglanti.h"
#include "storage/json.h"

struct sqlite3;
struct sqlite3_stmt;

// One row of a streamed statement, read by column position.
class AkisSatiri {
 public:
  explicit AkisSatiri(sqlite3_stmt* st) : st_(st) {}
  bool bos(int i) const;               // NULL
  double sayi(int i) const;            // as a floating number (NULL: 0)
  int64_t tam(int i) const;            // as a whole number (NULL: 0)
  std::string_view metin(int i) const;  // as text (NULL: empty)
  Json deger(int i) const;             // as the JSON value the row readers give
 private:
  sqlite3_stmt* st_;
};

// Runs one read-only statement with named parameters `p` (an object: key
// "fid" binds ":fid") and hands every row to `satir`. Database errors are
// thrown as VeritabaniHatasi.
void akis(Baglanti& con, const std::string& sql, const Json& p, const std::function<void(const AkisSatiri&)>& satir);
// The same on a bare connection (a part's of paralel_oku).
void akis(sqlite3* db, const std::string& sql, const Json& p, const std::function<void(const AkisSatiri&)>& satir);

// The lines of chosen documents without a lookup per document, cut by
// document id into PARALEL_PARCA parts, read side by side where the
// connection allows it (storage/paralel.h), else in turn.
//
// The documents are "SELECT <sutunlar> FROM belge b WHERE <kosul>" (the id
// first), read in id order beside the lines' columns `satir_sutunlari`
// (e.g. "s.tutar, s.kdv_tutar", on alias s) read through a covering index
// in document order, the two merged as both advance. `satir` gets each
// line with its document's row; a document's lines arrive together,
// documents in id order. The lines' columns start at position 1 of their
// row (0 is the document id). `belge`, when given, gets every chosen
// document once, before its lines, whether it has lines or not.
// `aralik_kosulu`, when given, is a cheap condition that every chosen
// document meets (e.g. the company and the period, which an index
// answers), used to find the ids the parts share out.
//
// Every call says which part `parca` its row belongs to; one part's calls
// come from one thread, in the order above, while other parts run in other
// threads at the same time. So each part keeps state of its own (a slot
// per part), and the caller joins the slots in part order once this
// returns: the documents of a part all have smaller ids than those of the
// next.
void parcali_belge_satir_akisi(
    Baglanti& con, const std::string& sutunlar, const std::string& kosul, const std::string& aralik_kosulu,
    const Json& p, const std::string& satir_sutunlari,
    const std::function<void(int parca, const AkisSatiri& belge, const AkisSatiri& satir)>& satir,
    const std::function<void(int parca, const AkisSatiri& belge)>& belge = nullptr);
