#pragma once
// The fixture of the account route tests: the real server over a fresh
// database, the sign-in limiter on a controlled clock whose pause moves the
// clock instead of sleeping, and a few readers of the database.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "accounts/hesaplar.h"
#include "ortak/sunucu.h"
#include "storage/yardimci.h"

// A clock that moves by a microsecond on every reading, as a real one
// does between two calls, and by the length of every pause.
class TestSaati {
 public:
  double oku() {
    std::lock_guard<std::mutex> k(m_);
    t_ += 1e-6;
    return t_;
  }
  void ilerle(double sn) {
    std::lock_guard<std::mutex> k(m_);
    t_ += sn;
  }

 private:
  std::mutex m_;
  double t_ = 1'900'000'000.0;
};

class HesapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts long after the last one: old limiter records are
    // neither locked nor counting any more.
    saat().ilerle(1e7);
    duraklama = 0;
    GIRIS_SINIRI.saat_ayarla([] { return saat().oku(); });
    GIRIS_SINIRI.bekleme_ayarla([this](double sn) {
      ++duraklama;
      saat().ilerle(sn);
    });
  }
  void TearDown() override {
    GIRIS_SINIRI.saat_ayarla(nullptr);
    GIRIS_SINIRI.bekleme_ayarla(nullptr);
  }

  static TestSaati& saat() {
    static TestSaati s;
    return s;
  }

  // One value of a query on a fresh connection.
  Json deger(const std::string& sql, const Json& p = nullptr) { return s.deger(sql, p); }
  // Every row of a query on a fresh connection.
  Json satir_listesi(const std::string& sql, const Json& p = nullptr) { return s.satir_listesi(sql, p); }
  void yaz(const std::string& sql, const Json& p = nullptr) { s.yaz(sql, p); }

  // A user made with SQL; answers its id.
  int64_t kullanici_ekle(const std::string& ad, const std::string& kadi, const std::string& sifre,
                         const std::string& rol = "kullanici", int aktif = 1) {
    auto h = sifre_hash(sifre);
    Baglanti con = s.baglan();
    int64_t id = con.calistir("INSERT INTO kullanici (ad, kullanici_adi, sifre_hash, tuz, rol, aktif) "
                              "VALUES (?, ?, ?, ?, ?, ?)",
                              Json::array({ad, kadi, h.first, h.second, rol, aktif}))
                     .son_id();
    con.commit();
    return id;
  }
  int64_t firma_ekle(const std::string& unvan, int aktif = 1) {
    Baglanti con = s.baglan();
    int64_t id = con.calistir("INSERT INTO firma (unvan, aktif) VALUES (?, ?)", Json::array({unvan, aktif})).son_id();
    con.commit();
    return id;
  }

  Cevap giris(const std::string& kadi, const std::string& sifre, const Json& ek = Json::object()) {
    Json g = {{"kullanici_adi", kadi}, {"sifre", sifre}};
    for (const auto& [k, v] : ek.items()) g[k] = v;
    return s.post("/api/giris", g);
  }

  TestSunucu s;
  std::atomic<int> duraklama{0};  // pauses of failed sign-ins
};

inline std::string hata_metni(const Cevap& c) {
  Json j = c.json();
  return j.is_object() && j.contains("hata") ? j["hata"].get<std::string>() : "";
}
