#pragma once
// The JSON text of every answer: members in their order, ", " between items
// and ": " after a name, all on one line; text as raw UTF-8 with only the
// quotation mark, the backslash and the control characters escaped;
// floating numbers as the shortest text that reads back to the same value,
// always with a decimal part ("20.0") or in exponent form ("1e+16").
#include <string>
#include <string_view>

#include "storage/baglanti.h"
#include "storage/json.h"

std::string json_metni(const Json& veri);
// The text json_metni gives for satirlar(cur), written straight from the
// statement's columns without building JSON values (for long lists).
// Consumes the rows; database errors pass through.
std::string satirlar_json(Sorgu& cur);
// Appends the text of one floating number in the form above.
void ondalik_yaz(std::string& cikti, double d);
// The text with every invalid UTF-8 sequence replaced by U+FFFD (one per
// maximal invalid subpart, as decoders with replacement do).
std::string utf8_onar(std::string_view s);
// Whether the text is valid UTF-8.
bool utf8_gecerli(std::string_view s);
