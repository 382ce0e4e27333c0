#pragma once
// The power-cut and disk-fault fixture: a prepared database folder that
// every run copies afresh, the real server over it in this process (so
// every connection goes through the fault layer of ortak/hata_vfs.h), and
// the sweep's step: every `adim`-th fault point by default, every point
// with PV_KESINTI_HEPSI=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "istek/ayarlar.h"
#include "istek/oturum.h"
#include "ortak/hata_vfs.h"
#include "ortak/sunucu.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace fs = std::filesystem;

// The fault points of a sweep over `toplam` steps: every one when
// PV_KESINTI_HEPSI is set, else about `kisa` of them spread evenly, the
// first and the last step always among them.
inline bool hepsi_mi() {
  const char* h = std::getenv("PV_KESINTI_HEPSI");
  return h && *h && std::string(h) != "0";
}
inline std::vector<int64_t> noktalar(int64_t toplam, int64_t kisa) {
  const bool hepsi = hepsi_mi();
  std::vector<int64_t> v;
  if (toplam <= 0) return v;
  const int64_t adim = hepsi ? 1 : std::max<int64_t>(1, toplam / std::max<int64_t>(1, kisa));
  for (int64_t n = 1; n <= toplam; n += adim) v.push_back(n);
  if (v.back() != toplam) v.push_back(toplam);
  return v;
}

// One database folder with the real server over it.
class Ortam {
 public:
  explicit Ortam(fs::path klasor) : klasor_(std::move(klasor)) {}
  ~Ortam() { kapat(); }
  Ortam(const Ortam&) = delete;
  Ortam& operator=(const Ortam&) = delete;

  std::string db_yolu() const { return (klasor_ / "halvoren.db").string(); }
  const fs::path& klasor() const { return klasor_; }

  void ac() {
    db_ = std::make_unique<Veritabani>(db_yolu());
    DB = db_.get();
    static const bool rotalar = (rotalari_kaydet(), true);
    (void)rotalar;
    SunucuAyar ayar;
    ayar.web_klasoru = PV_WEB_KAYNAGI;
    sunucu_ = std::make_unique<Sunucu>(*db_, "127.0.0.1", 0, ayar);
    is_ = std::thread([this] { sunucu_->calistir(); });
  }
  void kapat() {
    if (sunucu_) {
      sunucu_->durdur();
      is_.join();
      sunucu_.reset();
    }
    if (DB == db_.get()) DB = nullptr;
    db_.reset();
  }
  Veritabani& db() { return *db_; }
  uint16_t port() const { return sunucu_->port(); }

  Cevap istek(const std::string& metod, const std::string& yol, const std::string& govde,
              Basliklar b = {}) {
    Istemci i(port());
    b.emplace_back("Cookie", std::string(CEREZ) + "=" + token);
    if (metod != "GET") b.emplace_back(YAZMA_BASLIGI, YAZMA_DEGERI);
    return i.istek(metod, yol, govde, b);
  }
  Cevap get(const std::string& yol) { return istek("GET", yol, ""); }
  Cevap post(const std::string& yol, const Json& g) {
    return istek("POST", yol, g.dump(), {{"Content-Type", "application/json"}});
  }

  std::string token;

 private:
  fs::path klasor_;
  std::unique_ptr<Veritabani> db_;
  std::unique_ptr<Sunucu> sunucu_;
  std::thread is_;
};

inline Json tek_satir(Baglanti& con, const std::string& sql, const Json& p = nullptr) {
  Sorgu q = con.calistir(sql, p);
  auto r = q.satir();
  return r ? *r : Json(nullptr);
}
