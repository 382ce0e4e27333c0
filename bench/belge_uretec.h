#pragma once
// The document part of the company generator: quotes, orders and waybills
// with their lines, added to a company that sirket_uret has written, part
// of them linked along the chain quote -> order -> waybill through
// kaynak_id, as conversions leave them. Rows go straight into the tables in
// one transaction that it commits. The same seed gives the same documents.
#include <cstdint>

#include "bench/uretec.h"
#include "storage/baglanti.h"

struct BelgeUretecAyar {
  int teklif = 0;
  int siparis = 0;
  int irsaliye = 0;
  int satir_ort = 4;             // lines per document, on average
  double donusen = 0.5;          // share of quotes and orders that were converted
  int yil = 10;                  // years, ending on `son_tarih`
  std::string son_tarih = "2026-12-31";
  uint64_t tohum = 7;
};

BelgeUretecAyar kucuk_belgeler();  // a handful of each kind
BelgeUretecAyar buyuk_belgeler();  // 20,000 quotes, 20,000 orders, 30,000 waybills

// Answers the number of documents written.
int64_t belgeler_uret(Baglanti& con, const UretilenSirket& u, const BelgeUretecAyar& a);
