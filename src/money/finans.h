#pragma once
// Money and stock movements: money transactions of every kind and their one
// writer, the cheque and promissory-note portfolio with its operations,
// manual stock movements and counts, and the quick sale.
// Only this subsystem writes `finans`, `cek` and `stok_hareket`. A money
// row is never updated: a correction is a deletion and a new entry.
// Balances and quantities are never stored; the movement views turn these
// rows into account, cash-box and stock lines.
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// The money kinds finans_ekle accepts, in the order of FIN_ETIKET: every
// kind but the two ("cek_tahsil", "cek_odeme") only the cheque operations
// write.
extern const std::vector<std::string> FIN_GIRIS;
bool fin_giris_mi(std::string_view tur);

// Validates the money transaction `g` and writes it on `con` without
// committing; answers the new `finans` id. A collection or payment made
// with a cheque or promissory note (hesap_tur "cek" or "senet") also
// creates that cheque in the portfolio, linked both ways to the row.
// `olusturan` is kul["ad"]. Every check runs before the first write;
// refusals are Hata (400).
int64_t finans_ekle(Baglanti& con, int64_t fid, const Json& kul, const Json& g);

// The money row with the names a screen needs (account, cash box or bank,
// transfer target, cheque, linked document), alias `f`, without WHERE.
extern const std::string FINANS_SQL;

// The current quantity of stock item `sid` of company `fid` over all its
// movements, rounded to 3 decimals (ties to the even digit); 0 without
// movements.
double stok_miktar(Baglanti& con, int64_t fid, int64_t sid);


// Routes.
Yanit r_finans_liste(Baglam& c);   // GET    /api/finans
Yanit r_finans_bir(Baglam& c);     // GET    /api/finans/(\d+)
Yanit r_finans_ekle(Baglam& c);    // POST   /api/finans
Yanit r_finans_sil(Baglam& c);     // DELETE /api/finans/(\d+)
Yanit r_cek_liste(Baglam& c);      // GET    /api/cek
Yanit r_cek_islem(Baglam& c);      // POST   /api/cek/(\d+)/islem
Yanit r_stokhar_liste(Baglam& c);  // GET    /api/stokhareket
Yanit r_stokhar_ekle(Baglam& c);   // POST   /api/stokhareket
Yanit r_stokhar_sil(Baglam& c);    // DELETE /api/stokhareket/(\d+)
Yanit r_pos(Baglam& c);            // POST   /api/pos

// A cashier's money rows (checks of the cashier gate, server/kasiyer.h):
// the list narrowed to collections; an existing row only when it is a
// collection (Hata 403); a new one only a collection into a cash box or a
// bank account (Hata 403).
void finans_listesi_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);
void finans_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);
void finans_ekle_kasiyere(Baglam& c, const std::string& metod, const std::smatch& gruplar);

