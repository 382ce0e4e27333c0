#pragma once
// The one database file of the installation.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "storage/baglanti.h"
#include "storage/hata.h"
#include "storage/havuz.h"
#include "storage/json.h"

// This program's mark in the header of its database files (SQLite's
// application_id): the ASCII letters "PLVR".
inline constexpr int32_t UYGULAMA_KIMLIGI = 0x504C5652;

// What an open SQLite file is to this program. `bos`: nothing is in it, no
// schema object of any kind, user_version and application_id both 0.
// `bizim`: its header carries UYGULAMA_KIMLIGI, or it carries no id (a file
// of an older version) and its tables `meta` (columns anahtar and deger,
// holding the key 'surum') and `firma` (columns id and unvan) are this
// program's. `yabanci`: anything else, another program's id included.
// Throws VeritabaniHatasi when the file cannot be read as a database.
enum class DosyaTuru { bos, bizim, yabanci };
DosyaTuru dosya_turu(sqlite3* h);
inline DosyaTuru dosya_turu(Baglanti& con) { return dosya_turu(con.ham()); }
// Writes UYGULAMA_KIMLIGI into the file's header (inside the open
// transaction, when there is one).
void kimlik_yaz(Baglanti& con);

// What start-up tells the user when the file `yol` cannot be opened as a
// database (`e`, from Veritabani's constructor): a Turkish sentence for a
// folder given as the file, a file that is no database, one locked by
// another program, one that cannot be read or written, a damaged one, a
// full or failing disk. The library's own text is not in it: start-up
// writes it to the log.
Hata veritabani_acilis_hatasi(const std::string& yol, const VeritabaniHatasi& e);

class Veritabani {
 public:
  // Brings the file up to date: makes its folder, refuses another
  // program's database (Hata: its bytes unchanged and no file left beside
  // it; see dosya_turu), copies the file aside when
  // the stored version differs from VERSION, then in one transaction
  // applies and completes the schema, rebuilds the views, records the
  // version and this program's mark (kimlik_yaz) and deletes expired
  // sessions, and switches to WAL. Every error
  // reaches the caller; a failure before the commit leaves the file as it
  // was.
  explicit Veritabani(std::string yol);

  const std::string yol;
  std::mutex kilit;  // held by every writing "/api/" request
  // None, or {"eski": stored version, "dosya": copy's file name}.
  std::optional<Json> guncelleme_yedegi;
  // Connections made by baglan() that requests borrow and give back; a
  // few stay open between requests (and keep the write-ahead log with
  // them). One whose file is no longer at `yol` is not handed out.
  mutable BaglantiHavuzu havuz{[this] { return baglan(); }, 16, yol};

  // A new connection: busy time-out 20 s, pages read through a memory
  // mapping of the file (storage/eslem.h), foreign keys on, SQL function
  // trlow registered. The caller owns it; it serves the calling thread only.
  Baglanti baglan() const;
  // Copies the whole live database over the file `hedef` (in an existing
  // folder) with SQLite's online backup, all pages in one step. A step that
  // finds a database busy or locked is retried every 250 ms; after `sinir`
  // (20 s) of such retries the copy fails with the busy error.
  void yedekle(const std::string& hedef,
               std::chrono::milliseconds sinir = std::chrono::seconds(20)) const;
  // The end of the program's use of the file: the pool keeps no connection
  // from here on, its idle ones close, and those still borrowed get up to
  // `sure` to come back and close. Once every one is closed, the last close
  // has folded the write-ahead log into the file and removed it and its
  // -shm, as SQLite does. When one is still out after `sure`, the log is
  // folded in and emptied on a connection of its own instead
  // (wal_checkpoint(TRUNCATE)). Never throws; a failure is written to
  // standard error.
  void kapat(std::chrono::milliseconds sure = std::chrono::seconds(1));

 private:
  void _yabanci_dosya_denetle() const;
  void _surum_yedegi();
};

// A connection to another database file with the settings of
// Veritabani::baglan (busy time-out `bekleme_ms`, mapped reads, foreign
// keys on, trlow registered): for preparing a copy of a database before it is used.
Baglanti baglan_dosya(const std::string& yol, int bekleme_ms = 20000);

// One key of the table `meta`, or `vars_` when missing or NULL.
std::string meta_al(Baglanti& con, std::string_view anahtar, std::string vars_ = "");
// Writes one key of `meta` without committing (null stores NULL).
void meta_yaz(Baglanti& con, std::string_view anahtar, const Json& deger);
