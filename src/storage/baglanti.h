#pragma once
// A thin RAII layer over the SQLite C API with the transaction rule every
// connection of the program follows:
//  - a deferred BEGIN is issued before a statement that starts (after white
//    space and comments, any letter case) with INSERT, UPDATE, DELETE or
//    REPLACE when no transaction is open;
//  - every other statement runs as it is (inside the open transaction, if any);
//  - commit() ends the open transaction (nothing when none is open),
//    rollback() discards it;
//  - betik() (a script of several statements) first commits, then runs the
//    statements one by one without opening a transaction;
//  - closing with a transaction still open discards it.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "storage/json.h"

struct sqlite3;
struct sqlite3_stmt;

// A failing SQLite call. `kod` is SQLite's extended result code; `sinif`
// is its class by the primary code: constraint (SQLITE_CONSTRAINT,
// SQLITE_MISMATCH), operational (SQLITE_ERROR, PERM, ABORT, BUSY, LOCKED,
// READONLY, INTERRUPT, IOERR, FULL, CANTOPEN, PROTOCOL, EMPTY, SCHEMA) or
// other. what() is SQLite's own message.
class VeritabaniHatasi : public std::runtime_error {
 public:
  enum class Sinif { kisit, islem, diger };
  VeritabaniHatasi(int kod, const std::string& mesaj);
  int kod;
  Sinif sinif;
  bool kisit() const { return sinif == Sinif::kisit; }
  bool islem() const { return sinif == Sinif::islem; }
};

// The user's words for a database error that the disk caused: a full disk
// (SQLITE_FULL) or a failing read or write (SQLITE_IOERR and its extended
// codes). Null for every other code.
const char* disk_hatasi_metni(int kod);

class Baglanti;
// The prepared statements a connection keeps for reuse (baglanti.cpp).
struct DeyimDeposu;

// An executed statement. The first step runs inside Baglanti::calistir, so a
// write has taken effect when calistir returns; rows are fetched afterwards.
// A row is a JSON object: column names in the query's order, values as
// SQLite stored them (NULL -> null, INTEGER -> integer, REAL -> floating
// number, TEXT -> string, BLOB -> binary). A repeated column name keeps the
// first column's place and value.
class Sorgu {
 public:
  Sorgu(Sorgu&&) noexcept;
  Sorgu& operator=(Sorgu&&) noexcept;
  Sorgu(const Sorgu&) = delete;
  Sorgu& operator=(const Sorgu&) = delete;
  ~Sorgu();

  std::optional<Json> satir();           // next row, or none when the rows are done
  Json hepsi();                          // every remaining row, as a JSON array
  int64_t son_id() const { return son_id_; }    // rowid of the row an INSERT added
  int64_t degisen() const { return degisen_; }  // rows changed by the statement
  const std::vector<std::string>& sutunlar() const { return sutunlar_; }
  // For writers that turn rows into text without building JSON values: the
  // statement positioned on the row satir() would hand out next (null when
  // the rows are done), whether column i repeats an earlier name (and is
  // left out), and the step past that row.
  sqlite3_stmt* siradaki() const { return satir_var_ ? st_ : nullptr; }
  bool tekrar_mi(size_t i) const { return tekrar_[i]; }
  void ilerle();

 private:
  friend class Baglanti;
  Sorgu(sqlite3* db, sqlite3_stmt* st, bool satir_var, int64_t son_id, int64_t degisen,
        std::shared_ptr<DeyimDeposu> depo);
  Json satiri_oku();
  void bitir();  // the statement back to the store, or finalized
  std::shared_ptr<DeyimDeposu> depo_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  bool satir_var_ = false;  // the last step gave a row not yet handed out
  int64_t son_id_ = 0;
  int64_t degisen_ = 0;
  std::vector<std::string> sutunlar_;
  std::vector<bool> tekrar_;  // column i repeats an earlier column's name
};

// A connection keeps the last few statements it ran (not PRAGMAs),
// reset and unbound, and runs the same text again without preparing it;
// SQLite prepares a kept statement anew by itself after a schema change.
class Baglanti {
 public:
  // Opens (and creates when missing) the file `yol` with the busy time-out
  // in milliseconds, through the file layer named `vfs` (null: the default
  // one). No other setting: a plain connection.
  static Baglanti ac(const std::string& yol, int bekleme_ms, const char* vfs = nullptr);

  Baglanti(Baglanti&&) noexcept;
  Baglanti& operator=(Baglanti&&) noexcept;
  Baglanti(const Baglanti&) = delete;
  Baglanti& operator=(const Baglanti&) = delete;
  ~Baglanti();  // closes; an open transaction is discarded

  // Runs one statement. `p` is null (no parameters), an array (values for
  // "?" places) or an object (values for named places; a key "q" binds
  // ":q", "@q" or "$q"). Values: null, booleans as 1/0, integers, floating
  // numbers, text, binary as BLOB.
  Sorgu calistir(std::string_view sql, const Json& p = nullptr);
  void betik(std::string_view sql);
  void commit();
  void rollback();
  void kapat();
  bool islem_acik() const;
  bool acik() const { return db_ != nullptr; }
  sqlite3* ham() const { return db_; }

 private:
  explicit Baglanti(sqlite3* db);
  sqlite3* db_ = nullptr;
  std::shared_ptr<DeyimDeposu> depo_;
};

// One consistent view of the database across the reads of one answer: a
// savepoint taken on `con` when made, released when it goes. The connection
// must outlive it. Meant for reads only: releasing a savepoint that is the
// outermost one commits what was done under it, so nothing written belongs
// inside. A failing release is swallowed; the connection's owner ends
// whatever is left open. Move-only; a moved-from one releases nothing.
class Okuma {
 public:
  explicit Okuma(Baglanti& con) : con_(&con) { con_->calistir("SAVEPOINT okuma"); }
  Okuma(Okuma&& o) noexcept : con_(o.con_) { o.con_ = nullptr; }
  Okuma& operator=(Okuma&&) = delete;
  Okuma(const Okuma&) = delete;
  Okuma& operator=(const Okuma&) = delete;
  ~Okuma() {
    if (!con_) return;
    try {
      con_->calistir("RELEASE okuma");
    } catch (...) {
      // Nothing was written; the connection's owner ends what is left.
    }
  }

 private:
  Baglanti* con_;
};
