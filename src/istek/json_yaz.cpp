/*
 * Builds JSON text by appending to one string, along two paths: _yaz walks a Json value
 * recursively, while SatirYazici reads the columns of a positioned SQLite row. Both use _metin_yaz
 * for text and ondalik_yaz for floating numbers, so a change of form there reaches both and keeps
 * their output alike. The UTF-8 scanner beneath _metin_yaz also serves utf8_onar and utf8_gecerli,
 * so escaping, repair and validation agree on what counts as broken.
 */
#include "istek/json_yaz.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 with `gecerli_on`
// holding the length of the longest valid prefix (at least 1).
size_t _dizi_boyu(std::string_view s, size_t i, size_t& gecerli_on) {
  const auto b = static_cast<unsigned char>(s[i]);
  gecerli_on = 1;
  if (b < 0x80) return 1;
  size_t n;
  // Bounds of the second byte only; later bytes take 0x80 to 0xBF. The narrower bounds below
  // refuse overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4). ED A0 80, for
  // instance, fails at its second byte with gecerli_on 1, and A0 and 80 then fail on their own:
  // three replacements.
  unsigned char alt = 0x80, ust = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) alt = 0xA0;
    if (b == 0xED) ust = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) alt = 0x90;
    if (b == 0xF4) ust = 0x8F;
  } else {
    // Continuation bytes without a lead, C0, C1 and F5 upward begin no sequence.
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i + k]);
    const unsigned char a = k == 1 ? alt : 0x80, u = k == 1 ? ust : 0xBF;
    if (c < a || c > u) return 0;
    // A text ending in E2 82 leaves 2 here, so one U+FFFD stands for both bytes.
    gecerli_on = k + 1;
  }
  return n;
}

// Copies the UTF-8 sequence at `i` to `o`, or U+FFFD in place of its valid
// beginning when it is broken, and moves `i` past what it consumed.
void _utf8_kopyala(std::string& o, std::string_view s, size_t& i) {
  size_t on;
  const size_t n = _dizi_boyu(s, i, on);
  if (n) {
    o.append(s.substr(i, n));
    i += n;
  } else {
    o.append("\xEF\xBF\xBD");
    // `on` is at least 1, so the callers' loops advance even on broken input.
    i += on;
  }
}

void _metin_yaz(std::string& o, std::string_view s) {
  o.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) {
      // This call moves `i` itself; the continue skips the ++i below, which would drop a byte.
      _utf8_kopyala(o, s, i);
      continue;
    }
    switch (b) {
      case '"': o.append("\\\""); break;
      case '\\': o.append("\\\\"); break;
      case '\n': o.append("\\n"); break;
      case '\r': o.append("\\r"); break;
      case '\t': o.append("\\t"); break;
      case '\b': o.append("\\b"); break;
      case '\f': o.append("\\f"); break;
      default:
        if (b < 0x20) {
          char k[8];
          std::snprintf(k, sizeof k, "\\u%04x", b);
          o.append(k);
        } else {
          o.push_back(static_cast<char>(b));
        }
    }
    ++i;
  }
  o.push_back('"');
}

void _yaz(std::string& o, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      o.append("null");
      return;
    case Json::value_t::boolean:
      o.append(v.get<bool>() ? "true" : "false");
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      char k[32];
      // Unsigned values are read as such because those above INT64_MAX do not fit int64_t.
      auto r = v.is_number_unsigned() ? std::to_chars(k, k + sizeof k, v.get<uint64_t>())
                                      : std::to_chars(k, k + sizeof k, v.get<int64_t>());
      o.append(k, r.ptr);
      return;
    }
    case Json::value_t::number_float:
      ondalik_yaz(o, v.get<double>());
      return;
    case Json::value_t::string:
      _metin_yaz(o, v.get_ref<const std::string&>());
      return;
    // Bytes are written as text, like a BLOB column in SatirYazici::ac; invalid UTF-8 among them
    // becomes U+FFFD.
    case Json::value_t::binary: {
      const auto& b = v.get_binary();
      _metin_yaz(o, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      return;
    }
    case Json::value_t::array: {
      o.push_back('[');
      bool ilk = true;
      for (const auto& e : v) {
        if (!ilk) o.append(", ");
        ilk = false;
        _yaz(o, e);
      }
      o.push_back(']');
      return;
    }
    case Json::value_t::object: {
      o.push_back('{');
      bool ilk = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!ilk) o.append(", ");
        ilk = false;
        _metin_yaz(o, it.key());
        o.append(": ");
        _yaz(o, it.value());
      }
      o.push_back('}');
      return;
    }
  }
}

}  // namespace

void ondalik_yaz(std::string& o, double d) {
  // JSON has no form for these; null keeps the answer readable by browsers.
  if (!std::isfinite(d)) {
    o.append("null");
    return;
  }
  char k[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same double. The
  // digits and the exponent are then taken apart and laid out anew: 1234.5 arrives as "1.2345e+03"
  // and leaves rakamlar "12345" and us 3.
  auto r = std::to_chars(k, k + sizeof k, d, std::chars_format::scientific);
  std::string_view bilimsel(k, static_cast<size_t>(r.ptr - k));
  // bilimsel: [-]d[.ddd]e(+|-)XX
  const bool eksi = bilimsel.front() == '-';
  if (eksi) bilimsel.remove_prefix(1);
  const size_t e_yeri = bilimsel.find('e');
  std::string rakamlar;
  for (char c : bilimsel.substr(0, e_yeri))
    if (c != '.') rakamlar.push_back(c);
  int us = 0;
  // from_chars accepts a minus but no plus, so a '+' is stepped over.
  std::from_chars(bilimsel.data() + e_yeri + 1 + (bilimsel[e_yeri + 1] == '+'),
                  bilimsel.data() + bilimsel.size(), us);
  if (eksi) o.push_back('-');
  const int n = static_cast<int>(rakamlar.size());
  // Exponents from -4 to 15 are written out in full: 0.0001 stays "0.0001", while 0.00001 becomes
  // "1e-05" and 1e16 becomes "1e+16".
  if (us >= -4 && us < 16) {
    if (us >= 0) {
      // All digits lie before the point: 20 has rakamlar "2" and us 1, so one zero is added, then
      // ".0". For 1234.5, five digits exceed us + 1 = 4, and the other branch splits them into
      // "1234" and "5".
      if (n <= us + 1) {
        o.append(rakamlar);
        o.append(static_cast<size_t>(us + 1 - n), '0');
        o.append(".0");
      } else {
        o.append(rakamlar, 0, static_cast<size_t>(us + 1));
        o.push_back('.');
        o.append(rakamlar, static_cast<size_t>(us + 1));
      }
    } else {
      o.append("0.");
      // 0.05 has us -2, which gives one zero after the point before the digit 5.
      o.append(static_cast<size_t>(-us - 1), '0');
      o.append(rakamlar);
    }
  } else {
    o.push_back(rakamlar[0]);
    if (n > 1) {
      o.push_back('.');
      o.append(rakamlar, 1);
    }
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", us < 0 ? '-' : '+', us < 0 ? -us : us);
    o.append(e);
  }
}

std::string json_metni(const Json& veri) {
  std::string o;
  o.reserve(256);
  _yaz(o, veri);
  return o;
}

void json_ekle(std::string& o, const Json& veri) { _yaz(o, veri); }

SatirYazici::SatirYazici(const Sorgu& cur, const std::vector<std::string>& gizli) : sutunlar_(cur.sutunlar()) {
  // Member names with their quotes and the ": " after them, written once.
  for (size_t i = 0; i < sutunlar_.size(); ++i) {
    std::string a;
    const bool gizli_mi = std::find(gizli.begin(), gizli.end(), sutunlar_[i]) != gizli.end();
    if (!cur.tekrar_mi(i) && !gizli_mi) {
      _metin_yaz(a, sutunlar_[i]);
      a.append(": ");
    }
    // A column left out still gets an entry, an empty one, so that an index in adlar_ remains the
    // statement's column number.
    adlar_.push_back(std::move(a));
  }
}

// Searches all column names, so a column hidden from the output can still be found and read.
int SatirYazici::sutun(std::string_view ad) const {
  for (size_t i = 0; i < sutunlar_.size(); ++i)
    if (sutunlar_[i] == ad) return static_cast<int>(i);
  return -1;
}

void SatirYazici::ac(std::string& o, sqlite3_stmt* st) const {
  o.push_back('{');
  bool ilk = true;
  for (size_t i = 0; i < adlar_.size(); ++i) {
    if (adlar_[i].empty()) continue;  // repeated, or left out
    if (!ilk) o.append(", ");
    // Cleared only after the skip above, so a left-out first column causes no leading comma.
    ilk = false;
    o.append(adlar_[i]);
    const int c = static_cast<int>(i);
    // Each column call takes the connection's mutex: the type is asked once.
    const int tur = sqlite3_column_type(st, c);
    switch (tur) {
      case SQLITE_INTEGER: {
        char k[32];
        auto r = std::to_chars(k, k + sizeof k, static_cast<int64_t>(sqlite3_column_int64(st, c)));
        o.append(k, r.ptr);
        break;
      }
      case SQLITE_FLOAT:
        ondalik_yaz(o, sqlite3_column_double(st, c));
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const void* p = tur == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c))
                                           : sqlite3_column_blob(st, c);
        // Asked after the text or blob call, so that the length belongs to the form just fetched.
        const int n = sqlite3_column_bytes(st, c);
        // SQLite returns a null pointer for a zero-length blob; it is written as "".
        _metin_yaz(o, std::string_view(static_cast<const char*>(p), p ? static_cast<size_t>(n) : 0));
        break;
      }
      default:
        o.append("null");
    }
  }
}

void uye_yaz(std::string& o, std::string_view ad, bool ilk) {
  if (!ilk) o.append(", ");
  _metin_yaz(o, ad);
  o.append(": ");
}

void ondalik_uye_yaz(std::string& o, std::string_view ad, double d) {
  uye_yaz(o, ad);
  ondalik_yaz(o, d);
}

double sutun_sayisi(sqlite3_stmt* st, int sutun) {
  // Takes the -1 that SatirYazici::sutun gives for an unknown name.
  if (sutun < 0) return 0;
  switch (sqlite3_column_type(st, sutun)) {
    case SQLITE_INTEGER:
      return static_cast<double>(sqlite3_column_int64(st, sutun));
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, sutun);
    default:
      return 0;
  }
}

std::string satirlar_json(Sorgu& cur, const std::vector<std::string>& gizli) {
  std::string o = "[";
  const SatirYazici y(cur, gizli);
  bool ilk = true;
  while (sqlite3_stmt* st = cur.siradaki()) {
    if (!ilk) o.append(", ");
    ilk = false;
    y.ac(o, st);
    // ac leaves the object open, so it is closed here.
    o.push_back('}');
    cur.ilerle();
  }
  o.push_back(']');
  return o;
}

std::string utf8_onar(std::string_view s) {
  std::string o;
  // Only a first guess: a broken single byte grows to the three bytes of U+FFFD.
  o.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) _utf8_kopyala(o, s, i);
  return o;
}

bool utf8_gecerli(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t on;
    const size_t n = _dizi_boyu(s, i, on);
    if (!n) return false;
    i += n;
  }
  return true;
}
