#pragma once
// The real server over a fresh database with a signed-in administrator of a
// company of its own, and the error text of an answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ortak/sunucu.h"
#include "storage/json.h"

class YoneticiTest : public ::testing::Test {
 protected:
  TestSunucu s;
  TestOturum o;  // the administrator; o.token signs requests in
  int64_t fid = 0;

  void SetUp() override {
    o = s.oturum_olustur("yonetici");
    fid = *o.firma_id;
  }

  // The first column of the first row of a query (the integer 0 for none).
  Json tek_deger(const std::string& metin, const Json& p = nullptr) { return s.deger(metin, p); }
};

// The error text of an answer: its "hata" member when that is text, else
// the whole body.
inline std::string hata_metni(const Cevap& c) {
  Json j = c.json();
  return j.is_object() && j.contains("hata") && j["hata"].is_string() ? j["hata"].get<std::string>() : c.govde;
}
