// Document numbering through the number preview and real saves.
#include <gtest/gtest.h>

#include "trade/belge_ortak.h"

namespace {

// Checks how the next document number is worked out, mostly by asking the preview route and
// comparing the whole string. Tests plant rows with ham_belge, straight into the table, then call
// onizle or sf2025 to see what would come next. A number is a prefix, a four-digit year and a
// counter padded to six digits; the counter is one more than the highest found for the same
// company, kind, direction and year. Later tests go through real saves and a delete, then cover
// refusals and the cashier's rights.
class BelgeNo : public BelgeTest {
 protected:
  std::string onizle(const std::string& sorgu) {
    Cevap c = get("/api/belge-no?" + sorgu);
    EXPECT_EQ(c.durum, 200) << c.govde;
    return c.json().value("no", "");
  }
  std::string sf2025() { return onizle("tur=fatura&yon=satis&tarih=2025-03-15"); }
};

TEST_F(BelgeNo, IlkNumaraVeTarihBicimleri) {
  EXPECT_EQ(sf2025(), "SF2025000001");
  EXPECT_EQ(onizle("tur=fatura&yon=satis&tarih=15.03.2024"), "SF2024000001");
  // With the date missing or empty the year is today's, so the expected text is built from
  // bugun().
  EXPECT_EQ(onizle("tur=fatura&yon=satis"), "SF" + bugun().substr(0, 4) + "000001");
  EXPECT_EQ(onizle("tur=fatura&yon=satis&tarih="), "SF" + bugun().substr(0, 4) + "000001");
  // every pair has its own prefix
  EXPECT_EQ(onizle("tur=irsaliye&yon=alis_iade&tarih=2024-01-01"), "AII2024000001");
  // The direction's letters come first and the kind's last: satis_iade gives SI and fatura F,
  // hence SIF.
  EXPECT_EQ(onizle("tur=fatura&yon=satis_iade&tarih=2024-01-01"), "SIF2024000001");
  EXPECT_EQ(onizle("tur=teklif&yon=alis&tarih=2024-01-01"), "AT2024000001");
  EXPECT_EQ(onizle("tur=siparis&yon=satis&tarih=2024-01-01"), "SS2024000001");
}

TEST_F(BelgeNo, BirFazlasiVeBosluklarDoldurulmaz) {
  ham_belge("fatura", "satis", "SF2025000009");
  ham_belge("fatura", "satis", "SF2025000010");
  // The smallest counter goes in last: the next number follows the highest one, 10, not the newest
  // row or the first gap at 1.
  ham_belge("fatura", "satis", "SF2025000002");
  EXPECT_EQ(sf2025(), "SF2025000011");
  EXPECT_EQ(sf2025(), "SF2025000011");  // a preview reserves nothing
}

TEST_F(BelgeNo, KalipDisiNumaralarSayilmaz) {
  ham_belge("fatura", "satis", "SF2025000010");
  // A number counts when the prefix matches in exact case at the very start and nothing but digits
  // follows the year. Counting one of the 99s would give SF2025000100.
  for (const char* no : {"sf2025000050", "SF2025-77", "SF2025000012A", "SF2025 000013", "SF2025", "Sf2025000099",
                         "XSF2025000099", "SF2025000099 ", " SF2025000099"})
    ham_belge("fatura", "satis", no);
  EXPECT_EQ(sf2025(), "SF2025000011");
}

TEST_F(BelgeNo, AltiHaneyiAsar) {
  ham_belge("fatura", "satis", "SF2025999999");
  // Six digits is a minimum width, not a limit: 999999 + 1 takes seven.
  EXPECT_EQ(sf2025(), "SF20251000000");
  ham_belge("fatura", "satis", "SF20251234567");
  EXPECT_EQ(sf2025(), "SF20251234568");
  // Thirty nines do not fit a 64-bit integer, yet the carry must still run through all of them.
  ham_belge("fatura", "satis", "SF2025" + std::string(30, '9'));
  EXPECT_EQ(sf2025(), "SF20251" + std::string(30, '0'));
}

TEST_F(BelgeNo, BastakiSifirlarDegerSaymaz) {
  // a longer run with leading zeros is worth less than a shorter one
  ham_belge("fatura", "satis", "SF2025000000050");
  // The counters are worth 50, 120 and, next, 99. Picking the longest would choose 50 and picking
  // by text would choose 99.
  ham_belge("fatura", "satis", "SF2025000120");
  ham_belge("fatura", "satis", "SF202599");
  EXPECT_EQ(sf2025(), "SF2025000121");
  ham_belge("fatura", "satis", "SF20250000000000000900");
  EXPECT_EQ(sf2025(), "SF2025000901");
}

TEST_F(BelgeNo, BaskaYazilardakiRakamlar) {
  // Arabic-Indic digits 0,1,5: value 150
  ham_belge("fatura", "satis", "SF2025\u0660\u0661\u0665\u0660");
  ham_belge("fatura", "satis", "SF2025000100");
  EXPECT_EQ(sf2025(), "SF2025000151");
  ham_belge("fatura", "satis", "SF2025\u0660\u0661\u0665x");  // not all digits
  EXPECT_EQ(sf2025(), "SF2025000151");
}

TEST_F(BelgeNo, BaskaFirmaTurYonVeYilSayilmaz) {
  const TestOturum diger = s.oturum_olustur("yonetici");
  ham_belge("fatura", "satis", "SF2025000050", "2025-01-01", *diger.firma_id);
  ham_belge("fatura", "alis", "SF2025000060");
  // This row and the one before carry the SF prefix under another pair, so the stored kind and
  // direction must match too, not just the text.
  ham_belge("irsaliye", "satis", "SF2025000070");
  ham_belge("fatura", "satis", "SF2024000099", "2024-05-05");
  ham_belge("fatura", "satis", "SF2025000004");
  EXPECT_EQ(sf2025(), "SF2025000005");
  EXPECT_EQ(onizle("tur=fatura&yon=satis&tarih=2024-12-31"), "SF2024000100");
}

TEST_F(BelgeNo, IptalEdilenDeSayilir) {
  ham_belge("fatura", "satis", "SF2025000030", "2025-02-02", std::nullopt, "iptal");
  EXPECT_EQ(sf2025(), "SF2025000031");
}

TEST_F(BelgeNo, KayitNumaraAlirSilinenEnBuyukGeriGelir) {
  const int64_t c = cari();
  const int64_t a = kaydet(govde("fatura", "satis", c));
  const int64_t b = kaydet(govde("fatura", "satis", c));
  EXPECT_EQ(belge(a)["no"], "SF2025000001");
  EXPECT_EQ(belge(b)["no"], "SF2025000002");
  // With b gone the highest counter is 1 again, so the freed number 2 is offered once more.
  ASSERT_EQ(del("/api/belge/" + std::to_string(b)).durum, 200);
  EXPECT_EQ(sf2025(), "SF2025000002");
  // a document dated in an earlier year takes that year's sequence
  Json g = govde("fatura", "satis", c);
  g["tarih"] = "01.06.2023";
  EXPECT_EQ(belge(kaydet(g))["no"], "SF2023000001");
  // a blank number is drawn too
  g["no"] = "   ";
  EXPECT_EQ(belge(kaydet(g))["no"], "SF2023000002");
}

TEST_F(BelgeNo, Reddedilenler) {
  // Kind and direction must match exactly, and a fault in either gets the same message. The date
  // in the last case has a valid form but is no calendar day.
  struct {
    const char* sorgu;
    const char* hata;
  } durumlar[] = {
      {"tur=siparis&yon=satis_iade", "Geçersiz belge türü"},
      {"tur=Fatura&yon=satis", "Geçersiz belge türü"},
      {"yon=satis", "Geçersiz belge türü"},
      {"tur=fatura", "Geçersiz belge türü"},
      {"tur=fatura&yon=satis%20", "Geçersiz belge türü"},
      {"tur=fatura&yon=satis&tarih=31.02.2025", "Geçersiz tarih: 31.02.2025"},
  };
  for (const auto& d : durumlar) {
    Cevap c = get(std::string("/api/belge-no?") + d.sorgu);
    EXPECT_EQ(c.durum, 400) << d.sorgu;
    EXPECT_EQ(hata_metni(c), d.hata) << d.sorgu;
  }
}

TEST_F(BelgeNo, OturumVeKasiyer) {
  // Goes through s directly, because the fixture's get() puts the administrator's token in place
  // of an empty one.
  EXPECT_EQ(s.get("/api/belge-no?tur=fatura&yon=satis").durum, 401);
  const std::string kas = s.oturum_olustur("kasiyer", true, fid).token;
  // A cashier is refused a number for purchases but gets one for a sales return.
  Cevap c = get("/api/belge-no?tur=fatura&yon=alis", kas);
  EXPECT_EQ(c.durum, 403);
  EXPECT_EQ(hata_metni(c), "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.");
  c = get("/api/belge-no?tur=fatura&yon=satis_iade&tarih=2025-01-01", kas);
  EXPECT_EQ(c.durum, 200);
  EXPECT_EQ(c.json()["no"], "SIF2025000001");
}

}  // namespace
