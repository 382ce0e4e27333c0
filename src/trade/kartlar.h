#pragma once
// Master-data cards: current accounts, stock items, cash boxes, bank
// accounts and groups. One set of operations serves all five kinds; the
// kind's entry in KARTLAR says which fields a request may write, which are
// required, what the list searches, the code prefix and the list order.
// Balances and quantities are never stored: the card statements compute
// them from the movements' source tables under the movement views' own
// conditions (storage/hareket_toplam.h).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

struct KartTuru {
  const char* tablo;                 // the table of the kind (also the kind's key)
  std::vector<std::string> alanlar;  // fields a request may write, in this order
  std::vector<std::string> zorunlu;  // required fields
  std::vector<std::string> ara;      // columns the list's free-text term searches
  std::optional<std::string> onek;   // code prefix; none for groups
  const char* sira;                  // the list's ORDER BY expression
};

// Kind ("cari", "stok", "kasa", "banka", "grup") -> its description.
extern const std::map<std::string, KartTuru> KARTLAR;
// Field -> conversion kind: "id", "int", "bool" or "f"; other fields are text.
extern const std::map<std::string, std::string> SAYISAL;
// Field -> label used in the required-field message.
extern const std::map<std::string, std::string> ALAN_AD;
// The pattern of every card route; routes of one card append "/(\d+)".
inline const std::string KART_DESEN = "/api/k/(cari|stok|kasa|banka|grup)";

// The entry of a kind; a kind outside the five is answered 404 "Bulunamadı".
const KartTuru& kart_turu(std::string_view tablo);

// The listing statement of a kind: the card table under the alias `t`, every
// column of it followed by the kind's computed columns (grup_ad and
// borc/alacak/bakiye for cari, grup_ad and miktar for stok, bakiye for kasa
// and banka, adet for grup). No WHERE, no ORDER BY. Every kind but grup
// carries the one named parameter :fid (the company) in its movement
// subquery. A kind outside the four gets the grup statement. Callers append
// " WHERE t.firma_id=:fid" and their own conditions on `t`.
std::string kart_sql(std::string_view tablo);

// One card of the company as a card object. Its movement sums are narrowed to
// this one card, so it costs the same however many movements the company
// has; the answer equals the card's row of kart_sql. Throws Hata
// "Kayıt bulunamadı" (404) when the company has no such card.
Json kart_bir(Baglanti& con, int64_t fid, std::string_view tablo, int64_t kid);
// The statement kart_bir runs, with the named parameters :fid and :id.
std::string kart_bir_sql(std::string_view tablo);
// The statement of a kind whose movement sums cover only the cards whose ids
// are bound to the named parameters `adlar` (and :fid); for each of those
// cards its row equals the card's row of kart_sql. Callers append their WHERE
// (which should keep to those cards). The grup statement for groups.
std::string kart_dar_sql(std::string_view tablo, const std::vector<std::string>& adlar);

// Cleans a request body or an imported row into the mapping that is written:
// only the kind's writable fields the input holds, in the kind's order,
// converted; required fields checked (every one when `yeni`, else only those
// sent); group kind, account kind, group reference and barcode settled.
// Throws Hata (400). Writes nothing.
Json kart_temizle(Baglanti& con, int64_t fid, std::string_view tablo, const Json& veri, bool yeni);

// The next free code of a kind in a company: the prefix and one above the
// largest number among the company's codes of the exact form prefix +
// decimal digits, with at least five digits. Reserves nothing.
std::string yeni_kod(Baglanti& con, std::string_view tablo, int64_t fid, const std::string& onek);

// Hands out the codes of many new cards of one kind with a single read of
// the stored codes: each code follows the largest number among the codes
// read at the start and those noted since. Gives the same codes as calling
// yeni_kod before every insert, as long as every code written meanwhile
// passes through `not_et`.
class KodSayaci {
 public:
  KodSayaci(Baglanti& con, std::string_view tablo, int64_t fid, std::string onek);
  std::string sonraki();              // the next code; does not note it
  void not_et(std::string_view kod);  // a code that has just been written
 private:
  Baglanti& con_;
  std::string tablo_;
  int64_t fid_;
  std::string onek_;
  std::optional<std::string> en_buyuk_;  // digits of the largest number, none before the read
};

// The card id of a path ("12" of /api/k/cari/12); one that does not fit a
// 64-bit integer names no card: Hata "Kayıt bulunamadı" (404).
int64_t kart_kimligi(const std::string& yol_parcasi);

// Route handlers.
Yanit r_kart_liste(Baglam& c);     // GET    KART_DESEN
Yanit r_kart_bir(Baglam& c);       // GET    KART_DESEN/(\d+)
Yanit r_kart_ekle(Baglam& c);      // POST   KART_DESEN
Yanit r_kart_guncelle(Baglam& c);  // PUT    KART_DESEN/(\d+)
Yanit r_kart_sil(Baglam& c);       // DELETE KART_DESEN/(\d+)
Yanit r_ice_aktar(Baglam& c);      // POST   /api/ice-aktar/(cari|stok)
Yanit r_toplu_fiyat(Baglam& c);    // POST   /api/toplu-fiyat

// What a cashier does not see of a card kind (`tur`, the table's name): the
// members left out of its cards, in lists and single cards alike. The
// *_kasiyere filters erase them from an answer of JSON values; the card
// list, written from its rows, leaves them out itself.
std::vector<std::string> kasiyerden_gizli(const std::string& tur);
Json stok_kartlari_kasiyere(Json sonuc);
Json kasa_kartlari_kasiyere(Json sonuc);
Json banka_kartlari_kasiyere(Json sonuc);

