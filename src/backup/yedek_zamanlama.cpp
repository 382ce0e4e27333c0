// When automatic backups are taken: the check at start-up and every half
// hour in the thread "yedek".
#include <pthread.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "backup/yedek.h"
#include "istek/ayarlar.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

// Decides whether a backup is due and runs that decision from a background thread. The dates come
// from the names in the backup folder, so no separate record of the last backup is kept here. The
// thread waits one interval, runs the check and waits again, while stopping sets a flag under the
// mutex, wakes the thread and joins it.
bool yedek_gerekli_mi(const std::string& siklik, const std::vector<std::string>& adlar, const Zaman& an) {
  std::optional<YedekZamani> en_yeni;
  for (const auto& ad : adlar)
    if (auto t = _yedek_tarihi(ad); t && (!en_yeni || *t > *en_yeni)) en_yeni = t;
  if (!en_yeni) return true;
  const YedekZamani simdi_t = yedek_zamani(an);
  // Different, not older: a newest backup dated after now (the clock was
  // set back) makes one due as well.
  if (siklik == "haftalik") return iso_hafta(en_yeni->gun) != iso_hafta(simdi_t.gun);
  // Any frequency other than "haftalik" is judged by the day, "acilis" included.
  return en_yeni->gun != simdi_t.gun;
}

bool yedek_gerekli() {
  std::string siklik;
  {
    Baglanti con = DB->baglan();
    siklik = meta_al(con, "yedek_siklik", "gunluk");
  }
  std::vector<std::string> adlar;
  std::error_code ec;
  fs::directory_iterator it(dosya_yolu(yedek_klasoru()), ec);  // missing or unreadable: no backups
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) adlar.push_back(yol_metni(it->path().filename()));
  return yedek_gerekli_mi(siklik, adlar, simdi());
}

void otomatik_yedek(bool acilis) {
  if (!DB) return;
  std::error_code ec;
  const fs::path dosya = dosya_yolu(DB->yol);
  // The last test of ec matters: a failed file_size answers a huge number, not 0.
  if (!fs::exists(dosya, ec) || fs::file_size(dosya, ec) == 0 || ec) return;
  try {
    std::string siklik;
    {
      Baglanti con = DB->baglan();
      // A database without a user gets no automatic backup.
      if (!con.calistir("SELECT 1 FROM kullanici LIMIT 1").satir()) return;
      siklik = meta_al(con, "yedek_siklik", "gunluk");
    }
    // With "acilis" the start-up call takes a backup without looking at the folder; later checks
    // still take one when the day changes.
    const bool gerekli = (acilis && siklik == "acilis") || yedek_gerekli();
    if (gerekli) yedek_al();
  } catch (const std::exception& e) {
    std::cout << "Otomatik yedek alınamadı: " << e.what() << std::endl;
  } catch (...) {
    std::cout << "Otomatik yedek alınamadı: bilinmeyen hata" << std::endl;
  }
}

YedekZamanlayici::YedekZamanlayici(std::chrono::milliseconds aralik, std::function<void()> kontrol)
    : aralik_(aralik), kontrol_(kontrol ? std::move(kontrol) : [] { otomatik_yedek(false); }) {
  // Started in the body, after the interval and the function are set, because calis reads both.
  is_ = std::thread([this] { calis(); });
}

YedekZamanlayici::~YedekZamanlayici() { durdur(); }

void YedekZamanlayici::durdur() {
  {
    std::lock_guard<std::mutex> k(m_);
    dur_ = true;
  }
  cv_.notify_all();
  // A call from the timer's own thread must not join itself. After a first join the thread is no
  // longer joinable, so a second call does nothing.
  if (is_.joinable() && is_.get_id() != std::this_thread::get_id()) is_.join();
}

void YedekZamanlayici::calis() {
  pthread_setname_np(pthread_self(), "yedek");
  std::unique_lock<std::mutex> k(m_);
  for (;;) {
    // The flag is tested before waiting too, so a stop that comes before the thread gets here is
    // not missed.
    if (cv_.wait_for(k, aralik_, [this] { return dur_; })) return;
    // The check runs without the mutex, so durdur can set the flag meanwhile; its join then waits
    // for the check to end.
    k.unlock();
    try {
      kontrol_();  // otomatik_yedek prints its own errors and never throws
    } catch (...) {
    }
    k.lock();
  }
}

namespace {
std::unique_ptr<YedekZamanlayici> _program_zamanlayicisi;
}

void yedek_zamanlayici_baslat() { _program_zamanlayicisi = std::make_unique<YedekZamanlayici>(); }

void yedek_zamanlayici_durdur() {
  if (_program_zamanlayicisi) _program_zamanlayicisi->durdur();
}
