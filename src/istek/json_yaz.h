#pragma once
// The JSON text of every answer: members in their order, ", " between items
// and ": " after a name, all on one line; text as raw UTF-8 with only the
// quotation mark, the backslash and the control characters escaped;
// floating numbers as the shortest text that reads back to the same value,
// always with a decimal part ("20.0") or in exponent form ("1e+16").
#include <string>
#include <string_view>
#include <vector>

#include "storage/baglanti.h"
#include "storage/json.h"

std::string json_metni(const Json& veri);
// Appends json_metni(veri).
void json_ekle(std::string& cikti, const Json& veri);

// Rows of a statement written as JSON objects straight from their columns,
// in the text json_metni gives for the same rows read as JSON values
// (Sorgu::satir), without building those values (for long answers). The
// members named in `gizli` are left out, as erasing them from each row
// would. A repeated column name keeps the first column.
class SatirYazici {
 public:
  explicit SatirYazici(const Sorgu& cur, const std::vector<std::string>& gizli = {});
  // Appends "{" and the members of the row the statement is positioned on
  // (Sorgu::siradaki), without the closing "}": the caller may append more
  // members (uye_yaz) before closing the object.
  void ac(std::string& cikti, sqlite3_stmt* st) const;
  // The first column named `ad`, or -1.
  int sutun(std::string_view ad) const;

 private:
  std::vector<std::string> adlar_;  // quoted name and ": "; empty for a column left out
  std::vector<std::string> sutunlar_;
};
// Appends ", " (unless `ilk`), the quoted name and ": ".
void uye_yaz(std::string& cikti, std::string_view ad, bool ilk = false);
// A column's value as a number the way a row read as JSON values gives it
// to a report: an integer or a floating number as itself, anything else 0.
double sutun_sayisi(sqlite3_stmt* st, int sutun);

// The text json_metni gives for satirlar(cur) with the members `gizli`
// erased from each row, written with SatirYazici. Consumes the rows;
// database errors pass through.
std::string satirlar_json(Sorgu& cur, const std::vector<std::string>& gizli = {});
// Appends the text of one floating number in the form above.
void ondalik_yaz(std::string& cikti, double d);
// Appends a member holding a floating number: uye_yaz, then ondalik_yaz.
void ondalik_uye_yaz(std::string& cikti, std::string_view ad, double d);
// The text with every invalid UTF-8 sequence replaced by U+FFFD (one per
// maximal invalid subpart, as decoders with replacement do).
std::string utf8_onar(std::string_view s);
// Whether the text is valid UTF-8.
bool utf8_gecerli(std::string_view s);
