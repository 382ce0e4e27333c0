#pragma once
// Value helpers shared by every subsystem: clock, money rounding, lenient
// input readers, Turkish lower-casing, Unicode text rules, password hashing
// and the two readers of query results.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/baglanti.h"
#include "storage/hata.h"
#include "storage/json.h"
#include "storage/kripto.h"  // guvenli_rastgele

// Local date and time to the microsecond, without a time zone.
struct Zaman {
  std::tm tm{};   // local broken-down time (tm_year is years since 1900)
  int mikro = 0;  // microseconds
  std::string bicim(const char* strftime_bicimi) const;  // e.g. "%Y%m%d_%H%M%S"
  std::string iso_saniye() const;                        // YYYY-MM-DDTHH:MM:SS
};
Zaman simdi();
std::string bugun();  // YYYY-MM-DD, local
double unix_simdi();  // current Unix time in seconds, with its fraction

// A value counts as empty when it is null, false, a number equal to zero,
// empty text, or an empty array or object.
bool bos_mu(const Json& v);
// The text of a value: text unchanged, a number in its decimal form
// (floats as the shortest round-trip text), other values as JSON text.
std::string metni(const Json& v);
// A floating number as its shortest round-trip text: fixed notation with at
// least one decimal ("20.0", "-0.0") for exponents -4..15, else d.ddde±XX;
// "inf", "-inf", "nan".
std::string sayi_metni(double d);

// Money: half away from zero to two decimals, done in decimal on the
// shortest round-trip text of the value. Empty values give 0.0; -0.004
// gives -0.0. Text that is no decimal number throws std::invalid_argument.
// A number that is not finite (a sum of stored values written around the
// writers' bounds) throws Hata "Kayıtlı tutarlar gösterilemeyecek kadar
// büyük; lütfen hatalı kaydı düzeltin" (422): reports and lists answer it
// as a handled error.
double para(const Json& x);
double para(double x);
// A quantity rounded to 3 decimals by its exact binary value, an exact half
// to the even digit (as correctly rounded decimal formatting does); -0 is 0.
double miktar_yuvarla(double x);
// Lenient number: Turkish or plain notation, blanks and "₺" ignored.
// Throws Hata("Geçersiz sayı: " + text) for anything else (and for results
// that are not finite).
double sayi(const Json& v, double varsayilan = 0.0);
// The bounds of what the writers take, beyond any real shop: a money value
// (price, amount, limit, a document's line or total) at most PARA_SINIRI
// either way, a quantity at most MIKTAR_SINIRI. Sums of many such values
// stay far below 2^53 hundredths, where a double still holds every cent.
inline constexpr double PARA_SINIRI = 1e12;
inline constexpr double MIKTAR_SINIRI = 1e9;
// `x` when |x| <= `sinir`; otherwise (and for a value that is not finite)
// Hata(ad + " çok büyük (en fazla " + the bound with thousands dots + ")"),
// 400, e.g. "Tutar çok büyük (en fazla 1.000.000.000.000)".
double sinirla(double x, const std::string& ad, double sinir);
// A body number as sayi() reads it, within `sinir` (sinirla).
double sinirli_sayi(const Json& v, const std::string& ad, double sinir, double varsayilan = 0.0);
// Request bodies. govde_uyesi: member `ad` of `g`, a null value when `g`
// is no object or has no such member. govde_metni: the text of member `ad`,
// the empty text when it is absent or empty (see bos_mu), trimmed at both
// ends unless `kirpilsin` is false; a value that is neither text nor empty
// is not converted: Hata("Geçersiz veri") (400).
const Json& govde_uyesi(const Json& g, const char* ad);
std::string govde_metni(const Json& g, const char* ad, bool kirpilsin = true);
// Optional whole number: empty values and the text "0" give none.
// Throws Hata("Geçersiz değer: " + text).
std::optional<int64_t> tamsayi(const Json& v);
// Date as day.month.year or ISO 8601, answered as YYYY-MM-DD; empty gives
// none. Throws Hata("Geçersiz tarih: " + text).
std::optional<std::string> tarih_al(const Json& v);
// Days of a month of the Gregorian calendar (1..12), February 29 in leap years.
int ay_gun_sayisi(int yil, int ay);
// The ISO date `iso` (exactly YYYY-MM-DD) moved by `gun` days, as YYYY-MM-DD;
// none when `iso` is no calendar date or the result leaves the years 1..9999.
std::optional<std::string> gun_ekle(std::string_view iso, int64_t gun);

// Turkish lower-casing: "I" -> "ı", "İ" -> "i", then Unicode's default
// lower-casing. Null gives empty text, a number its decimal text.
std::string trlow(const Json& s);
std::string trlow(std::string_view s);
inline std::string trlow(const std::string& s) { return trlow(std::string_view(s)); }
inline std::string trlow(const char* s) { return trlow(std::string_view(s)); }
// Unicode text rules (code points, not bytes).
std::string kirp(std::string_view s);                 // white space (bosluk_mu) cut at both ends
size_t karakter_sayisi(std::string_view s);           // length in code points
std::string kes(std::string_view s, size_t en_fazla);  // first `en_fazla` code points

// PBKDF2-HMAC-SHA256, 200,000 iterations, 32-byte key as 64 lower-case hex
// digits. An empty `tuz` makes a new 16-byte salt (32 hex digits) from the
// secure random source. Answers (key hex, salt hex).
std::pair<std::string, std::string> sifre_hash(std::string_view sifre, std::string_view tuz = {});
// PBKDF2-HMAC-SHA256 of the raw salt bytes, `uzunluk` bytes as hex.
std::string pbkdf2_sha256_hex(std::string_view sifre, std::string_view tuz_bayt, int tur, size_t uzunluk);

// The first column of the first row of a query, or the integer 0 when there
// is no row or the value is NULL. Database errors pass through.
Json tek(Baglanti& con, std::string_view sql, const Json& p = nullptr);
// Every remaining row of an executed query as a JSON array of objects.
Json satirlar(Sorgu& cur);

// Version text as one to four numbers, compared element by element.
std::vector<int64_t> surum_tuple(const Json& s);
