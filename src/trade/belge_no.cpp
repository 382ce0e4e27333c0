// Document kinds, number prefixes and the next document number.
#include <climits>

#include "storage/hata.h"
#include "storage/metin.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

const std::map<std::string, std::vector<std::string>> BELGE_TURLER = {
    {"fatura", {"satis", "alis", "satis_iade", "alis_iade"}},
    {"irsaliye", {"satis", "alis", "satis_iade", "alis_iade"}},
    {"siparis", {"satis", "alis"}},
    {"teklif", {"satis", "alis"}},
};

const std::map<std::pair<std::string, std::string>, std::string> BELGE_ONEK = {
    {{"fatura", "satis"}, "SF"},      {{"fatura", "alis"}, "AF"},
    {{"fatura", "satis_iade"}, "SIF"}, {{"fatura", "alis_iade"}, "AIF"},
    {{"irsaliye", "satis"}, "SI"},    {{"irsaliye", "alis"}, "AI"},
    {{"irsaliye", "satis_iade"}, "SII"}, {{"irsaliye", "alis_iade"}, "AII"},
    {{"siparis", "satis"}, "SS"},     {{"siparis", "alis"}, "AS"},
    {{"teklif", "satis"}, "ST"},      {{"teklif", "alis"}, "AT"},
};

namespace {

// Sequences are decimal digit texts without leading zeros ("" is zero), so a
// run of any length compares and grows exactly.
std::string _sifirsiz(std::string_view rakamlar) {
  size_t i = 0;
  while (i < rakamlar.size() && rakamlar[i] == '0') ++i;
  return std::string(rakamlar.substr(i));
}

bool _buyuk(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

std::string _bir_fazla(std::string s) {
  int i = static_cast<int>(s.size()) - 1;
  while (i >= 0 && s[i] == '9') s[i--] = '0';
  if (i < 0)
    s.insert(s.begin(), '1');
  else
    ++s[i];
  return s;
}

// The digits of `no` after `onek` as ASCII digits, when `no` is exactly the
// prefix (same case) followed by one or more Unicode decimal digits.
std::optional<std::string> _sira_rakamlari(const std::string& no, const std::string& onek) {
  if (no.size() <= onek.size() || no.compare(0, onek.size(), onek) != 0) return std::nullopt;
  std::string rakam;
  size_t i = onek.size();
  while (i < no.size()) {
    const int d = ondalik_rakam(utf8_sonraki(no, i));
    if (d < 0) return std::nullopt;
    rakam.push_back(static_cast<char>('0' + d));
  }
  return rakam;
}

}  // namespace

// The largest sequence is found without reading every number of the pair.
// Numbers of ASCII text sit in ix_belge_no by (company, kind, direction,
// length, number): for one length, the largest all-digit number after the
// prefix is the first one met walking that length's prefix range downwards,
// so each length costs one seek. Lengths are walked from the longest down
// and the walk stops once a length cannot hold a larger sequence than the
// best one found. Numbers with non-ASCII characters (other digit scripts)
// are few and sit in the partial index ix_belge_no_u; they are tested one by
// one.
std::string belge_no(Baglanti& con, int64_t fid, const std::string& tur, const std::string& yon,
                     const std::string& tarih) {
  const std::string onek = BELGE_ONEK.at({tur, yon}) + tarih.substr(0, 4);
  const int64_t on_uzun = static_cast<int64_t>(onek.size());
  std::string en_buyuk;

  int64_t ust = INT64_MAX;
  for (;;) {
    Json uzunluk = tek(con,
                       "SELECT length(no) FROM belge WHERE firma_id=? AND tur=? AND yon=? "
                       "AND length(no)<? ORDER BY length(no) DESC LIMIT 1",
                       Json::array({fid, tur, yon, ust}));
    if (!uzunluk.is_number_integer()) break;
    const int64_t L = uzunluk.get<int64_t>();
    if (L - on_uzun < 1 || L - on_uzun < static_cast<int64_t>(en_buyuk.size())) break;
    Json no = tek(con,
                  "SELECT no FROM belge WHERE firma_id=? AND tur=? AND yon=? AND length(no)=? "
                  "AND no>=? AND no<? AND substr(no,?) NOT GLOB '*[^0-9]*' ORDER BY no DESC LIMIT 1",
                  Json::array({fid, tur, yon, L, onek + "0", onek + ":", on_uzun + 1}));
    if (no.is_string()) {
      std::string s = _sifirsiz(no.get<std::string>().substr(onek.size()));
      if (_buyuk(s, en_buyuk)) en_buyuk = std::move(s);
    }
    ust = L;
  }

  // Numbers holding a non-ASCII character: every text that begins with the
  // prefix sorts below the prefix followed by the last code point, U+10FFFF.
  Sorgu cur = con.calistir(
      "SELECT no FROM belge WHERE firma_id=? AND tur=? AND yon=? AND no GLOB '*[^ -~]*' "
      "AND no>? AND no<?",
      Json::array({fid, tur, yon, onek, onek + "\xF4\x8F\xBF\xBF"}));
  while (auto r = cur.satir()) {
    const Json& v = (*r)["no"];
    if (!v.is_string()) continue;
    if (auto rakam = _sira_rakamlari(v.get<std::string>(), onek)) {
      std::string s = _sifirsiz(*rakam);
      if (_buyuk(s, en_buyuk)) en_buyuk = std::move(s);
    }
  }

  std::string sira = _bir_fazla(en_buyuk);
  if (sira.size() < 6) sira.insert(0, 6 - sira.size(), '0');
  return onek + sira;
}

// GET /api/belge-no?tur=&yon=&tarih= : the number the next document of the
// pair would get. Reserves nothing.
Yanit r_belge_no(Baglam& c) {
  auto tur = c.q.find("tur");
  auto yon = c.q.find("yon");
  if (tur == c.q.end() || yon == c.q.end() || !BELGE_ONEK.count({tur->second, yon->second}))
    throw Hata("Geçersiz belge türü");
  Json tarih_q = nullptr;
  if (auto t = c.q.find("tarih"); t != c.q.end()) tarih_q = t->second;
  std::string tarih = tarih_al(tarih_q).value_or(bugun());
  Json j = Json::object();
  j["no"] = belge_no(c.con, c.fid(), tur->second, yon->second, tarih);
  return j;
}
