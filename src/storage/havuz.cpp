// The set of reusable connections.
#include "storage/havuz.h"
#include "storage/yol.h"

#include <sqlite3.h>
#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <sys/stat.h>
#endif

OduncBaglanti::OduncBaglanti(OduncBaglanti&& o) noexcept
    : h_(std::exchange(o.h_, nullptr)), con_(std::move(o.con_)), kusak_(o.kusak_), kimlik_(o.kimlik_) {}

OduncBaglanti::~OduncBaglanti() {
  if (!h_) return;
  if (con_.acik()) h_->geri_al(std::move(con_), kusak_, kimlik_);  // kept or closed
  h_->odunc_bitti();
}

BaglantiHavuzu::BaglantiHavuzu(Yapici yapici, size_t sinir, std::string dosya)
    : yapici_(std::move(yapici)), sinir_(sinir), dosya_(std::move(dosya)) {}

std::optional<BaglantiHavuzu::Kimlik> BaglantiHavuzu::dosya_kimligi() const {
  if (dosya_.empty()) return Kimlik{};
#ifdef _WIN32
  // The volume's serial number and the file's index on it (stat gives no
  // file number here).
  const std::filesystem::path yol = dosya_yolu(dosya_);
  HANDLE h = CreateFileW(yol.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION b{};
  const bool tamam = GetFileInformationByHandle(h, &b) != 0;
  CloseHandle(h);
  if (!tamam) return std::nullopt;
  return Kimlik{b.dwVolumeSerialNumber, (static_cast<unsigned long long>(b.nFileIndexHigh) << 32) | b.nFileIndexLow};
#else
  struct stat st {};
  if (::stat(dosya_.c_str(), &st) != 0) return std::nullopt;
  return Kimlik{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
#endif
}

OduncBaglanti BaglantiHavuzu::al() {
  const std::optional<Kimlik> simdiki = dosya_kimligi();
  std::vector<std::pair<Baglanti, Kimlik>> eskiler;  // closed after the lock
  unsigned kusak;
  {
    std::lock_guard<std::mutex> k(mu_);
    kusak = kusak_;
    while (!bosta_.empty()) {
      auto c = std::move(bosta_.back());
      bosta_.pop_back();
      if (simdiki && c.second == *simdiki) {
        ++odunc_;
        return OduncBaglanti(this, std::move(c.first), kusak, c.second);
      }
      eskiler.push_back(std::move(c));
    }
  }
  // Those of a file that has gone are closed before a connection is opened
  // on the new one, so that they let go of the old write-ahead log first.
  eskiler.clear();
  Baglanti yeni = yapici_();
  // The file as it is once the connection has it open (it may have just
  // been made).
  const Kimlik kimlik = dosya_kimligi().value_or(Kimlik{~0ull, ~0ull});
  std::lock_guard<std::mutex> k(mu_);
  ++odunc_;
  return OduncBaglanti(this, std::move(yeni), kusak, kimlik);
}

bool BaglantiHavuzu::temizle(Baglanti& con) {
  sqlite3* db = con.ham();
  if (!db) return false;
  // A statement still running would keep a read transaction open (the
  // connection's kept statements are reset, not running).
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
    if (sqlite3_stmt_busy(st)) return false;
  if (!sqlite3_get_autocommit(db)) {
    if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (!sqlite3_get_autocommit(db)) return false;
  }
  int fk = 0;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, -1, &fk) != SQLITE_OK || fk != 1) return false;
  return true;
}

void BaglantiHavuzu::geri_al(Baglanti con, unsigned kusak, Kimlik kimlik) {
  if (!temizle(con)) return;  // closed here
  std::lock_guard<std::mutex> k(mu_);
  if (kapali_ || kusak != kusak_ || bosta_.size() >= sinir_) return;
  bosta_.emplace_back(std::move(con), kimlik);
}

void BaglantiHavuzu::odunc_bitti() {
  std::lock_guard<std::mutex> k(mu_);
  --odunc_;
}

void BaglantiHavuzu::kapat() {
  {
    std::lock_guard<std::mutex> k(mu_);
    kapali_ = true;
  }
  bosalt();
}

size_t BaglantiHavuzu::odunc() const {
  std::lock_guard<std::mutex> k(mu_);
  return odunc_;
}

void BaglantiHavuzu::bosalt() {
  std::vector<std::pair<Baglanti, Kimlik>> kapanacak;
  {
    std::lock_guard<std::mutex> k(mu_);
    ++kusak_;
    kapanacak.swap(bosta_);
  }
}

size_t BaglantiHavuzu::bosta() const {
  std::lock_guard<std::mutex> k(mu_);
  return bosta_.size();
}
