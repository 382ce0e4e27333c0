#pragma once
// Movement totals per card, summed straight from the source tables.
//
// A balance or a quantity is the sum of one movement view's two amount
// columns over a card's rows. The views build a label text for every row of
// every branch, even inside an aggregate, so a sum taken through them costs
// far more than the two numbers need. The statements here read the same rows
// of the same source tables, under exactly the views' own conditions, one
// grouped pass per source, and answer the same totals:
//
//   cari_toplam_sql   per current account: cari_id, borc, alacak
//                     (= SUM(borc), SUM(alacak) of v_cari_hareket)
//   hesap_toplam_sql  per cash box or bank account of one kind: hesap_id,
//                     giris, cikis (= SUM(giris), SUM(cikis) of
//                     v_hesap_hareket for that hesap_tur)
//   stok_toplam_sql   per stock item: stok_id, giris, cikis
//                     (= SUM(giris), SUM(cikis) of v_stok_hareket)
//
// Each statement is a SELECT with the one named parameter :fid (the
// company), plus whatever parameters the filter's texts name. It gives one
// row per card that has at least one movement row, in no defined order;
// callers join it to the cards by id. A sum over rows whose amounts are all
// NULL is NULL, as in the view. Sums of floating amounts may differ from the
// view's in the last binary digit (the rows are added in another order), so
// compare them rounded, as every answer rounds them.
#include <cmath>
#include <cstdint>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/json.h"

// Narrows the rows summed. Both texts are SQL written by the caller (fixed
// text and named parameters only, never a request's value):
//   kimlik  appended to each branch's card column, e.g. "IN (:k0,:k1)" or
//           "=:id"; empty: every card
//   tarih   appended to each branch's date column, e.g. "<=:bitis" or
//           "BETWEEN :bas AND :son"; empty: every date
struct ToplamSuzgeci {
  std::string kimlik;
  std::string tarih;
};

std::string cari_toplam_sql(const ToplamSuzgeci& s = {});
// `hesap_tur` is "kasa" or "banka"; anything else throws std::invalid_argument.
std::string hesap_toplam_sql(std::string_view hesap_tur, const ToplamSuzgeci& s = {});
std::string stok_toplam_sql(const ToplamSuzgeci& s = {});

// The stock totals summed in the program: the table-valued function
//   stok_toplamlari(fid [, bas [, son]])  ->  stok_id, giris, cikis
// registered on every connection (hareket_toplami_kaydet). It answers the
// same rows as stok_toplam_sql over every item, with the dates inclusive
// between `bas` and `son` when given (NULL: open), without sorting the
// lines: the qualifying documents' directions are read in id order, then
// the lines' covering index (belge_id, stok_id, miktar) in the same order,
// the two merged and summed per item in a hash map, then the manual
// movements through their covering index. Sums follow SQL's SUM: NULL when
// every amount is NULL, a whole number when every amount is whole, else
// compensated floating sums (the last binary digit may differ from a
// grouped SELECT, as their order differs).
//
// Its rows come in no defined order. A join on stok_id looks one item up;
// the totals last computed on the connection serve again while the
// arguments are the same and the database has not changed (neither through
// this connection nor through another), so a join to the cards sums once.
// The same holds for cari_toplamlari(fid [, bas [, son]]) -> cari_id,
// borc, alacak (the rows of cari_toplam_sql).
//
// Totals over every date are kept up to date by the connection's writes:
// its pre-update hook (where the SQLite library has one) collects the cards
// whose rows a write changes (an item's lines and manual movements, an
// account's invoices and money rows; every item of the lines of a document
// whose row changed), and the next read on the connection sums again only
// those cards, each through the same statements and indexes as the full
// sum, so that each card's rows add up in the same order: the same values
// to the last bit, and the rows in the full sum's order. Cards touched in
// an open transaction are summed again at every read inside it, so that a
// savepoint rolled back leaves nothing behind. The totals are summed in
// full instead after a rollback, a change of the file through another
// connection or process or a copy into it (the data version moves by more
// than the connection's own commits), a schema change, many cards touched,
// or a change whose card the hook cannot tell.
struct sqlite3;
void hareket_toplami_kaydet(sqlite3* db);

// How many times in this process totals were brought up to date card by
// card (or group by group, day by day) instead of summed in full.
uint64_t artimli_toplamlar();

// The dashboard's sums, kept on a connection the same way as the totals
// above (touched by the same pre-update hook, summed again group by group
// through the same statements and indexes as the full sum, summed in full
// in every case the totals above are):
//
//   hesap_gruplari  the money rows of company `fid` on a cash box or bank
//                   account, per account and kind of row: TOTAL(tutar) of
//                   each (hesap_tur, hesap_id, tur) of the covering index
//                   ix_finans_hesap_toplam, a kind's groups in the index's
//                   (hesap_id, tur) order; and the transfers per target
//                   kind: TOTAL(tutar) of the rows with a target
//                   account. Only 'kasa' and 'banka' are summed.
//   gun_toplamlari  the real, uncancelled invoices per date from `alt` on,
//                   in date order: SUM of the sales and of the purchases
//                   (SATIS_TUTARI, ALIS_TUTARI of storage/defter_kurallari.h).
//
// The answers are shared and never change; a later call answers anew.
// Errors of the statements throw VeritabaniHatasi.
struct HesapGrubu {
  std::string hesap_tur;
  int64_t hesap_id = 0;
  std::string tur;
  double toplam = 0;
};
struct HesapGruplari {
  std::vector<HesapGrubu> gruplar;
  std::vector<std::pair<std::string, double>> virman;  // hedef_tur, TOTAL(tutar)
};
// A SUM's value: sqlite3_value_type's kind (5 is NULL), the number.
struct SqlDegeri {
  int tip = 5;
  int64_t tam = 0;
  double sayi = 0;
};
struct GunToplami {
  std::string tarih, ay, yil;  // the date, its first seven and first four characters
  SqlDegeri satis, alis;
};
struct GunToplamlari {
  std::vector<GunToplami> gunler;
};
struct sqlite3;
std::shared_ptr<const HesapGruplari> hesap_gruplari(sqlite3* db, int64_t fid);
std::shared_ptr<const GunToplamlari> gun_toplamlari(sqlite3* db, int64_t fid, const std::string& alt);

// Brings the totals and sums kept on `db` (over every date, summed before)
// up to the state of the file right after the connection's commit, in a
// reading transaction of its own, and shares them with that snapshot
// (ortak_toplamlar): a request on another connection right after reads
// them instead of summing. Nothing when a transaction is open; a failure
// leaves them to be summed at the next read.
void toplamlari_guncelle(sqlite3* db) noexcept;


// Totals over every date summed inside a reading transaction (a request's)
// are shared by the connections of the process to the same file, with the
// snapshot they were summed on (where the library has snapshots): another
// connection reading exactly that snapshot takes them instead of summing.
// How many times in this process a connection took them so.
uint64_t ortak_toplamlar();

// One SUM() as SQLite takes it: whole numbers added exactly until the first
// other value, then a compensated (Kahan-Babuska-Neumaier) floating sum.
// `adet` counts the values added: none is SQL's NULL.
struct SqlToplami {
  int64_t adet = 0;
  int64_t tam = 0;
  double s = 0, hata = 0;
  bool yaklasik = false;  // a value other than a whole number was added

  void tam_ekle(int64_t v);
  void ekle(double v);
  // Adds a whole 0, as tam_ekle(0) does, without its arithmetic where that
  // changes nothing (every sum but one with a negative zero in it).
  void sifir_ekle() {
    if (yaklasik && (std::signbit(s) || std::signbit(hata))) return tam_ekle(0);
    ++adet;
  }
  double deger() const;  // the sum as a floating number (0 when empty)
  // The sum as SQL answers it: NULL when no value was added, a whole
  // number while every value was whole, else the floating sum.
  Json json() const { return adet == 0 ? Json(nullptr) : yaklasik ? Json(deger()) : Json(tam); }

 private:
  void _adim(double r);
  void _yaklasik_gec();
};
