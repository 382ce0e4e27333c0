#pragma once
// Trade documents: quotes, orders, waybills and invoices for sales,
// purchases and their returns. Their kinds and numbering, totals, the one
// writer and the one reader of a whole document, the two reference checks
// shared with the money subsystem, and the document routes.
// A document never stores a balance or a stock quantity: those come from
// the movement views over `belge` and `belge_satir`.
#include <cstdint>
#include <regex>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// Kind ("fatura", "irsaliye", "siparis", "teklif") -> its directions, in order.
extern const std::map<std::string, std::vector<std::string>> BELGE_TURLER;
// (kind, direction) -> number prefix, for exactly the twelve document pairs.
extern const std::map<std::pair<std::string, std::string>, std::string> BELGE_ONEK;
// Kind of a source document -> the kinds it may be converted into, in order.
extern const std::map<std::string, std::vector<std::string>> DONUSUM;

// The next number of a pair in a company for a document dated `tarih` (ISO;
// only its year is used): prefix, year, and one above the largest sequence
// that the company's numbers of exactly that form (prefix in exact case,
// then decimal digits only) carry, zero-padded to at least six digits and
// never cut. Reads only; reserves nothing. A pair outside BELGE_ONEK is a
// fault of the caller (std::out_of_range).
std::string belge_no(Baglanti& con, int64_t fid, const std::string& tur, const std::string& yon,
                     const std::string& tarih);

// Fills `tutar` and `kdv_tutar` into every line of `sat` (objects with the
// numbers miktar, fiyat, iskonto_oran, kdv_oran) and answers the header
// totals {ara_toplam, iskonto_toplam, kdv_toplam, genel_toplam,
// tevkifat_tutar, odenecek}. Pure computation; the caller has validated the
// lines and the withholding ratio tev_pay/tev_payda.
Json belge_hesapla(Json& sat, bool kdv_dahil, int64_t tev_pay, int64_t tev_payda);

// Validates the document body `g` and stores it with its lines: a new
// document when `bid` is none or 0, else it replaces document `bid` of the
// company and all its lines. `irsaliyeli` and `kaynak_id` are written on
// insert only; `olusturan` is kul["ad"]. Answers the document's id. Every
// check comes before the first write; refusals are Hata. Never commits.
int64_t belge_yaz(Baglanti& con, int64_t fid, const Json& kul, const Json& g,
                  std::optional<int64_t> bid = std::nullopt, int irsaliyeli = 0,
                  std::optional<int64_t> kaynak_id = std::nullopt);

// The current account `cid` of the company with all its columns; refuses
// "Lütfen bir cari seçin" when empty and "Cari bulunamadı" otherwise (400).
Json cari_dogrula(Baglanti& con, int64_t fid, std::optional<int64_t> cid);
// Passes when `tur` is "kasa" or "banka" and that table holds `hid` in the
// company; refuses with Hata (400) otherwise.
void hesap_dogrula(Baglanti& con, int64_t fid, const Json& tur, std::optional<int64_t> hid);

// One document of the company as a whole: header columns, the nine cari_
// fields, etiket, satirlar (by sira), kaynak, cocuklar, odemeler, odenen.
// Source, children and payments are read within the company only.
// Refuses "Belge bulunamadı" (404).
Json belge_getir(Baglanti& con, int64_t fid, int64_t bid);

// Routes.
Yanit r_belge_liste(Baglam& c);      // GET /api/belge
Yanit r_belge_bir(Baglam& c);        // GET /api/belge/(\d+)
Yanit r_belge_no(Baglam& c);         // GET /api/belge-no
Yanit r_belge_ekle(Baglam& c);       // POST /api/belge
Yanit r_belge_guncelle(Baglam& c);   // PUT /api/belge/(\d+)
Yanit r_belge_sil(Baglam& c);        // DELETE /api/belge/(\d+)
Yanit r_belge_donustur(Baglam& c);   // POST /api/belge/(\d+)/donustur

// A cashier's documents (checks of the cashier gate, server/kasiyer.h): the
// list narrowed to sales and sales returns; a number, a new document, and
// an existing one (read, converted or, with PUT, changed: the cashier's own
// of today) only in those directions; otherwise Hata 403, or 404 for a
// document that is not the company's.
void belge_listesi_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);
void belge_no_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);
void belge_ekle_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);
void belge_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);

