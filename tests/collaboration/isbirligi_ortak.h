#pragma once
// The real server over a fresh database with an administrator and a plain
// user of one company, and helpers for direct SQL and relative dates.
#include <gtest/gtest.h>

#include <string>

#include "ortak/sunucu.h"
#include "ortak/yonetici.h"
#include "storage/baglanti.h"
#include "storage/json.h"
#include "storage/yardimci.h"

class IsbirligiTest : public ::testing::Test {
 protected:
  IsbirligiTest()
      : yon(s.oturum_olustur("yonetici")), fid(*yon.firma_id), kul(s.oturum_olustur("kullanici", true, fid)) {}

  TestSunucu s;
  TestOturum yon;  // administrator
  int64_t fid;
  TestOturum kul;  // plain user of the same company

  // Today moved by `n` days, as the server computes it.
  static std::string gun(int n) { return *gun_ekle(bugun(), n); }

  // Runs one statement on a connection of its own and commits; answers the
  // rowid of an insert.
  int64_t sql(const std::string& metin, const Json& p = nullptr) { return s.yaz(metin, p); }
  Json satirlar_(const std::string& metin, const Json& p = nullptr) { return s.satir_listesi(metin, p); }
  Json deger(const std::string& metin, const Json& p = nullptr) { return s.deger(metin, p); }

  int64_t cari(const std::string& unvan, int64_t firma = 0) {
    static int n = 0;
    return sql("INSERT INTO cari(firma_id, kod, unvan) VALUES(?,?,?)",
               Json::array({firma ? firma : fid, "C" + std::to_string(++n), unvan}));
  }

  // The error text of an answer.
  static std::string hata(const Cevap& c) { return hata_metni(c); }
};
