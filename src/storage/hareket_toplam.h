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
#include <string>
#include <string_view>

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
//   pv_stok_toplam(fid [, bas [, son]])  ->  stok_id, giris, cikis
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
// The function is answered in no defined order and it ignores constraints
// on its result columns: wrap it in a grouped or materialised subquery
// before joining it to the cards, as stok_toplam_sql does.
struct sqlite3;
void hareket_toplami_kaydet(sqlite3* db);
