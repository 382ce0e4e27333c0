// Whole databases in and out: a fresh copy as a download, and the restore
// from an uploaded file or from a file of the backup folder.
//
// A restore never works on the live file until the new content is ready:
// the file is checked and brought up to this program's schema, version and
// settings on a temporary copy; only then does one step of SQLite's online
// backup replace the live content, and should anything fail after that
// step began, the safety copy taken just before is put back.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <system_error>
#include <thread>

#include "backup/yedek.h"
#include "backup/yedek_ic.h"
#include "istek/ayarlar.h"
#include "storage/gecici_dosya.h"
#include "storage/hata.h"
#include "storage/sema.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;
using namespace std::chrono;

std::function<void(const char*)> geri_yukleme_kancasi;

namespace {

const char* const TANINMADI = "Yedek dosyasının yapısı tanınmadı";
const char* const BOZUK = "Yedek dosyası bozuk";

// A new, exclusively created file "polvarine_XXXXXX.db" in the system's
// temporary folder, used by path. The destructor removes it with its
// companions; a removal that fails is printed, not thrown.
class GeciciDosya {
 public:
  GeciciDosya() : yol(gecici_dosya(fs::temp_directory_path(), "polvarine_", ".db")) {}
  ~GeciciDosya() { yedek_ic::sil_bildir(yol); }
  GeciciDosya(const GeciciDosya&) = delete;
  GeciciDosya& operator=(const GeciciDosya&) = delete;
  std::string yol;
};

std::string _oku(const std::string& yol) {
  std::ifstream i(dosya_yolu(yol), std::ios::binary);
  if (!i) throw std::system_error(errno, std::system_category(), yol);
  std::string veri((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
  if (i.bad()) throw std::system_error(EIO, std::system_category(), yol);
  return veri;
}

bool _mesgul(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Replaces the whole main database of `hedef` with that of the file
// `kaynak_yol`, in one step of the online backup. A step that meets a busy
// database is retried every 250 ms for at most 20 s. A failed step changes
// nothing: the library rolls its write back.
void _icerigi_koy(Baglanti& hedef, const std::string& kaynak_yol) {
  Baglanti kaynak = Baglanti::ac(kaynak_yol, 5000);
  sqlite3_backup* b = sqlite3_backup_init(hedef.ham(), "main", kaynak.ham(), "main");
  if (!b) throw VeritabaniHatasi(sqlite3_extended_errcode(hedef.ham()), sqlite3_errmsg(hedef.ham()));
  const auto bitis = steady_clock::now() + seconds(20);
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(b, -1);
    if (rc == SQLITE_DONE || !_mesgul(rc) || steady_clock::now() + milliseconds(250) > bitis) break;
    std::this_thread::sleep_for(milliseconds(250));
  }
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) throw VeritabaniHatasi(rc, std::string("Geri yükleme kopyalanamadı: ") + sqlite3_errstr(rc));
}

// Checks the file to restore and brings it up to this program: journal
// mode and page size of the live database, schema and views, the running
// version, the kept backup settings, this program's mark, no sessions.
// Refuses a file that is not one of this program's (dosya_turu), lacks a
// required table, holds triggers, is not UTF-8 text or has no active
// administrator (TANINMADI) and one that fails its checks (BOZUK).
void _hazirla(const std::string& yol, int64_t sayfa_boyu,
              const std::vector<std::pair<std::string, std::string>>& korunan) {
  Baglanti k = baglan_dosya(yol, 5000);
  std::set<std::string> tablolar;
  {
    auto q = k.calistir("SELECT name FROM sqlite_master WHERE type='table'");
    while (auto s = q.satir()) tablolar.insert(metni((*s)["name"]));
  }
  for (const char* t : {"finans", "belge", "cari", "kullanici", "firma"})
    if (!tablolar.count(t)) throw Hata(TANINMADI);
  if (yedek_ic::denetle(k, "PRAGMA integrity_check") != "ok") throw Hata(BOZUK);
  if (dosya_turu(k) != DosyaTuru::bizim) throw Hata(TANINMADI);
  // A trigger would run inside this program's own writes.
  if (tek(k, "SELECT count(*) FROM sqlite_master WHERE type='trigger'") != 0) throw Hata(TANINMADI);
  if (yedek_ic::denetle(k, "PRAGMA encoding") != "UTF-8") throw Hata(TANINMADI);

  // The online backup into a live database in write-ahead-log mode needs
  // equal page sizes; a rollback journal keeps the copy a single file.
  k.calistir("PRAGMA journal_mode=DELETE");
  if (tek(k, "PRAGMA page_size").get<int64_t>() != sayfa_boyu) {
    k.calistir("PRAGMA page_size=" + std::to_string(sayfa_boyu));
    k.betik("VACUUM");
  }
  sema_uygula(k);
  k.betik(gorunumler());
  meta_yaz(k, "surum", VERSION);
  kimlik_yaz(k);
  for (const auto& [anahtar, deger] : korunan) meta_yaz(k, anahtar, deger);
  k.calistir("PRAGMA secure_delete=ON");
  k.calistir("DELETE FROM oturum");
  k.commit();
  if (!k.calistir("SELECT 1 FROM kullanici WHERE rol='yonetici' AND aktif=1 LIMIT 1").satir())
    throw Hata(TANINMADI);
  if (yedek_ic::denetle(k, "PRAGMA quick_check") != "ok") throw Hata(BOZUK);
}

}  // namespace

Yanit r_yedek(Baglam&) {
  GeciciDosya g;
  DB->yedekle(g.yol);
  {
    Baglanti k = Baglanti::ac(g.yol, 5000);
    yedek_ic::dosya_hazirla(k);
  }
  std::string veri = _oku(g.yol);
  fs::remove(dosya_yolu(g.yol));  // a copy of the books must not stay behind unnoticed
  return Indirme{std::move(veri), "application/octet-stream",
                 "halvoren_yedek_" + simdi().bicim("%Y%m%d_%H%M") + ".db"};
}

Yanit r_yedek_geri_yukle(Baglam& c) {
  std::string ad;
  if (auto it = c.govde.find("ad"); it != c.govde.end() && it->is_string()) ad = it->get<std::string>();
  // Only the last component counts: the file is always looked up directly
  // in the backup folder.
  if (const size_t k = ad.find_last_of("/\\"); k != std::string::npos) ad.erase(0, k + 1);
  const fs::path yol = dosya_yolu(yedek_klasoru()) / dosya_yolu(ad);
  std::error_code ec;
  if (ad.size() < 3 || ad.compare(ad.size() - 3, 3, ".db") != 0 || !fs::is_regular_file(yol, ec))
    throw Hata("Yedek dosyası bulunamadı");
  c.ham_dosya = yol_metni(yol);
  return r_geri_yukle(c);
}

namespace {

// The safety copy's path: "geri_yukleme_oncesi_" and the local date and time
// to the second. A copy of that very second may exist already (a second
// restore within the same second); then "_2", "_3", ... follows the time,
// because replacing it would lose the books from before the first restore.
fs::path _guvenlik_yolu(const fs::path& klasor) {
  const std::string kok = "geri_yukleme_oncesi_" + simdi().bicim("%Y%m%d_%H%M%S");
  fs::path yol = klasor / (kok + ".db");
  std::error_code ec;
  for (int n = 2; fs::exists(yol, ec); ++n) yol = klasor / (kok + "_" + std::to_string(n) + ".db");
  return yol;
}

}  // namespace

Yanit r_geri_yukle(Baglam& c) {
  static const char IMZA[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  // The file is read from disk as it is copied: a restore of some hundred
  // MB never sits in memory.
  char bas[sizeof IMZA] = {};
  if (c.ham_dosya) {
    std::ifstream i(dosya_yolu(*c.ham_dosya), std::ios::binary);
    if (!i) throw std::system_error(errno, std::system_category(), *c.ham_dosya);
    i.read(bas, sizeof bas);
    if (i.gcount() != static_cast<std::streamsize>(sizeof bas)) c.ham_dosya.reset();
  }
  if (!c.ham_dosya || std::memcmp(bas, IMZA, sizeof IMZA) != 0)
    throw Hata("Seçilen dosya geçerli bir Polvarine yedeği değil");

  // Writing requests hold the write lock already; a caller without it
  // takes it here. Then no backup may run beside the restore.
  std::unique_lock<std::mutex> yazma;
  if (!c.yazma_kilidi || !c.yazma_kilidi->owns_lock()) yazma = std::unique_lock<std::mutex>(DB->kilit);
  std::lock_guard<std::mutex> yedek(YEDEK_KILIT);

  std::vector<std::pair<std::string, std::string>> korunan;
  for (const auto& anahtar : YEDEK_AYARLARI) korunan.emplace_back(anahtar, meta_al(c.con, anahtar, ""));
  const int64_t sayfa_boyu = tek(c.con, "PRAGMA page_size").get<int64_t>();

  GeciciDosya g;
  // The empty file that holds the name goes first: libstdc++ on Windows
  // takes any two existing files for one and refuses to copy over it.
  fs::remove(dosya_yolu(g.yol));
  fs::copy_file(dosya_yolu(*c.ham_dosya), dosya_yolu(g.yol));
  try {
    _hazirla(g.yol, sayfa_boyu, korunan);
  } catch (const VeritabaniHatasi& e) {
    // The library finds the file damaged while it checks or prepares it.
    if ((e.kod & 0xff) == SQLITE_CORRUPT || (e.kod & 0xff) == SQLITE_NOTADB) throw Hata(BOZUK);
    throw;
  }

  // The safety copy of the current books.
  c.con.commit();
  const fs::path klasor = dosya_yolu(yedek_klasoru());
  fs::create_directories(klasor);
  const std::string guvenlik = yol_metni(_guvenlik_yolu(klasor));
  yedek_dosyasi_yaz(guvenlik);

  // Whether the new content has replaced the live one. A failed copy
  // changes nothing, so only a failure after it needs the safety copy put
  // back (which carries no sessions and so signs everybody out).
  bool konuldu = false;
  try {
    _icerigi_koy(c.con, g.yol);
    konuldu = true;
    if (geri_yukleme_kancasi) geri_yukleme_kancasi("kopyalandi");
    if (yedek_ic::denetle(c.con, "PRAGMA quick_check") != "ok" || meta_al(c.con, "surum", "") != VERSION)
      throw std::runtime_error("Geri yüklenen veri denetimden geçmedi");
    c.con.commit();
  } catch (...) {
    try {
      c.con.rollback();
      if (konuldu) _icerigi_koy(c.con, guvenlik);
    } catch (const std::exception& e) {
      std::cerr << "Geri yükleme öncesi yedek geri konamadı (" << guvenlik << "): " << e.what() << std::endl;
    }
    throw;
  }
  c.cerez = "";
  return Json{{"tamam", true}};
}
