// The SQLite wrapper and the transaction rule of every connection.
#include "storage/baglanti.h"

#include <sqlite3.h>

#include <cctype>
#include <utility>
#include <vector>

namespace {

VeritabaniHatasi::Sinif _sinif(int kod) {
  // Extended codes carry their primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067, and
  // 2067 & 0xff is 19, SQLITE_CONSTRAINT. SQLITE_RANGE and SQLITE_MISUSE, which this wrapper
  // throws for wrong parameters or a closed connection, fall to diger.
  switch (kod & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
      return VeritabaniHatasi::Sinif::kisit;
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
      return VeritabaniHatasi::Sinif::islem;
    default:
      return VeritabaniHatasi::Sinif::diger;
  }
}

// Reads the error from the connection, so it must run before another call on db replaces it.
// Without a connection the text comes from the code alone.
[[noreturn]] void _hata_at(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int kod = db ? sqlite3_extended_errcode(db) : rc;
  // errmsg can lag behind the code a call returned (for example after
  // sqlite3_backup_step); trust the returned code's class then.
  if ((kod & 0xff) != (rc & 0xff)) kod = rc;
  throw VeritabaniHatasi(kod, m ? m : sqlite3_errstr(rc));
}

// Skips white space and SQL comments ("-- ..." to the end of the line and
// "/* ... */"); answers the position of the first other character.
size_t _bosluk_atla(std::string_view s, size_t i = 0) {
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (s.compare(i, 2, "--") == 0) {
      size_t son = s.find('\n', i);
      i = son == std::string_view::npos ? s.size() : son + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      // Searching from two characters on keeps the star of the opening mark from also serving as
      // the closing one. An unclosed comment runs to the end of the text.
      size_t son = s.find("*/", i + 2);
      i = son == std::string_view::npos ? s.size() : son + 2;
    } else {
      break;
    }
  }
  return i;
}

// Whether the statement begins with a keyword that changes rows.
bool _yazma_mi(std::string_view sql) {
  size_t i = _bosluk_atla(sql);
  size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  std::string kelime;
  for (size_t k = i; k < j; ++k) kelime += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[k])));
  return kelime == "INSERT" || kelime == "UPDATE" || kelime == "DELETE" || kelime == "REPLACE";
}

void _deger_bagla(sqlite3* db, sqlite3_stmt* st, int i, const Json& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      rc = sqlite3_bind_null(st, i);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int64(st, i, v.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(st, i, v.get<int64_t>());
      break;
    // SQLite integers are signed: 9223372036854775807 is bound, one more throws instead of turning
    // negative.
    case Json::value_t::number_unsigned: {
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX))
        throw VeritabaniHatasi(SQLITE_RANGE, "Tamsayı 64 bite sığmıyor: " + std::to_string(u));
      rc = sqlite3_bind_int64(st, i, static_cast<int64_t>(u));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(st, i, v.get<double>());
      break;
    case Json::value_t::string: {
      const std::string& s = v.get_ref<const std::string&>();
      // SQLITE_TRANSIENT makes SQLite take its own copy, as the Sorgu may go on stepping after the
      // caller's p is gone.
      rc = sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case Json::value_t::binary: {
      const auto& b = v.get_binary();
      rc = sqlite3_bind_blob64(st, i, b.data(), b.size(), SQLITE_TRANSIENT);
      break;
    }
    case Json::value_t::array:
    case Json::value_t::object:
      throw VeritabaniHatasi(SQLITE_MISMATCH, "Parametre " + std::to_string(i) + " desteklenmeyen türde");
  }
  if (rc != SQLITE_OK) _hata_at(db, rc);
}

// Binds by the shape of p: an object by name, an array by position, null for no values, anything
// else as the value of a single parameter. Except for an object, whose spare keys are ignored, the
// count must match exactly. A lone NULL therefore has to come as an array holding null.
void _parametreler(sqlite3* db, sqlite3_stmt* st, const Json& p) {
  int adet = sqlite3_bind_parameter_count(st);
  if (p.is_object()) {
    for (int i = 1; i <= adet; ++i) {
      const char* ad = sqlite3_bind_parameter_name(st, i);
      if (!ad || !*ad || ad[0] == '?')
        throw VeritabaniHatasi(SQLITE_RANGE, "Adsız parametre adlı değerlerle bağlanamaz");
      // The mark before the name is dropped: ":fid" is looked up as "fid".
      auto it = p.find(std::string(ad + 1));
      if (it == p.end()) throw VeritabaniHatasi(SQLITE_RANGE, std::string("Parametre için değer yok: ") + ad);
      _deger_bagla(db, st, i, *it);
    }
    return;
  }
  if (p.is_null()) {
    if (adet != 0)
      throw VeritabaniHatasi(SQLITE_RANGE, "Komut " + std::to_string(adet) + " parametre bekliyor, değer verilmedi");
    return;
  }
  if (!p.is_array()) {  // a single value for a single "?"
    if (adet != 1)
      throw VeritabaniHatasi(SQLITE_RANGE, "Komut " + std::to_string(adet) + " parametre bekliyor, 1 verildi");
    _deger_bagla(db, st, 1, p);
    return;
  }
  if (static_cast<size_t>(adet) != p.size())
    throw VeritabaniHatasi(SQLITE_RANGE, "Komut " + std::to_string(adet) + " parametre bekliyor, " +
                                             std::to_string(p.size()) + " verildi");
  for (int i = 1; i <= adet; ++i) _deger_bagla(db, st, i, p[static_cast<size_t>(i - 1)]);
}

}  // namespace

const char* disk_hatasi_metni(int kod) {
  // Takes extended codes too: 778, SQLITE_IOERR_WRITE, has 10, SQLITE_IOERR, in its low byte.
  // Other errors give null, which the caller must test for.
  switch (kod & 0xff) {
    case SQLITE_FULL:
      return "Diskte yer kalmadı, kayıt yapılamadı. Diskte yer açıp yeniden deneyin.";
    case SQLITE_IOERR:
      return "Disk okunurken ya da yazılırken hata oluştu, kayıt yapılamadı. Diski denetleyip yeniden deneyin.";
    default:
      return nullptr;
  }
}

VeritabaniHatasi::VeritabaniHatasi(int kod_, const std::string& mesaj)
    : std::runtime_error(mesaj), kod(kod_), sinif(_sinif(kod_)) {}

// ---------------------------------------------------------------- statements kept

// Statements of one connection that are done, newest last. A Sorgu hands
// its statement back here when its rows are read or it goes; once the
// connection is closed, statements handed back are finalized instead.
struct DeyimDeposu {
  static constexpr size_t SINIR = 32;
  bool acik = true;
  std::vector<sqlite3_stmt*> bos;

  ~DeyimDeposu() { kapat(); }
  // The statement leaves the store while it is in use, so two live Sorgu objects do not share one:
  // a second call with the same text takes another kept copy or prepares one. The text must match
  // byte for byte.
  sqlite3_stmt* al(std::string_view sql) {
    for (size_t i = bos.size(); i-- > 0;) {
      const char* m = sqlite3_sql(bos[i]);
      if (m && std::string_view(m) == sql) {
        sqlite3_stmt* st = bos[i];
        bos.erase(bos.begin() + static_cast<std::ptrdiff_t>(i));
        return st;
      }
    }
    return nullptr;
  }
  void birak(sqlite3_stmt* st) {
    if (!acik) {
      sqlite3_finalize(st);
      return;
    }
    // The reset ends the run and its read lock; clearing the bindings drops the old values, so the
    // next user starts with none.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    bos.push_back(st);
    // The front is the one handed back longest ago: a 33rd statement pushes it out.
    if (bos.size() > SINIR) {
      sqlite3_finalize(bos.front());
      bos.erase(bos.begin());
    }
  }
  void kapat() {
    // From here on birak finalizes what it is given, which covers statements still held by a
    // Sorgu. A second call finds bos empty.
    acik = false;
    for (sqlite3_stmt* st : bos) sqlite3_finalize(st);
    bos.clear();
  }
};

namespace {

// PRAGMA statements may compute their answer when prepared: never kept.
bool _saklanir(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  if (sql.size() - i < 6) return true;
  std::string bas;
  for (size_t k = i; k < i + 6; ++k) bas.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[k]))));
  return bas != "PRAGMA";
}

}  // namespace

// ---------------------------------------------------------------- Sorgu

Sorgu::Sorgu(sqlite3* db, sqlite3_stmt* st, bool satir_var, int64_t son_id, int64_t degisen,
             std::shared_ptr<DeyimDeposu> depo)
    : depo_(std::move(depo)), db_(db), st_(st), satir_var_(satir_var), son_id_(son_id), degisen_(degisen) {
  // The statement has been stepped once already, and satir_var says whether a row stands ready. It
  // is null for a text of comments alone.
  if (!st_) return;
  int n = sqlite3_column_count(st_);
  sutunlar_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* ad = sqlite3_column_name(st_, i);
    sutunlar_.emplace_back(ad ? ad : "");
  }
  // Columns named a, b, a give false, false, true: the later a is left out by satiri_oku, whose
  // append does not look for duplicates.
  tekrar_.assign(sutunlar_.size(), false);
  for (size_t i = 0; i < sutunlar_.size(); ++i)
    for (size_t j = 0; j < i && !tekrar_[i]; ++j) tekrar_[i] = sutunlar_[j] == sutunlar_[i];
  if (!satir_var_) bitir();  // nothing more to read: release the statement's locks now
}

void Sorgu::bitir() {
  // Makes a second call do nothing, so a statement is handed back or finalized once.
  if (!st_) return;
  if (depo_)
    depo_->birak(st_);
  else
    sqlite3_finalize(st_);
  st_ = nullptr;
}

Sorgu::Sorgu(Sorgu&& o) noexcept
    : depo_(std::move(o.depo_)),
      db_(std::exchange(o.db_, nullptr)),
      st_(std::exchange(o.st_, nullptr)),
      satir_var_(std::exchange(o.satir_var_, false)),
      son_id_(o.son_id_),
      degisen_(o.degisen_),
      sutunlar_(std::move(o.sutunlar_)),
      tekrar_(std::move(o.tekrar_)) {}

Sorgu& Sorgu::operator=(Sorgu&& o) noexcept {
  if (this != &o) {
    // Must come before depo_ is replaced, so that the old statement returns to the store of its
    // own connection.
    bitir();
    depo_ = std::move(o.depo_);
    db_ = std::exchange(o.db_, nullptr);
    st_ = std::exchange(o.st_, nullptr);
    satir_var_ = std::exchange(o.satir_var_, false);
    son_id_ = o.son_id_;
    degisen_ = o.degisen_;
    sutunlar_ = std::move(o.sutunlar_);
    tekrar_ = std::move(o.tekrar_);
  }
  return *this;
}

Sorgu::~Sorgu() { bitir(); }

Json Sorgu::satiri_oku() {
  Json satir = Json::object();
  auto& uyeler = satir.get_ref<Json::object_t&>();
  uyeler.reserve(sutunlar_.size());
  for (size_t i = 0; i < sutunlar_.size(); ++i) {
    if (tekrar_[i]) continue;  // a repeated name keeps the first column
    int c = static_cast<int>(i);
    Json v;
    switch (sqlite3_column_type(st_, c)) {
      case SQLITE_INTEGER:
        v = static_cast<int64_t>(sqlite3_column_int64(st_, c));
        break;
      case SQLITE_FLOAT:
        v = sqlite3_column_double(st_, c);
        break;
      case SQLITE_TEXT: {
        // The pointer is asked before the length, and the bytes are copied because the next step
        // may free them.
        const unsigned char* t = sqlite3_column_text(st_, c);
        int n = sqlite3_column_bytes(st_, c);
        v = std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
        break;
      }
      case SQLITE_BLOB: {
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(st_, c));
        int n = sqlite3_column_bytes(st_, c);
        v = Json::binary(std::vector<uint8_t>(b, b + n));
        break;
      }
      default:
        break;  // NULL
    }
    // The names are known to be distinct here: append without a search.
    uyeler.emplace_back(sutunlar_[i], std::move(v));
  }
  return satir;
}

std::optional<Json> Sorgu::satir() {
  if (!satir_var_ || !st_) return std::nullopt;
  Json s = satiri_oku();
  // Steps only after the row is copied out, as a step ends the life of its values. After the last
  // row this also hands the statement back, so its locks go without waiting for another call.
  ilerle();
  return s;
}

void Sorgu::ilerle() {
  if (!satir_var_ || !st_) return;
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return;
  // Cleared before a throw can happen, so that a Sorgu whose step failed answers no more rows.
  satir_var_ = false;
  if (rc != SQLITE_DONE) {
    sqlite3_finalize(st_);  // a failed statement is not kept
    st_ = nullptr;
    _hata_at(db_, rc);
  }
  bitir();
}

Json Sorgu::hepsi() {
  Json liste = Json::array();
  while (auto s = satir()) liste.push_back(std::move(*s));
  return liste;
}

// ---------------------------------------------------------------- Baglanti

Baglanti Baglanti::ac(const std::string& yol, int bekleme_ms, const char* vfs) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(yol.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  if (rc != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails; its message is copied before the
    // close that frees it.
    std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int kod = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw VeritabaniHatasi(kod, m + ": " + yol);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, bekleme_ms);
  return Baglanti(db);
}

Baglanti::Baglanti(sqlite3* db) : db_(db), depo_(std::make_shared<DeyimDeposu>()) {}

Baglanti::Baglanti(Baglanti&& o) noexcept : db_(std::exchange(o.db_, nullptr)), depo_(std::move(o.depo_)) {}

Baglanti& Baglanti::operator=(Baglanti&& o) noexcept {
  if (this != &o) {
    kapat();
    db_ = std::exchange(o.db_, nullptr);
    depo_ = std::move(o.depo_);
  }
  return *this;
}

Baglanti::~Baglanti() { kapat(); }

void Baglanti::kapat() {
  if (!db_) return;
  // An open transaction is discarded. sqlite3_close_v2 would do the same once
  // the last statement is gone; rolling back first makes it happen now, even
  // when a Sorgu of this connection is still alive.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Kept statements are finalized before the close. One still held by a Sorgu keeps the SQLite
  // handle alive after sqlite3_close_v2, until that Sorgu finalizes it through the closed store.
  if (depo_) depo_->kapat();
  depo_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Baglanti::islem_acik() const { return db_ && !sqlite3_get_autocommit(db_); }

Sorgu Baglanti::calistir(std::string_view sql, const Json& p) {
  if (!db_) throw VeritabaniHatasi(SQLITE_MISUSE, "Bağlantı kapalı");
  int rc;
  const bool saklanir = depo_ && _saklanir(sql);
  sqlite3_stmt* st = saklanir ? depo_->al(sql) : nullptr;
  if (!st) {
    const char* kalan = nullptr;
    rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, &kalan);
    if (rc != SQLITE_OK) _hata_at(db_, rc);
    if (!st) {  // only white space or comments
      return Sorgu(db_, nullptr, false, sqlite3_last_insert_rowid(db_), 0, nullptr);
    }
    // A trailing semicolon, white space or comment passes; "SELECT 1; SELECT 2" throws before
    // anything runs, where SQLite alone would leave the second unrun without an error.
    size_t kullanilan = static_cast<size_t>(kalan - sql.data());
    if (_bosluk_atla(sql, kullanilan) < sql.size()) {
      sqlite3_finalize(st);
      throw VeritabaniHatasi(SQLITE_MISUSE, "Tek seferde yalnız bir komut çalıştırılabilir");
    }
  }
  // Binding can throw and so can BEGIN; until a Sorgu owns st, the handler below has to finalize
  // it.
  try {
    _parametreler(db_, st, p);
    // The transaction opens once the statement is known to be valid: a write
    // that cannot even be prepared leaves no transaction behind.
    if (_yazma_mi(sql) && sqlite3_get_autocommit(db_)) {
      int brc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
      if (brc != SQLITE_OK) _hata_at(db_, brc);
    }
  } catch (...) {
    sqlite3_finalize(st);
    throw;
  }
  // The first step is made here, so a write takes effect even when the caller drops the Sorgu
  // unread.
  rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    // sqlite3_finalize leaves the failed step's error on the connection, where _hata_at reads it
    // next.
    sqlite3_finalize(st);
    _hata_at(db_, rc);
  }
  // The row id and the change count are read at once, before another statement can alter them.
  // After a SELECT they still hold the values of an earlier write.
  return Sorgu(db_, st, rc == SQLITE_ROW, sqlite3_last_insert_rowid(db_), sqlite3_changes64(db_),
               saklanir ? depo_ : nullptr);
}

void Baglanti::betik(std::string_view sql) {
  if (!db_) throw VeritabaniHatasi(SQLITE_MISUSE, "Bağlantı kapalı");
  // The script starts outside a transaction, so it may hold its own BEGIN. Without one, each
  // statement commits by itself, and those before a failing one stay done.
  commit();
  std::string metin(sql);  // sqlite3_exec wants a terminated text
  int rc = sqlite3_exec(db_, metin.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) _hata_at(db_, rc);
}

void Baglanti::commit() {
  // COMMIT without an open transaction is an error in SQLite, hence the test. calistir opens none
  // for it, as _yazma_mi answers false.
  if (!islem_acik()) return;
  calistir("COMMIT");  // a kept statement: no parsing on every request
}

void Baglanti::rollback() {
  if (!islem_acik()) return;
  int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) _hata_at(db_, rc);
}
