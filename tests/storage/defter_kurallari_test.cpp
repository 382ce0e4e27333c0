// The program's answers to the rules of the books against SQLite's own
// reading of the same rule texts, for every kind of money row and for
// values no list holds (quotes and commas among them).
#include <gtest/gtest.h>

#include <string>

#include "ortak/gecici.h"
#include "storage/defter_kurallari.h"
#include "storage/yardimci.h"

namespace {

TEST(DefterKurallari, ProgramIleSqlAyniTuruSayar) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  const struct {
    const char* kural;
    bool (*program)(std::string_view);
  } KURALLAR[] = {{HESAP_GIRIS_TURU, hesaba_girer}, {HESAP_CIKIS_TURU, hesaptan_cikar}};
  const char* const DEGERLER[] = {"tahsilat",  "odeme", "gelir",         "gider",     "virman",  "borc_dekont",
                                  "alacak_dekont", "acilis", "cek_tahsil", "cek_odeme", "",        "Tahsilat",
                                  "tahsil",    "'odeme'", "odeme','gider", "cek_",      "tahsilat "};
  for (const auto& k : KURALLAR)
    for (const char* d : DEGERLER) {
      const Json sql = tek(con, std::string("SELECT ") + k.kural + " FROM (SELECT ? AS tur) f", Json::array({d}));
      EXPECT_EQ(k.program(d), sql == 1) << k.kural << " / [" << d << "]";
    }
}

}  // namespace
