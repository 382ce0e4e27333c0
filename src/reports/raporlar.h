#pragma once
// Reports: every figure computed at the time of the request from the
// documents, the money transactions and the manual stock movements. Reports
// only read; the running balances are added to the answer in memory.
//
// One route answers them all: GET /api/rapor/<name> looks the name up in
// RAPORLAR and answers what the report function returns.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "istek/baglam.h"
#include "storage/json.h"

// A report function: the request context in, one JSON object out (as JSON
// values, or as text written straight from its rows).
using RaporFonk = std::function<Yanit(Baglam&)>;

// The ten reports, name -> function, in their fixed order. Names are
// compared exactly.
extern const std::vector<std::pair<std::string, RaporFonk>> RAPORLAR;

// GET /api/rapor/(\w+): the report named by the path, or Hata "Rapor
// bulunamadı" (404).
Yanit r_rapor(Baglam& c);

// The invoice condition over `belge b` (needs :fid): the company's real
// invoices, not pro-forma, not cancelled, in all four directions.
extern const std::string F_KOSUL;
// Net sales and net purchases including VAT, as aggregate expressions over
// `belge b`; null over no rows. Not rounded.
extern const std::string SATIS_TOP;
extern const std::string ALIS_TOP;

// The report period of the request, both ends included, as ISO dates.
struct Aralik {
  std::string bas;  // query `bas`; 1 January of this year when absent
  std::string bit;  // query `bit`; today when absent
};
// Reads `bas` before `bit`; a malformed one is Hata "Geçersiz tarih: " + the
// value as sent. No check that bas <= bit.
Aralik tarih_araligi(const Baglam& c);

// Writes the running balance into every row as its last member `bakiye`:
// starting at `devir`, each row adds its member `a_giris` and then takes away
// its member `a_cikis` (null counts 0), rounded to cents at every row.
// Answers `rows`.
Json& ekstre_hesapla(Json& rows, double devir, const std::string& a_giris, const std::string& a_cikis);

// Writes into every row of documents its label as the last member
// `etiket`, from its members `tur` and `yon` (null unless both are text).
// Answers `rows`.
Json etiketli(Json rows);

// The report functions, in the order of RAPORLAR.
Json rapor_ozet(Baglam& c);          // dashboard
Json rapor_cari_ekstre(Baglam& c);   // current-account statement (cari_id, bas, bit)
Yanit rapor_hesap_ekstre(Baglam& c);  // cash box or bank statement (hesap_tur, hesap_id, bas, bit)
Json rapor_stok_ekstre(Baglam& c);   // stock statement (stok_id, bas, bit)
// The stock statement as a cashier sees it: without the unit prices of its
// rows and the item's purchase price.
Json stok_ekstresi_kasiyere(Json sonuc);
Json rapor_kdv(Baglam& c);           // VAT report (bas, bit)
Json rapor_karzarar(Baglam& c);      // profit and loss (bas, bit)
Yanit rapor_cari_bakiye(Baglam& c);  // current-account balances (tur, grup_id, bakiyeli)
Yanit rapor_stok_durum(Baglam& c);   // stock status (grup_id, kritik)
Json rapor_satis_analiz(Baglam& c);  // best customers and products (bas, bit)
Json rapor_kasiyer(Baglam& c);       // the signed-in user's day

