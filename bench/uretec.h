#pragma once
// A generator of companies of realistic size for the measuring programs: cards
// of every kind, and invoices with their lines, money rows and manual stock
// movements written straight into the tables (so it needs no route beyond the
// schema). The same seed gives the same company.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/baglanti.h"

struct UretecAyar {
  int cari = 0;          // current accounts
  int stok = 0;          // stock items
  int kasa = 0;          // cash boxes (the first is the company's default)
  int banka = 0;         // bank accounts
  int cari_grup = 0;     // groups of current accounts
  int stok_grup = 0;     // groups of stock items
  int fatura = 0;        // invoices
  int satir = 0;         // invoice lines, spread over the invoices
  int finans = 0;        // money rows
  int stok_hareket = 0;  // manual stock movements
  int yil = 10;          // years of books, ending on `son_tarih`
  std::string son_tarih = "2026-12-31";
  uint64_t tohum = 20261231;
};

// A shop with a few hundred movement rows, and one with ten years of books:
// 5,000 current accounts, 10,000 stock items, 200,000 invoices with 1,000,000
// lines and 300,000 money rows.
UretecAyar kucuk_sirket();
UretecAyar buyuk_sirket();

struct UretilenSirket {
  int64_t firma_id = 0;
  int64_t kullanici_id = 0;   // an administrator of the company
  std::string oturum;         // a session token of that user with the company selected
  std::vector<int64_t> cari, stok, kasa, banka, cari_grup, stok_grup;
  std::vector<std::string> barkodlar;  // the barcode of each stock item, in `stok` order
  int64_t hareket = 0;        // movement rows written (lines, money rows, stock movements)
};

// Small deterministic helpers, shared by generators built on this one.
class Rastgele {
 public:
  explicit Rastgele(uint64_t tohum) : m_(tohum) {}
  int64_t aralik(int64_t alt, int64_t ust);  // uniform in [alt, ust]
  double oran();                             // uniform in [0, 1)
  bool olasilik(double p) { return oran() < p; }
  // Skewed choice of an index below n: a few items are chosen often.
  int64_t egik(int64_t n);
  template <class T>
  const T& sec(const std::vector<T>& v) { return v[static_cast<size_t>(aralik(0, int64_t(v.size()) - 1))]; }

 private:
  std::mt19937_64 m_;
};

// Writes one company into a database whose schema is applied, in one
// transaction that it commits. The user name is unique per call.
UretilenSirket sirket_uret(Baglanti& con, const UretecAyar& ayar);
