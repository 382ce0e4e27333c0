// The card kinds, their statements with computed balances and quantities,
// one card, and the card list.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "istek/json_yaz.h"
#include "storage/hareket_toplam.h"
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

const std::map<std::string, KartTuru> KARTLAR = {
    {"cari",
     {"cari",
      {"kod", "unvan", "tur", "grup_id", "yetkili", "tel", "gsm", "eposta", "adres", "il", "ilce",
       "vergi_dairesi", "vergi_no", "iskonto", "vade_gun", "risk_limit", "notlar", "aktif"},
      {"unvan"},
      {"kod", "unvan", "yetkili", "tel", "gsm", "vergi_no", "il", "ilce"},
      "C",
      "t.unvan"}},
    {"stok",
     {"stok",
      {"kod", "barkod", "ad", "grup_id", "birim", "kdv", "alis_fiyat", "satis_fiyat", "satis_fiyat2",
       "min_stok", "raf", "notlar", "aktif"},
      {"ad"},
      {"kod", "barkod", "ad", "raf"},
      "S",
      "t.ad"}},
    {"kasa", {"kasa", {"kod", "ad", "aciklama", "aktif"}, {"ad"}, {"kod", "ad"}, "K", "t.kod"}},
    {"banka",
     {"banka",
      {"kod", "ad", "sube", "hesap_no", "iban", "aciklama", "aktif"},
      {"ad"},
      {"kod", "ad", "sube", "iban"},
      "B",
      "t.kod"}},
    {"grup", {"grup", {"tur", "ad"}, {"tur", "ad"}, {"ad"}, std::nullopt, "t.ad"}},
};

const std::map<std::string, std::string> SAYISAL = {
    {"grup_id", "id"},    {"vade_gun", "int"},    {"aktif", "bool"},
    {"iskonto", "f"},     {"risk_limit", "f"},    {"kdv", "f"},
    {"alis_fiyat", "f"},  {"satis_fiyat", "f"},   {"satis_fiyat2", "f"},
    {"min_stok", "f"},
};

const std::map<std::string, std::string> ALAN_AD = {
    {"unvan", "Ünvan"}, {"ad", "Ad"}, {"tur", "Tür"}, {"kod", "Kod"}};

const KartTuru& kart_turu(std::string_view tablo) {
  auto it = KARTLAR.find(std::string(tablo));
  if (it == KARTLAR.end()) throw Hata("Bulunamadı", 404);
  return it->second;
}

namespace {

// The parts of a kind's statement around its movement totals: the select
// list and joins up to the totals subquery, and the join back to the card.
struct Parcalar {
  std::string bas, son;
};

// Built once from fixed names only: the kind from a request merely selects
// one of these, it never becomes part of a statement.
std::map<std::string, Parcalar> _parcalar() {
  std::map<std::string, Parcalar> m;
  m["cari"] = {"SELECT t.*, g.ad AS grup_ad, ROUND(COALESCE(h.borc,0),2) AS borc, "
               "ROUND(COALESCE(h.alacak,0),2) AS alacak, "
               "ROUND(COALESCE(h.borc,0)-COALESCE(h.alacak,0),2) AS bakiye "
               "FROM cari t LEFT JOIN grup g ON g.id=t.grup_id LEFT JOIN (",
               ") h ON h.cari_id=t.id"};
  m["stok"] = {"SELECT t.*, g.ad AS grup_ad, ROUND(COALESCE(h.giris,0)-COALESCE(h.cikis,0),3) AS miktar "
               "FROM stok t LEFT JOIN grup g ON g.id=t.grup_id LEFT JOIN (",
               ") h ON h.stok_id=t.id"};
  for (const char* tur : {"kasa", "banka"})
    m[tur] = {"SELECT t.*, ROUND(COALESCE(h.giris,0)-COALESCE(h.cikis,0),2) AS bakiye FROM " + std::string(tur) +
                  " t LEFT JOIN (",
              ") h ON h.hesap_id=t.id"};
  return m;
}
const std::map<std::string, Parcalar> PARCALAR = _parcalar();

// The kind's movement totals per card (storage/hareket_toplam.h).
std::string _toplam(const std::string& tur, const ToplamSuzgeci& s) {
  if (tur == "cari") return cari_toplam_sql(s);
  if (tur == "stok") return stok_toplam_sql(s);
  return hesap_toplam_sql(tur, s);
}

const std::string GRUP_METNI =
    "SELECT t.*, (SELECT COUNT(*) FROM cari x WHERE x.grup_id=t.id)+"
    "(SELECT COUNT(*) FROM stok y WHERE y.grup_id=t.id) AS adet FROM grup t";

const Parcalar* _parca(std::string_view tur) {
  auto it = PARCALAR.find(std::string(tur));
  return it == PARCALAR.end() ? nullptr : &it->second;
}

}  // namespace

// The totals narrowed to the cards whose ids are bound to `adlar`, so that
// the database reads only their movements through the indexed card columns.
// For each of these cards the row is the same as in the full statement,
// whose outer join takes only the totals' row of the card's own id.
std::string kart_dar_sql(std::string_view tur, const std::vector<std::string>& adlar) {
  const Parcalar* p = _parca(tur);
  if (!p) return GRUP_METNI;
  std::string yerler;
  for (const std::string& ad : adlar) yerler += (yerler.empty() ? ":" : ",:") + ad;
  return p->bas + _toplam(std::string(tur), {"IN (" + yerler + ")", ""}) + p->son;
}

namespace {

// Lists of at most this many cards sum the movements card by card.
constexpr size_t DAR_SINIR = 20;

// A whole number given in the query: optional blanks around, an optional
// sign and decimal digits. Anything else is refused with the value as sent.
// A number beyond 64 bits is held at the nearest end of the range.
int64_t _sorgu_tamsayi(const std::string& metin) {
  std::string s = kirp(metin);
  size_t i = 0;
  bool eksi = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) eksi = s[i++] == '-';
  if (i == s.size()) throw Hata("Geçersiz değer: " + metin);
  int64_t n = 0;
  bool tasti = false;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) throw Hata("Geçersiz değer: " + metin);
    int rakam = s[i] - '0';
    if (n > (std::numeric_limits<int64_t>::max() - rakam) / 10) tasti = true;
    if (!tasti) n = n * 10 + rakam;
  }
  if (tasti) return eksi ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return eksi ? -n : n;
}

}  // namespace

int64_t kart_kimligi(const std::string& yol_parcasi) {
  auto n = yol_sayisi(yol_parcasi);
  if (!n) throw Hata("Kayıt bulunamadı", 404);
  return *n;
}

std::string kart_sql(std::string_view tablo) {
  const Parcalar* p = _parca(tablo);
  return p ? p->bas + _toplam(std::string(tablo), {}) + p->son : GRUP_METNI;
}

std::string kart_bir_sql(std::string_view tablo) {
  return kart_dar_sql(tablo, {"id"}) + " WHERE t.firma_id=:fid AND t.id=:id";
}

Json kart_bir(Baglanti& con, int64_t fid, std::string_view tablo, int64_t kid) {
  auto cur = con.calistir(kart_bir_sql(tablo), Json{{"fid", fid}, {"id", kid}});
  auto satir = cur.satir();
  if (!satir) throw Hata("Kayıt bulunamadı", 404);
  return std::move(*satir);
}

Yanit r_kart_liste(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  const std::string tur = kt.tablo;
  Json p = Json::object();
  p["fid"] = c.fid();
  std::vector<std::string> kosul{"t.firma_id=:fid"};

  const std::string* q = sorgu_metni(c, "q");
  std::string terim = q ? kirp(*q) : std::string();
  if (!terim.empty()) {
    p["q"] = "%" + trlow(std::string_view(terim)) + "%";
    std::string k = "(";
    for (size_t i = 0; i < kt.ara.size(); ++i) {
      if (i) k += " OR ";
      k += "trlow(t." + kt.ara[i] + ") LIKE :q";
    }
    kosul.push_back(k + ")");
  }
  if (const std::string* a = sorgu_metni(c, "aktif"); a && *a == "1" && tur != "grup") kosul.push_back("t.aktif=1");
  if (const std::string* t = sorgu_metni(c, "tur"); t && tur == "grup") {
    p["tur"] = *t;
    kosul.push_back("t.tur=:tur");
  }
  if (const std::string* g = sorgu_metni(c, "grup_id"); g && (tur == "cari" || tur == "stok")) {
    p["grup_id"] = _sorgu_tamsayi(*g);
    kosul.push_back("t.grup_id=:grup_id");
  }
  if (const std::string* t = sorgu_metni(c, "tur"); t && tur == "cari" && (*t == "musteri" || *t == "tedarikci")) {
    p["ctur"] = *t;
    kosul.push_back("(t.tur=:ctur OR t.tur='her_ikisi')");
  }
  if (const std::string* b = sorgu_metni(c, "barkod"); b && tur == "stok") {
    p["barkod"] = kirp(*b);
    kosul.push_back("(t.barkod=:barkod OR t.kod=:barkod)");
  }

  std::string kosullar;
  for (size_t i = 0; i < kosul.size(); ++i) kosullar += (i ? " AND " : "") + kosul[i];

  const std::string* k = sorgu_metni(c, "kritik");
  const bool kritik = k && *k == "1" && tur == "stok";
  int64_t n = 5000;
  if (const std::string* l = sorgu_metni(c, "limit"); l && !kritik) n = std::clamp<int64_t>(_sorgu_tamsayi(*l), 0, 20000);
  const std::string sira = std::string(" ORDER BY ") + kt.sira + " COLLATE NOCASE";

  Okuma okuma(c.con);
  std::string sql;
  if (tur == "grup") {
    sql = kart_sql(tur) + " WHERE " + kosullar;
  } else {
    // Which cards the list holds follows from their own columns alone (for
    // the critical list, a minimum above 0 too). When they are few, only
    // their movements are summed.
    std::string secim = std::string("SELECT t.id FROM ") + kt.tablo + " t WHERE " + kosullar;
    if (kritik) secim += " AND t.min_stok>0";
    else secim += sira;
    secim += " LIMIT " + std::to_string(kritik ? DAR_SINIR + 1 : std::min<int64_t>(n, DAR_SINIR + 1));
    auto cur = c.con.calistir(secim, p);
    std::vector<std::string> adlar;
    std::string yerler;
    while (auto r = cur.satir()) {
      adlar.push_back("k" + std::to_string(adlar.size()));
      p[adlar.back()] = (*r)["id"];
      yerler += (yerler.empty() ? ":" : ",:") + adlar.back();
    }
    if (adlar.empty()) return Yanit::yazilmis("[]");
    if (adlar.size() <= DAR_SINIR)
      sql = kart_dar_sql(tur, adlar) + " WHERE " + kosullar + " AND t.id IN (" + yerler + ")";
    else
      sql = kart_sql(tur) + " WHERE " + kosullar;
  }
  if (kritik)
    sql = "SELECT * FROM (" + sql + ") WHERE min_stok>0 AND miktar<=min_stok ORDER BY ad";
  else
    sql += sira + " LIMIT " + std::to_string(n);
  auto cur = c.con.calistir(sql, p);
  // A cashier's list leaves out what the answer filter would erase.
  return Yanit::yazilmis(satirlar_json(cur, kasiyer_mi(c) ? kasiyerden_gizli(tur) : std::vector<std::string>{}));
}

Yanit r_kart_bir(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  return kart_bir(c.con, c.fid(), kt.tablo, kart_kimligi(c.m.at(1)));
}
