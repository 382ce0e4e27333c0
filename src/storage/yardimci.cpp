// Value helpers: clock, money rounding, lenient input, Turkish text rules,
// password hashing and the readers of query results.
#include "storage/yardimci.h"

#include <sys/time.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "storage/kripto.h"
#include "storage/metin.h"

namespace {

bool _rakam(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal floating literal: sign, digits with an optional point
// (digits on at least one side), optional exponent; a single "_" between
// two digits is allowed. White space around it must already be gone.
// Answers the literal without underscores, or none when it is no literal.
std::optional<std::string> _ondalik_literal(std::string_view s) {
  // Collects the literal as it is read, sign and point included, so that from_chars can take it.
  std::string temiz;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) temiz += s[i++];
  // Digits with single underscores between them; answers how many digits.
  auto rakamlar = [&]() -> size_t {
    size_t n = 0;
    while (i < s.size()) {
      if (_rakam(s[i])) {
        temiz += s[i++];
        ++n;
      } else if (s[i] == '_' && n > 0 && i + 1 < s.size() && _rakam(s[i + 1])) {
        ++i;
      } else {
        break;
      }
    }
    return n;
  };
  size_t tam = rakamlar();
  size_t kesir = 0;
  if (i < s.size() && s[i] == '.') {
    temiz += s[i++];
    kesir = rakamlar();
  }
  // A sign or a point alone is refused; "5." and ".5" pass.
  if (tam == 0 && kesir == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    temiz += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) temiz += s[i++];
    // An exponent mark needs digits after it, so "1e" and "1e+" are no literals.
    if (rakamlar() == 0) return std::nullopt;
  }
  // Whatever the grammar did not consume refuses the whole text, such as "12a", "1__0" or "1_".
  if (i != s.size()) return std::nullopt;
  return temiz;
}

// A decimal number as sign, digits and exponent: value = digits * 10^us.
struct Ondalik {
  bool eksi = false;
  std::string rakam;  // without leading zeros; empty for zero
  // For "12.50" the digits are "1250" and this is -2.
  int64_t us = 0;
};

// Splits a literal without going through a double, so no digit is lost. "-0.045e1" gives eksi,
// rakam "45" and us = 1 - 3 = -2, that is -0.45.
std::optional<Ondalik> _ondalik_coz(std::string_view s) {
  auto lit = _ondalik_literal(s);
  if (!lit) return std::nullopt;
  Ondalik d;
  std::string_view t = *lit;
  size_t i = 0;
  // Reading t[0] needs no length check: a literal holds at least one digit.
  if (t[i] == '+' || t[i] == '-') d.eksi = t[i++] == '-';
  int64_t kesir = 0;
  bool noktadan_sonra = false;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      noktadan_sonra = true;
      continue;
    }
    // A leading zero is not stored, yet after the point it still counts in `kesir`: "0.05" gives
    // "5" with two places, so us is -2.
    if (!(d.rakam.empty() && t[i] == '0')) d.rakam += t[i];
    if (noktadan_sonra) ++kesir;
  }
  int64_t us = 0;
  if (i < t.size()) {  // exponent; clamped, since such values are out of range anyway
    ++i;
    bool us_eksi = false;
    if (t[i] == '+' || t[i] == '-') us_eksi = t[i++] == '-';
    // Clamping at each step, not at the end, keeps us * 10 from overflowing however many exponent
    // digits there are.
    for (; i < t.size(); ++i) us = std::min<int64_t>(us * 10 + (t[i] - '0'), 1'000'000'000);
    if (us_eksi) us = -us;
  }
  d.us = us - kesir;
  return d;
}

// The value of a decimal literal as strtod reads it in the C locale
// (correctly rounded; beyond the range of a double: infinite or zero with
// the literal's sign), whatever the process's locale.
double _c_sayi(std::string_view lit) {
  // from_chars accepts a leading minus but no plus.
  if (!lit.empty() && lit[0] == '+') lit.remove_prefix(1);
  double d = 0.0;
  const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), d);
  // from_chars reports too large and too small with the same code and leaves `d` unset. The count
  // of digits plus the exponent tells them apart: "1e400" gives 1 + 400 > 0, so infinite; "1e-400"
  // gives 1 - 400, so zero.
  if (r.ec == std::errc::result_out_of_range) {
    const auto o = _ondalik_coz(lit);
    const bool buyuk = o && static_cast<int64_t>(o->rakam.size()) + o->us > 0;
    d = buyuk ? HUGE_VAL : 0.0;
    return !lit.empty() && lit[0] == '-' ? -d : d;
  }
  if (r.ec != std::errc() || r.ptr != lit.data() + lit.size()) throw std::invalid_argument("Ondalık sayı değil");
  return d;
}

// Removes every occurrence of `parca` from `s`.
void _sil(std::string& s, std::string_view parca) {
  // The search goes on at the place of the last removal, so text that only joins up across an
  // earlier cut is not found. `parca` must not be empty: an empty one would match at the same
  // place forever.
  for (size_t p = s.find(parca); p != std::string::npos; p = s.find(parca, p)) s.erase(p, parca.size());
}

// Answers -1 for a character that is no hex digit; callers must test for it before combining two
// digits.
int _hex_deger(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t _gun_sayisi(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so that the leap day is the last day of a year; January and
  // February belong to the year before.
  y -= m <= 2;
  // The calendar repeats every 400 years (146097 days). The adjustment makes the division round
  // down for negative years too.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: May is 2 and gives
  // 61 = 31 + 30.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4 and doe
  // 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of _gun_sayisi, with the same March-based years and 400-year eras.
void _tarihe(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing by 365. The last day of an era, 146096, becomes
  // 145999 and gives year 399; a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 of the March-based year are January and February, which fall in the next
  // calendar year; the line below adds it.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool _artik(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, as it indexes the table unchecked; callers that read a date test the month
// first.
int _ay_gunu(int y, int m) {
  static const int G[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && _artik(y) ? 29 : G[m - 1];
}

// ISO week day of a day number: 1 Monday .. 7 Sunday (1970-01-01 was a Thursday).
int _hafta_gunu(int64_t z) { return static_cast<int>(((z + 3) % 7 + 7) % 7) + 1; }

// An ISO year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year. 2020
// began on a Wednesday and has 53.
int _yil_haftalari(int y) {
  int ocak1 = _hafta_gunu(_gun_sayisi(y, 1, 1));
  return (ocak1 == 4 || (ocak1 == 3 && _artik(y))) ? 53 : 52;
}

// Reads exactly `n` digits from `bas`. On failure `deger` may hold a partial number, so it counts
// only when the answer is true. Callers ask for at most four digits, which an int holds.
bool _rakamlar(std::string_view s, size_t bas, size_t n, int& deger) {
  if (bas + n > s.size()) return false;
  deger = 0;
  for (size_t i = bas; i < bas + n; ++i) {
    if (!_rakam(s[i])) return false;
    deger = deger * 10 + (s[i] - '0');
  }
  return true;
}

// Reads an ISO 8601 calendar or week date; answers YYYY-MM-DD or none.
std::optional<std::string> _iso_tarih(std::string_view s) {
  int y = 0;
  // The shortest accepted form, YYYYWww, has seven characters.
  if (s.size() < 7 || !_rakamlar(s, 0, 4, y) || y < 1) return std::nullopt;
  std::string_view r = s.substr(4);
  int m = 0, d = 0;
  auto yaz = [](int y_, int m_, int d_) {
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y_, m_, d_);
    return std::string(b);
  };
  auto takvim = [&]() -> std::optional<std::string> {
    // The order matters: the month is checked before _ay_gunu uses it as an index.
    if (m < 1 || m > 12 || d < 1 || d > _ay_gunu(y, m)) return std::nullopt;
    return yaz(y, m, d);
  };
  auto hafta = [&](int w, int g) -> std::optional<std::string> {
    if (w < 1 || w > _yil_haftalari(y) || g < 1 || g > 7) return std::nullopt;
    // January 4 is in week 1 of any ISO year, so the Monday on or before it starts that week. In
    // 2020 it was a Saturday, so 2020-W01-1 is 2019-12-30.
    int64_t ocak4 = _gun_sayisi(y, 1, 4);
    int64_t pazartesi = ocak4 - (_hafta_gunu(ocak4) - 1);
    int64_t z = pazartesi + (w - 1) * 7 + (g - 1);
    int yy, mm, dd;
    _tarihe(z, yy, mm, dd);
    // A week date can leave its own year: 9999-W52-7 falls in the year 10000, which four digits
    // cannot hold.
    if (yy < 1 || yy > 9999) return std::nullopt;
    return yaz(yy, mm, dd);
  };
  int w = 0, g = 0;
  // The length of the rest and its fixed characters pick at most one form. A form that matches but
  // names an impossible date gives none at once.
  if (r.size() == 6 && r[0] == '-' && r[3] == '-' && _rakamlar(r, 1, 2, m) && _rakamlar(r, 4, 2, d))
    return takvim();  // YYYY-MM-DD
  if (r.size() == 4 && _rakamlar(r, 0, 2, m) && _rakamlar(r, 2, 2, d)) return takvim();  // YYYYMMDD
  if (r.size() == 6 && r[0] == '-' && r[1] == 'W' && r[4] == '-' && _rakamlar(r, 2, 2, w) && _rakamlar(r, 5, 1, g))
    return hafta(w, g);  // YYYY-Www-D
  if (r.size() == 4 && r[0] == 'W' && _rakamlar(r, 1, 2, w) && _rakamlar(r, 3, 1, g)) return hafta(w, g);  // YYYYWwwD
  if (r.size() == 4 && r[0] == '-' && r[1] == 'W' && _rakamlar(r, 2, 2, w)) return hafta(w, 1);  // YYYY-Www
  if (r.size() == 3 && r[0] == 'W' && _rakamlar(r, 1, 2, w)) return hafta(w, 1);  // YYYYWww
  // Year and month alone ("2024-05") or a day of the year end here.
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- clock

std::string Zaman::bicim(const char* strftime_bicimi) const {
  char b[128];
  // strftime answers 0 when the text does not fit the buffer; the result is then empty.
  size_t n = std::strftime(b, sizeof b, strftime_bicimi, &tm);
  return std::string(b, n);
}

std::string Zaman::iso_saniye() const { return bicim("%Y-%m-%dT%H:%M:%S"); }

Zaman simdi() {
  timeval tv{};
  // Seconds and microseconds come from one reading, so they belong to the same instant.
  gettimeofday(&tv, nullptr);
  Zaman z;
  time_t t = tv.tv_sec;
  localtime_r(&t, &z.tm);
  z.mikro = static_cast<int>(tv.tv_usec);
  return z;
}

std::string bugun() { return simdi().bicim("%Y-%m-%d"); }

double unix_simdi() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- values

bool bos_mu(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return true;
    case Json::value_t::boolean:
      return !v.get<bool>();
    case Json::value_t::number_integer:
      return v.get<int64_t>() == 0;
    case Json::value_t::number_unsigned:
      return v.get<uint64_t>() == 0;
    case Json::value_t::number_float:
      // Negative zero is equal to 0.0 and counts as empty; NaN does not, so para still meets it.
      return v.get<double>() == 0.0;
    case Json::value_t::string:
      return v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return v.empty();
    case Json::value_t::binary:
      return v.get_binary().empty();
  }
  return false;
}

std::string sayi_metni(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char b[64];
  // Without a precision to_chars writes the fewest digits that read back as the same double, such
  // as "1.2345e+03". The code below only moves the point.
  auto r = std::to_chars(b, b + sizeof b, d, std::chars_format::scientific);
  std::string bilimsel(b, r.ptr);
  size_t e = bilimsel.find('e');
  int us = std::atoi(bilimsel.c_str() + e + 1);
  if (us < -4 || us >= 16) return bilimsel;
  std::string isaret, rakam;
  for (size_t i = 0; i < e; ++i) {
    char c = bilimsel[i];
    if (c == '-') isaret = "-";
    else if (_rakam(c)) rakam += c;
  }
  // rakam holds d.ddd without the point: the point stands after us+1 digits.
  std::string tam, kesir;
  if (us < 0) {
    tam = "0";
    // 0.00012 has exponent -4 and digits "12": three zeros go before them.
    kesir = std::string(static_cast<size_t>(-us - 1), '0') + rakam;
  } else {
    size_t n = static_cast<size_t>(us) + 1;
    if (rakam.size() <= n) {
      // 20.0 is "2e+01": one digit of the two needed, so a zero is added.
      tam = rakam + std::string(n - rakam.size(), '0');
    } else {
      tam = rakam.substr(0, n);
      kesir = rakam.substr(n);
    }
  }
  while (kesir.size() > 1 && kesir.back() == '0') kesir.pop_back();
  if (kesir.empty()) kesir = "0";
  return isaret + tam + "." + kesir;
}

std::string metni(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return v.get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return std::to_string(v.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case Json::value_t::number_float:
      return sayi_metni(v.get<double>());
    default:
      return v.dump();
  }
}

double para(double x) { return para(Json(x)); }

double para(const Json& x) {
  // Negative zero leaves here as plain 0.0.
  if (bos_mu(x)) return 0.0;
  // Sums of stored values written around the writers' bounds: an error the
  // user is told about, not an unexpected one.
  if (x.is_number_float() && !std::isfinite(x.get<double>()))
    throw Hata("Kayıtlı tutarlar gösterilemeyecek kadar büyük; lütfen hatalı kaydı düzeltin", 422);
  std::string metin;
  if (x.is_boolean()) {
    metin = "1";  // only true reaches here
  } else if (x.is_number() || x.is_string()) {
    // A number is rounded from its shortest text, not its binary value: 1.005 is stored slightly
    // below that, yet gives 1.01. Text must use a decimal point; the comma notation is read by
    // sayi only.
    metin = x.is_string() ? kirp(x.get_ref<const std::string&>()) : metni(x);
  } else {
    throw std::invalid_argument("para: sayı değil: " + metni(x));
  }
  auto d = _ondalik_coz(metin);
  if (!d) throw std::invalid_argument("para: ondalık sayı değil: " + metin);
  // Round to two places, halves away from zero: keep the digits down to the
  // hundredths and look at the first digit dropped.
  std::string kurus;  // the result in hundredths, as digits
  if (d->us >= -2) {
    // Tested before the zeros are added: an exponent can be as large as 1e9, and the text would
    // grow by as many characters.
    if (static_cast<int64_t>(d->rakam.size()) + d->us > 400)
      throw std::invalid_argument("para: sayı çok büyük: " + metin);
    // "12.5" is "125" with us -1, so one zero makes it 1250 hundredths.
    kurus = d->rakam.empty() ? "" : d->rakam + std::string(static_cast<size_t>(d->us + 2), '0');
  } else {
    // 2.675 is "2675" with us -3: one digit is dropped, 267 stays and the dropped 5 raises it to
    // 268.
    int64_t at = -2 - d->us;  // digits to drop
    int64_t n = static_cast<int64_t>(d->rakam.size());
    char ilk_atilan = '0';
    // With at == n nothing is kept but the first digit still decides: 0.005 becomes 0.01. With at
    // > n, as for 0.0004, the first dropped place is a zero and the result stays zero.
    if (at <= n) {
      kurus = d->rakam.substr(0, static_cast<size_t>(n - at));
      ilk_atilan = d->rakam[static_cast<size_t>(n - at)];
    }
    if (kurus.size() > 400) throw std::invalid_argument("para: sayı çok büyük: " + metin);
    if (ilk_atilan >= '5') {  // add one hundredth
      int i = static_cast<int>(kurus.size()) - 1;
      // Carries over trailing nines: 9.995 keeps 999, which turns to 000 and gets a 1 in front,
      // giving 10.00.
      for (; i >= 0 && kurus[static_cast<size_t>(i)] == '9'; --i) kurus[static_cast<size_t>(i)] = '0';
      if (i < 0) kurus.insert(kurus.begin(), '1');
      else ++kurus[static_cast<size_t>(i)];
    }
  }
  // At least three digits are needed so that one stands before the point: "5" becomes "005" and
  // then "0.05".
  if (kurus.empty()) kurus = "0";
  while (kurus.size() < 3) kurus.insert(kurus.begin(), '0');
  std::string sonuc = (d->eksi ? "-" : "") + kurus.substr(0, kurus.size() - 2) + "." + kurus.substr(kurus.size() - 2);
  double r = _c_sayi(sonuc);
  // The limit of 400 digits is wider than the range of a double, so the result is tested again.
  if (!std::isfinite(r)) throw std::invalid_argument("para: sayı çok büyük: " + metin);
  return r;
}

namespace {

// A whole number with dots between thousands: 1e12 -> "1.000.000.000.000".
std::string _binlik(double x) {
  // Expects a bound that is not negative and fits long long; a fraction is cut off.
  const std::string rakam = std::to_string(static_cast<long long>(x));
  std::string r;
  for (size_t i = 0; i < rakam.size(); ++i) {
    // A dot goes where the digits left are a multiple of three: in 1234567 before the 2 and the 5.
    if (i > 0 && (rakam.size() - i) % 3 == 0) r += '.';
    r += rakam[i];
  }
  return r;
}

}  // namespace

double sinirla(double x, const std::string& ad, double sinir) {
  // Written as a negated <= because any comparison with NaN is false, so NaN is refused as well.
  if (!(std::fabs(x) <= sinir)) throw Hata(ad + " çok büyük (en fazla " + _binlik(sinir) + ")");
  return x;
}

double sinirli_sayi(const Json& v, const std::string& ad, double sinir, double varsayilan) {
  // `varsayilan` goes through the bound too.
  return sinirla(sayi(v, varsayilan), ad, sinir);
}

double sayi(const Json& v, double varsayilan) {
  // Only null and the empty text give `varsayilan`. False is 0.0, and text of blanks alone ends as
  // no literal and throws.
  if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return varsayilan;
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  auto hata = [&]() { return Hata("Geçersiz sayı: " + metni(v)); };
  if (v.is_number()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) throw hata();
    return d;
  }
  if (!v.is_string()) throw hata();
  std::string s = kirp(v.get_ref<const std::string&>());
  _sil(s, " ");
  _sil(s, "₺");
  // A comma makes the dots thousands marks: "1.250,50" is 1250.5. Without a comma the dot is the
  // decimal point, so "1.250" is 1.25. Two commas become two points and are refused as a literal.
  if (s.find(',') != std::string::npos) {
    if (s.find('.') != std::string::npos) _sil(s, ".");
    for (char& c : s)
      if (c == ',') c = '.';
  }
  // Taking out "₺" can leave white space other than the plain blank at an end, which the first
  // trim could not reach.
  s = kirp(s);
  auto lit = _ondalik_literal(s);
  if (!lit) throw hata();
  double d = _c_sayi(*lit);
  if (!std::isfinite(d)) throw hata();
  return d;
}

const Json& govde_uyesi(const Json& g, const char* ad) {
  // Static, because a reference is returned. When the member exists, the reference points into `g`
  // and lasts only as long as it does.
  static const Json BOS = nullptr;
  if (!g.is_object()) return BOS;
  auto it = g.find(ad);
  return it == g.end() ? BOS : *it;
}

std::string govde_metni(const Json& g, const char* ad, bool kirpilsin) {
  const Json& v = govde_uyesi(g, ad);
  // Tested before the type, so 0, false and an empty array give empty text, while 5 or true
  // throws.
  if (bos_mu(v)) return "";
  if (!v.is_string()) throw Hata("Geçersiz veri");
  const std::string& s = v.get_ref<const std::string&>();
  return kirpilsin ? kirp(s) : s;
}

std::optional<int64_t> tamsayi(const Json& v) {
  auto hata = [&]() { return Hata("Geçersiz değer: " + metni(v)); };
  if (v.is_null()) return std::nullopt;
  if (v.is_boolean()) return v.get<bool>() ? std::optional<int64_t>(1) : std::nullopt;
  if (v.is_number_integer()) {
    // Must precede the signed read, which would turn such a number into another one.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) throw hata();
    int64_t n = v.get<int64_t>();
    if (n == 0) return std::nullopt;
    return n;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == 0.0) return std::nullopt;
    if (!std::isfinite(d)) throw hata();
    // Cuts toward zero: 2.9 gives 2. 0.5 gives the number 0, not none, as does the text "00", so a
    // caller that needs an id tests for 0 as well.
    double t = std::trunc(d);
    // The limits are -2^63, which int64_t holds, and 2^63, which it does not; hence < on one side
    // and >= on the other.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) throw hata();
    return static_cast<int64_t>(t);
  }
  if (!v.is_string()) throw hata();
  const std::string& ham = v.get_ref<const std::string&>();
  if (ham.empty() || ham == "0") return std::nullopt;
  std::string s = kirp(ham);
  std::string temiz;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) temiz += s[i++];
  size_t rakam = 0;
  for (; i < s.size(); ++i) {
    if (_rakam(s[i])) {
      temiz += s[i];
      ++rakam;
    } else if (s[i] == '_' && rakam > 0 && i + 1 < s.size() && _rakam(s[i + 1])) {
      continue;
    } else {
      throw hata();
    }
  }
  if (rakam == 0) throw hata();
  int64_t n = 0;
  // from_chars takes the minus but not the plus, so a plus is skipped.
  const char* bas = temiz.data() + (temiz[0] == '+' ? 1 : 0);
  auto r = std::from_chars(bas, temiz.data() + temiz.size(), n);
  // Digits beyond 64 bits are reported here as out of range.
  if (r.ec != std::errc() || r.ptr != temiz.data() + temiz.size()) throw hata();
  return n;
}

std::optional<std::string> tarih_al(const Json& v) {
  if (bos_mu(v)) return std::nullopt;
  // Ten characters drop a time after the date: "2024-03-05T10:00" keeps "2024-03-05". The number
  // 20240305 works too, through its text.
  std::string s = kes(kirp(metni(v)), 10);
  // Day and month need two digits each. The parts are only reordered here; _iso_tarih then checks
  // the calendar, so "31.02.2024" is refused.
  if (s.size() == 10 && _rakam(s[0]) && _rakam(s[1]) && s[2] == '.' && _rakam(s[3]) && _rakam(s[4]) && s[5] == '.' &&
      _rakam(s[6]) && _rakam(s[7]) && _rakam(s[8]) && _rakam(s[9]))
    s = s.substr(6, 4) + "-" + s.substr(3, 2) + "-" + s.substr(0, 2);
  auto t = _iso_tarih(s);
  if (!t) throw Hata("Geçersiz tarih: " + metni(v));
  return t;
}

int ay_gun_sayisi(int yil, int ay) { return _ay_gunu(yil, ay); }

std::optional<std::string> gun_ekle(std::string_view iso, int64_t gun) {
  int y = 0, m = 0, d = 0;
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' || !_rakamlar(iso, 0, 4, y) || !_rakamlar(iso, 5, 2, m) ||
      !_rakamlar(iso, 8, 2, d) || y < 1 || m < 1 || m > 12 || d < 1 || d > _ay_gunu(y, m))
    return std::nullopt;
  // Beyond this many days the result leaves the four-digit years whatever the start.
  if (gun > 4000000 || gun < -4000000) return std::nullopt;
  int yy = 0, mm = 0, dd = 0;
  // Moving the day number takes care of month and year ends: 2024-02-28 plus 2 is 2024-03-01.
  _tarihe(_gun_sayisi(y, m, d) + gun, yy, mm, dd);
  if (yy < 1 || yy > 9999) return std::nullopt;
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", yy, mm, dd);
  return std::string(b);
}

// ---------------------------------------------------------------- text

std::string trlow(const Json& s) {
  if (s.is_null()) return "";
  return trlow(std::string_view(metni(s)));
}

std::string trlow(std::string_view s) {
  std::string t(s);
  // Both replacements must come before kucuk_harf, whose default rules would turn "I" into "i".
  // "ı" takes two bytes, so the search goes on two further.
  for (size_t p = t.find('I'); p != std::string::npos; p = t.find('I', p + 2)) t.replace(p, 1, "ı");
  for (size_t p = t.find("İ"); p != std::string::npos; p = t.find("İ", p + 1)) t.replace(p, 2, "i");
  return kucuk_harf(t);
}

std::string kirp(std::string_view s) {
  // The start is past the leading white space; the end follows the last
  // code point that is no white space (ill-formed pieces count as such).
  size_t i = 0, bas = 0;
  while (i < s.size()) {
    const int32_t c = utf8_sonraki(s, i);
    if (c < 0 || !bosluk_mu(c)) break;
    bas = i;
  }
  // Text of white space alone leaves `son` at `bas` and gives empty text.
  size_t son = bas;
  for (i = bas; i < s.size();) {
    const int32_t c = utf8_sonraki(s, i);
    // Moves only past a character that is kept, so blanks inside the text stay and trailing ones
    // are left out.
    if (c < 0 || !bosluk_mu(c)) son = i;
  }
  return std::string(s.substr(bas, son - bas));
}

size_t karakter_sayisi(std::string_view s) {
  size_t adet = 0;
  // utf8_sonraki moves `i` forward; the loop itself only counts.
  for (size_t i = 0; i < s.size(); ++adet) utf8_sonraki(s, i);
  return adet;
}

std::string kes(std::string_view s, size_t en_fazla) {
  size_t i = 0;
  // Stops between code points, so a multi-byte letter is never split.
  for (size_t adet = 0; i < s.size() && adet < en_fazla; ++adet) utf8_sonraki(s, i);
  return std::string(s.substr(0, i));
}

// ---------------------------------------------------------------- passwords

std::string pbkdf2_sha256_hex(std::string_view sifre, std::string_view tuz_bayt, int tur, size_t uzunluk) {
  return onaltilik(pbkdf2_hmac_sha256(sifre, tuz_bayt, tur, uzunluk));
}

std::pair<std::string, std::string> sifre_hash(std::string_view sifre, std::string_view tuz) {
  std::string tuz_hex;
  std::string bayt;
  // With no salt a new one is made; with the hex salt from an earlier call, the same password
  // gives the same key, which is how one is checked.
  if (tuz.empty()) {
    bayt = guvenli_rastgele(16);
    tuz_hex = onaltilik(bayt);
  } else {
    tuz_hex = std::string(tuz);
    if (tuz.size() % 2) throw std::invalid_argument("Tuz onaltılık metin değil");
    for (size_t i = 0; i < tuz.size(); i += 2) {
      int y = _hex_deger(tuz[i]), a = _hex_deger(tuz[i + 1]);
      if (y < 0 || a < 0) throw std::invalid_argument("Tuz onaltılık metin değil");
      bayt += static_cast<char>(y * 16 + a);
    }
  }
  // The key depends on both numbers: with another count or length, keys made earlier would no
  // longer match.
  return {pbkdf2_sha256_hex(sifre, bayt, 200000, 32), tuz_hex};
}

// ---------------------------------------------------------------- query readers

Json tek(Baglanti& con, std::string_view sql, const Json& p) {
  Sorgu q = con.calistir(sql, p);
  auto s = q.satir();
  // The integer 0 lets a caller compare without a null test, as hesap_dogrula does; a stored 0
  // looks the same as no row.
  if (!s || s->empty()) return 0;
  const Json& v = s->begin().value();
  if (v.is_null()) return 0;
  return v;
}

Json satirlar(Sorgu& cur) { return cur.hepsi(); }

std::vector<int64_t> surum_tuple(const Json& s) {
  std::string t = bos_mu(s) ? std::string("0") : metni(s);
  std::vector<int64_t> r;
  // Anything but a digit separates numbers and reading stops after four: "v1.2.3-b4" gives 1, 2,
  // 3, 4.
  for (size_t i = 0; i < t.size() && r.size() < 4;) {
    if (!_rakam(t[i])) {
      ++i;
      continue;
    }
    int64_t n = 0;
    // A number too long for 64 bits stays at INT64_MAX instead of overflowing.
    for (; i < t.size() && _rakam(t[i]); ++i) n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + (t[i] - '0');
    r.push_back(n);
  }
  if (r.empty()) r.push_back(0);
  return r;
}

double miktar_yuvarla(double x) {
  if (!std::isfinite(x)) return x;
  // Enough for the largest double: 309 digits, a sign, the point and three decimals.
  char b[400];
  // Works on the exact binary value, unlike para: 0.0625 is an exact half and goes to the even
  // 0.062.
  auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, 3);
  double y = 0;
  std::from_chars(b, r.ptr, y);
  // -0.0001 is written "-0.000" and read as negative zero; this makes it plain zero.
  return y == 0.0 ? 0.0 : y;
}
