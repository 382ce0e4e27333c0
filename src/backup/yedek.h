#pragma once
// Backups of the database file: automatic backups with their rotation, the
// schedule that takes them, the copy to a second location (cloud folders
// or a chosen folder), the status of the backup folder, and the routes that
// set, list, take, hand out and restore backups.
//
// Every backup file is first written under a name ending in ".tmp", then
// checked, synced and renamed: a file under a backup name is always whole,
// and a failed backup leaves nothing behind. Backups and downloads carry
// no sessions.
#include <chrono>
#include <compare>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"
#include "storage/yardimci.h"

// ---- Backup folder, names and rotation ---------------------------------------

// "^otomatik_(\d{8})_(\d{6})\.db$": the name of an automatic backup, whole
// and case-sensitive.
extern const std::regex _YEDEK_AD;
// The three frequencies, in order: "acilis", "gunluk", "haftalik".
extern const std::vector<std::string> YEDEK_SIKLIK;
// The meta keys a restore keeps from the current database, in order.
extern const std::vector<std::string> YEDEK_AYARLARI;
// Name prefix -> label of the backups the rotation does not label.
extern const std::vector<std::pair<std::string, std::string>> YEDEK_ETIKET;
// The folder made inside a second location: "Polvarine Yedek".
extern const char* const YEDEK_ALT_KLASOR;

// Makes backups run one at a time. Taken inside yedek_al and by a restore;
// a request takes it while it already holds DB->kilit, nothing takes
// DB->kilit while holding it.
extern std::mutex YEDEK_KILIT;

// The local date and time in an automatic backup's name, to the second.
struct YedekZamani {
  std::chrono::year_month_day gun;
  int saat = 0, dakika = 0, saniye = 0;
  auto operator<=>(const YedekZamani&) const = default;
};
// The time of a local clock reading, to the second.
YedekZamani yedek_zamani(const Zaman& z);
// ISO 8601 year and week number of a day (30 Dec 2024 -> 2025, week 1).
std::pair<int, unsigned> iso_hafta(std::chrono::year_month_day gun);

// The absolute path of the folder "yedek" beside DB's file. Creates nothing.
std::string yedek_klasoru();
// The timestamp of an automatic backup's name; none for any other name,
// also for one that matches the pattern but names no real date and time
// (month 13, 30 February, hour 24).
std::optional<YedekZamani> _yedek_tarihi(const std::string& ad);
// Which automatic backups among `adlar` the rotation keeps and with which
// label ("Aylık", "Haftalık", "Günlük", and with frequency "acilis" "Ek");
// other names are ignored. Reads no files.
std::map<std::string, std::string> yedek_siniflandir(const std::vector<std::string>& adlar,
                                                      const std::string& siklik = "gunluk");
// Deletes the automatic backups of `klasor` that yedek_siniflandir does not
// label, never the one named `koru` (the backup just made). A listing
// error reaches the caller; a failed deletion is passed over.
void yedek_temizle(const std::string& klasor, const std::string& siklik, const std::string& koru = "");

// The answer of yedek_al.
struct YedekSonucu {
  std::string dosya;        // the new file's name, without its folder
  std::string ikinci_hata;  // why the copy to the second location failed; empty otherwise
  Json json() const { return Json{{"dosya", dosya}, {"ikinci_hata", ikinci_hata}}; }
};
// Takes one automatic backup under YEDEK_KILIT: the copy, the rotation, the
// copy to the second location when one is set, and the markers yedek_son,
// yedek_ikinci_hata and yedek_ikinci_son (committed on a connection of its
// own). A failed copy to the second location is reported in the answer and
// printed; any other error reaches the caller with no marker written and
// no file left behind.
YedekSonucu yedek_al();

// Writes a checked copy of the live database to `hedef`: copied under
// `hedef` + ".tmp", sessions removed, quick-checked, synced, renamed. On
// any error nothing is left under either name and the error reaches the
// caller.
void yedek_dosyasi_yaz(const std::string& hedef);

// The files that a backup cut short (a killed process, a power cut) leaves
// in the backup folder and the second location: exactly the temporary names
// this program writes, "otomatik_YYYYMMDD_HHMMSS.db.tmp" and
// "geri_yukleme_oncesi_YYYYMMDD_HHMMSS[_n].db.tmp", with their "-journal",
// "-wal" and "-shm" companions. Removes the regular files of such names in
// both places and touches no other file. Called at start-up and by
// yedek_al before each backup, with YEDEK_KILIT held. Never throws; a file
// that cannot be removed stays.
void yedek_artiklarini_sil();

// ---- Schedule ------------------------------------------------------------

// Whether a backup is due by the frequency's rule, for the names in the
// backup folder and the clock reading `an`: "haftalik" when the newest
// automatic backup lies in another ISO week, any other frequency when it
// lies on another day; always when there is none.
bool yedek_gerekli_mi(const std::string& siklik, const std::vector<std::string>& adlar, const Zaman& an);
// The same for the stored frequency and the backup folder now.
bool yedek_gerekli();
// The automatic-backup check (`acilis` at start-up): nothing for a missing
// or empty database file or before the first user exists; otherwise a
// backup when one is due. Never throws: an error is printed as
// "Otomatik yedek alınamadı: " + its text.
void otomatik_yedek(bool acilis = false);

// The background thread "yedek": waits `aralik`, runs `kontrol` (by default
// otomatik_yedek(false)), and again, until durdur(). The wait is on a
// condition variable, so stopping never waits for the interval.
class YedekZamanlayici {
 public:
  explicit YedekZamanlayici(std::chrono::milliseconds aralik = std::chrono::seconds(1800),
                            std::function<void()> kontrol = {});
  ~YedekZamanlayici();
  YedekZamanlayici(const YedekZamanlayici&) = delete;
  YedekZamanlayici& operator=(const YedekZamanlayici&) = delete;
  // Stops the thread and waits for it: a check under way is finished
  // first. Safe to call more than once.
  void durdur();

 private:
  void calis();
  std::chrono::milliseconds aralik_;
  std::function<void()> kontrol_;
  std::mutex m_;
  std::condition_variable cv_;
  bool dur_ = false;
  std::thread is_;
};
// The program's own thread "yedek": started by the entry after the
// start-up check, with the half-hour interval, and stopped (a check under
// way finished first) before the process ends.
void yedek_zamanlayici_baslat();
void yedek_zamanlayici_durdur();

// ---- Second location -------------------------------------------------------

// This computer's OneDrive and Google Drive folders:
// {"onedrive": path or null, "gdrive": path or null}. Never throws.
Json bulut_klasorleri();
// The folder that the copies of a second location go into: the cloud
// folder + "Polvarine Yedek" + the host name ("bilgisayar" when empty) for
// "onedrive" and "gdrive", `yol` + "Polvarine Yedek" for "klasor"; none
// when the cloud folder is missing, `yol` is empty or `tur` is another
// text. Creates and checks nothing.
std::optional<std::string> ikinci_konum_coz(const std::string& tur, const std::string& yol);
// Joins two path parts with "/" unless the first already ends in one.
std::string yol_birlestir(const std::string& a, const std::string& b);

// ---- Status and routes -----------------------------------------------------

// The backup status: klasor, dosyalar (newest first), siklik, ikinci_tur,
// ikinci, ikinci_klasor, son, ikinci_son, ikinci_hata, bulut. `con` only
// reads the meta keys.
Json yedek_durumu(Baglanti& con);

Yanit r_yedek(Baglam& c);              // GET  /api/yedek
Yanit r_yedekler(Baglam& c);           // GET  /api/yedekler
Yanit r_yedek_ayar(Baglam& c);         // POST /api/yedek-ayar
Yanit r_yedek_simdi(Baglam& c);        // POST /api/yedek-simdi
Yanit r_yedek_geri_yukle(Baglam& c);   // POST /api/yedek-geri-yukle
Yanit r_geri_yukle(Baglam& c);         // POST /api/geri-yukle (raw body)

// Called by a restore after the live content began to be replaced, with
// the name of the step ("kopyalandi"). Empty in the program; a test sets
// it to throw and so proves that the original data comes back.
extern std::function<void(const char*)> geri_yukleme_kancasi;
