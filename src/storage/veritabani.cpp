// The database file: its start-up steps, connections and online copy.
#include "storage/veritabani.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "storage/eslem.h"
#include "storage/hareket_toplam.h"
#include "storage/hata.h"
#include "storage/sema.h"
#include "storage/yardimci.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// The program's version, a build setting: stamped into the file's meta
// table, compared at start-up to take a backup before an upgrade.
constexpr const char* PROGRAM_SURUMU = PV_SURUM;

// The first column of every row of `sql` as text (NULL as empty text).
std::vector<std::string> _sutun(sqlite3* h, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  std::vector<std::string> v;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      v.emplace_back(t ? t : "");
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw VeritabaniHatasi(sqlite3_extended_errcode(h), sqlite3_errmsg(h));
  return v;
}

bool _icinde(const std::vector<std::string>& v, const char* ad) { return std::find(v.begin(), v.end(), ad) != v.end(); }

// The SQL function trlow(x): NULL gives empty text, a number its decimal
// text, text its Turkish lower-case form.
void _sql_trlow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    std::string sonuc;
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL:
        break;
      case SQLITE_INTEGER:
        sonuc = std::to_string(sqlite3_value_int64(v));
        break;
      case SQLITE_FLOAT:
        sonuc = sayi_metni(sqlite3_value_double(v));
        break;
      default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        int n = sqlite3_value_bytes(v);
        sonuc = trlow(std::string_view(t ? t : "", static_cast<size_t>(n)));
      }
    }
    sqlite3_result_text64(ctx, sonuc.data(), sonuc.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

std::string _temiz_surum(const std::string& s) {
  std::string r;
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == '.') r += c;
  return r.empty() ? "eski" : r;
}

}  // namespace

Veritabani::Veritabani(std::string yol_) : yol(std::move(yol_)) {
  fs::create_directories(fs::absolute(dosya_yolu(yol)).parent_path());
  _yabanci_dosya_denetle();
  _surum_yedegi();
  Baglanti con = baglan();
  // Schema, views, version and session clean-up form one transaction: a
  // failure anywhere leaves the file as it was. Write-ahead logging is
  // switched on afterwards, since the journal mode cannot change inside a
  // transaction (on a file of this program it is on already).
  con.calistir("BEGIN IMMEDIATE");
  std::vector<std::string> eklenen = sema_uygula(con);
  islemde_betik(con, gorunumler());
  con.calistir("INSERT OR REPLACE INTO meta(anahtar, deger) VALUES('surum', ?)", Json::array({PROGRAM_SURUMU}));
  kimlik_yaz(con);
  con.calistir("DELETE FROM oturum WHERE bitis < ?", Json::array({unix_simdi()}));
  con.commit();
  con.calistir("PRAGMA journal_mode=WAL");
  if (!eklenen.empty()) {
    std::string satir = "  Veri yapısı güncellendi:";
    for (size_t i = 0; i < eklenen.size(); ++i) satir += (i ? ", " : " ") + eklenen[i];
    std::cout << satir << std::endl;
  }
}

Hata veritabani_acilis_hatasi(const std::string& yol, const VeritabaniHatasi& e) {
  const std::string ad = "'" + yol + "'";
  const char* const DOKUNULMADI = "; dosyaya dokunulmadı.";
  std::error_code ec;
  if (fs::is_directory(dosya_yolu(yol), ec))
    return Hata(ad + " bir klasör, veritabanı dosyası değil. --veri ile bir dosyanın yolunu verin.");
  switch (e.kod & 0xff) {
    case SQLITE_NOTADB:
      return Hata(ad + " bir veritabanı dosyası değil" + DOKUNULMADI +
                  " Polvarine'i kendi veri dosyasıyla başlatın (--veri).");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Hata(ad + " başka bir program tarafından kilitli tutuluyor" + DOKUNULMADI +
                  " O programı kapatıp yeniden deneyin.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return Hata(ad + " açılamıyor ya da yazılamıyor (dosyanın ve klasörünün izinlerini denetleyin)" + DOKUNULMADI);
    case SQLITE_CORRUPT:
      return Hata(ad + " bozuk" + DOKUNULMADI + " Bir yedekten geri yükleyin.");
    case SQLITE_FULL:
      return Hata(ad + " açılamadı: diskte yer kalmadı. Yer açıp yeniden deneyin.");
    case SQLITE_IOERR:
      return Hata(ad + " okunurken ya da yazılırken disk hatası oluştu. Diski denetleyip yeniden deneyin.");
    default:
      return Hata(ad + " veritabanı olarak açılamadı" + DOKUNULMADI);
  }
}

DosyaTuru dosya_turu(sqlite3* h) {
  // Empty only when nothing at all is in it: no schema object of any kind
  // and neither a user version nor an application id in its header.
  const std::vector<std::string> kimlik = _sutun(h, "PRAGMA application_id");
  const int64_t id = kimlik.empty() ? 0 : std::stoll(kimlik[0]);
  const std::vector<std::string> surum = _sutun(h, "PRAGMA user_version");
  if (_sutun(h, "SELECT 1 FROM sqlite_master LIMIT 1").empty() && id == 0 && (surum.empty() || surum[0] == "0"))
    return DosyaTuru::bos;
  if (id == UYGULAMA_KIMLIGI) return DosyaTuru::bizim;
  if (id != 0) return DosyaTuru::yabanci;
  const std::vector<std::string> meta = _sutun(h, "SELECT name FROM pragma_table_info('meta')");
  const std::vector<std::string> firma = _sutun(h, "SELECT name FROM pragma_table_info('firma')");
  if (!_icinde(meta, "anahtar") || !_icinde(meta, "deger") || !_icinde(firma, "id") || !_icinde(firma, "unvan"))
    return DosyaTuru::yabanci;
  return _sutun(h, "SELECT 1 FROM meta WHERE anahtar='surum'").empty() ? DosyaTuru::yabanci : DosyaTuru::bizim;
}

void kimlik_yaz(Baglanti& con) { con.calistir("PRAGMA application_id=" + std::to_string(UYGULAMA_KIMLIGI)); }

// An existing file with tables must be one of this program's (dosya_turu);
// any other SQLite file belongs to another program and is refused before
// anything (its copy, the journal mode, the schema) touches it. The file is
// only read, through a read-only connection; the -wal and -shm files that
// reading a file in WAL mode makes beside it are removed again when they
// were not there before. A file that cannot be read as a database is left
// to the steps after, which fail on it as before.
void Veritabani::_yabanci_dosya_denetle() const {
  std::error_code ec;
  const fs::path dosya = dosya_yolu(yol);
  if (!fs::is_regular_file(dosya, ec) || fs::file_size(dosya, ec) == 0 || ec) return;
  const fs::path wal = dosya_yolu(yol + "-wal"), shm = dosya_yolu(yol + "-shm");
  const bool wal_vardi = fs::exists(wal, ec), shm_vardi = fs::exists(shm, ec);
  sqlite3* h = nullptr;
  std::optional<DosyaTuru> tur;
  if (sqlite3_open_v2(yol.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(h, 20000);
    try {
      tur = dosya_turu(h);
    } catch (const VeritabaniHatasi&) {
      // not a database, or unreadable: the steps after report it
    }
  }
  sqlite3_close_v2(h);
  // Only a log this connection made is removed: it was empty, it read no
  // other process's log.
  if (!wal_vardi && fs::exists(wal, ec) && fs::file_size(wal, ec) == 0 && !ec) fs::remove(wal, ec);
  if (!shm_vardi && !fs::exists(wal, ec)) fs::remove(shm, ec);
  if (tur == DosyaTuru::yabanci)
    throw Hata("'" + yol + "' başka bir programın veritabanı (Polvarine'in veri dosyası değil); dosyaya "
                 "dokunulmadı. Polvarine'i kendi veri dosyasıyla başlatın (--veri).");
}

void Veritabani::_surum_yedegi() {
  std::error_code ec;
  const fs::path dosya = dosya_yolu(yol);
  if (!fs::is_regular_file(dosya, ec) || fs::file_size(dosya, ec) == 0 || ec) return;
  std::optional<std::string> eski;
  try {
    Baglanti c = Baglanti::ac(yol, 20000);
    auto s = c.calistir("SELECT deger FROM meta WHERE anahtar='surum'").satir();
    if (s && !(*s)["deger"].is_null()) eski = metni((*s)["deger"]);
  } catch (const VeritabaniHatasi&) {
    return;  // no database, no meta table, locked too long: nothing to copy
  }
  if (!eski || eski->empty() || *eski == PROGRAM_SURUMU) return;
  fs::path klasor = fs::absolute(dosya_yolu(yol)).parent_path() / "yedek";
  fs::create_directories(klasor);
  char ad[512];
  std::snprintf(ad, sizeof ad, "guncelleme_oncesi_%s_%s.db", _temiz_surum(*eski).c_str(),
                simdi().bicim("%Y%m%d_%H%M%S").c_str());
  yedekle(yol_metni(klasor / ad));
  guncelleme_yedegi = Json{{"eski", *eski}, {"dosya", std::string(ad)}};
  std::cout << "  Sürüm " << *eski << " -> " << PROGRAM_SURUMU << ": güncelleme öncesi yedek alındı (yedek\\" << ad << ")"
            << std::endl;
}

Baglanti Veritabani::baglan() const { return baglan_dosya(yol, 20000); }

Baglanti baglan_dosya(const std::string& yol, int bekleme_ms) {
  // Pages are read through a memory mapping (storage/eslem.h).
  Baglanti con = Baglanti::ac(yol, bekleme_ms, eslem_vfs());
  if (int rc = eslem_ac(con.ham()); rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(con.ham()));
  con.calistir("PRAGMA foreign_keys=ON");
  int rc = sqlite3_create_function_v2(con.ham(), "trlow", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, _sql_trlow,
                                      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw VeritabaniHatasi(rc, sqlite3_errmsg(con.ham()));
  hareket_toplami_kaydet(con.ham());
  return con;
}

void Veritabani::yedekle(const std::string& hedef, std::chrono::milliseconds sinir) const {
  using namespace std::chrono;
  Baglanti kaynak = baglan();
  int hedef_bekleme = static_cast<int>(std::min<int64_t>(5000, sinir.count()));
  Baglanti hedef_con = Baglanti::ac(hedef, hedef_bekleme);
  sqlite3_backup* b = sqlite3_backup_init(hedef_con.ham(), "main", kaynak.ham(), "main");
  if (!b) throw VeritabaniHatasi(sqlite3_extended_errcode(hedef_con.ham()), sqlite3_errmsg(hedef_con.ham()));
  const auto bitis = steady_clock::now() + sinir;
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(b, -1);
    if (rc == SQLITE_DONE) break;
    bool mesgul = rc == SQLITE_BUSY || rc == SQLITE_LOCKED || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    if (!mesgul || steady_clock::now() + milliseconds(250) > bitis) break;
    std::this_thread::sleep_for(milliseconds(250));
  }
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    std::string m = sqlite3_errstr(rc);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
      m = "Yedek alınamadı: veritabanı " + std::to_string(duration_cast<seconds>(sinir).count()) +
          " saniye boyunca meşgul kaldı (" + m + ")";
    throw VeritabaniHatasi(rc, m);
  }
}

void Veritabani::kapat(std::chrono::milliseconds sure) {
  using namespace std::chrono;
  havuz.kapat();
  const auto bitis = steady_clock::now() + sure;
  while (havuz.odunc() > 0 && steady_clock::now() < bitis) std::this_thread::sleep_for(milliseconds(10));
  if (havuz.odunc() == 0) return;
  try {
    Baglanti con = Baglanti::ac(yol, 2000);
    con.calistir("PRAGMA wal_checkpoint(TRUNCATE)").satir();
  } catch (const std::exception& e) {
    std::cerr << "Veritabanı kapatılırken hata: " << e.what() << std::endl;
  }
}

std::string meta_al(Baglanti& con, std::string_view anahtar, std::string vars_) {
  auto s = con.calistir("SELECT deger FROM meta WHERE anahtar=?", Json::array({std::string(anahtar)})).satir();
  if (!s || (*s)["deger"].is_null()) return vars_;
  return metni((*s)["deger"]);
}

void meta_yaz(Baglanti& con, std::string_view anahtar, const Json& deger) {
  con.calistir("INSERT OR REPLACE INTO meta(anahtar, deger) VALUES(?, ?)", Json::array({std::string(anahtar), deger}));
}
