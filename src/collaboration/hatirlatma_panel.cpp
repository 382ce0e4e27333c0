// The reminder panel: the caller's manual reminders due within the week and
// the automatic reminders drawn from the books at every call (cheques,
// invoices, critical stock), sorted into overdue, today, upcoming and stock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ic.h"
#include "storage/akis.h"
#include "storage/hareket_toplam.h"
#include "storage/hata.h"
#include "storage/paralel.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// Builds the reminder panel from rows of the database, turning each into an item with a key, a
// source, a date and a heading. Manual reminders are read first, then cheques, invoices and
// critical stock are worked out from the books and those the caller has postponed are left out.
// The date alone then decides which list an item joins: past, today or later, and the stock list
// when it has none. The key of an item is what the postpone route takes back, so its prefix must
// stay one that route accepts. The heading of a purchase invoice also serves to hide it from
// cashiers.
const std::string ARA = " · ";
const std::string SATIS_BASLIK = "Tahsilat bekleniyor";
const std::string ALIS_BASLIK = "Ödeme yapılacak";
const std::string TIRE = " — ";

// Lists of at most this many cards have their sums narrowed to those cards.
constexpr size_t DAR_SINIR = 20;
constexpr int STOK_SINIRI = 20;

bool _dolu(const Json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

std::string _metin(const Json& v) { return v.is_string() ? v.get<std::string>() : (v.is_null() ? "" : metni(v)); }

// Parts joined with " · ", the empty ones left out.
std::string _birlestir(const std::vector<Json>& parcalar) {
  std::string s;
  for (const Json& p : parcalar) {
    if (p.is_null()) continue;
    const std::string t = _metin(p);
    if (t.empty()) continue;
    if (!s.empty()) s += ARA;
    s += t;
  }
  return s;
}

// A day past the end of the calendar becomes the last date of year 9999, so the horizon stays a
// date that can be compared as text.
std::string _ufuk(const std::string& bugun_s, int gun) { return gun_ekle(bugun_s, gun).value_or("9999-12-31"); }

Json _elle_oge(const Json& r, int64_t ben) {
  std::string etiket;
  if (r["tekrar"].is_string())
    for (const auto& [k, v] : HATIRLATMA_TEKRAR)
      if (k == r["tekrar"].get<std::string>()) etiket = v;
  // Only a shared reminder of another user names who added it; the caller's own never does.
  const bool baskasinin = !bos_mu(r["herkes"]) && r["kullanici_id"] != Json(ben);
  Json ekleyen = nullptr;
  if (baskasinin && _dolu(r["sahip_ad"])) ekleyen = "Ekleyen: " + r["sahip_ad"].get<std::string>();
  const Json& cari = r["cari_id"];
  Json o = Json::object();
  // Postponing recognises "h:" and changes the date of the reminder itself, unlike the keys of the
  // automatic items, which are only hidden for a time.
  o["anahtar"] = "h:" + metni(r["id"]);
  o["kaynak"] = "elle";
  o["id"] = r["id"];
  o["tarih"] = r["tarih"];
  o["saat"] = r["saat"];
  o["baslik"] = r["baslik"];
  o["alt"] = _birlestir({r["cari_unvan"], Json(etiket), ekleyen});
  o["notlar"] = r["notlar"];
  o["tutar"] = r["tutar"];
  o["cari_id"] = cari;
  o["cari_unvan"] = r["cari_unvan"];
  o["tekrar"] = r["tekrar"].is_null() ? Json("") : r["tekrar"];
  o["herkes"] = r["herkes"];
  o["link"] = bos_mu(cari) ? Json(nullptr) : Json("#/cari/" + metni(cari));
  return o;
}

Json _cek_oge(const Json& r) {
  // Every kind other than "cek" is worded as "senet".
  const std::string kelime = r["tur"] == "cek" ? "çek" : "senet";
  Json o = Json::object();
  o["anahtar"] = "cek:" + metni(r["id"]);
  o["kaynak"] = "cek";
  o["tarih"] = r["vade"];
  o["tutar"] = r["tutar"];
  o["link"] = "#/cekler";
  o["baslik"] = r["yon"] == "alinan" ? "Alınan " + kelime + " tahsil edilecek"
                                     : "Verilen " + kelime + " ödenecek — hesapta para olmalı";
  o["alt"] = _birlestir({r["unvan"], _dolu(r["no"]) ? Json("No " + r["no"].get<std::string>()) : Json(nullptr)});
  return o;
}

Json _fatura_oge(const Json& r, double acik) {
  const bool satis = r["yon"] == "satis";
  Json o = Json::object();
  // The prefix is "belge" although the source is "fatura": postponing accepts only "belge", "cek"
  // and "stok" followed by digits.
  o["anahtar"] = "belge:" + metni(r["id"]);
  o["kaynak"] = "fatura";
  o["tarih"] = r["vade"];
  o["tutar"] = para(acik);
  o["link"] = "#/belge/" + metni(r["id"]);
  o["cari_id"] = r["cari_id"];
  // kasiyere_kapali_hatirlatma looks for this exact beginning. The item carries no field for its
  // direction, so a change of the wording has to go through the shared constants.
  o["baslik"] = (satis ? SATIS_BASLIK : ALIS_BASLIK) + TIRE + _metin(r["unvan"]);
  o["alt"] = std::string(satis ? "Satış" : "Alış") + " faturası " + _metin(r["no"]);
  return o;
}

Json _stok_oge(const Json& r) {
  Json o = Json::object();
  o["anahtar"] = "stok:" + metni(r["id"]);
  o["kaynak"] = "stok";
  // Having no date is what sends the item to the stock list.
  o["tarih"] = nullptr;
  o["link"] = "#/stok/" + metni(r["id"]);
  o["baslik"] = "Kritik stok: " + _metin(r["ad"]);
  o["alt"] = "Eldeki " + fmt_miktar(r["miktar"]) + " / kritik " + fmt_miktar(r["min_stok"]) + " " +
             _metin(r["birim"]);
  return o;
}

// The statement of a card kind over the company's cards chosen by `kosul`
// (on alias t): narrowed to those cards when they are few, else the whole
// listing statement with the condition.
std::string _kart_secimi(Baglam& c, const char* tur, const std::string& kosul, Json& p,
                         const std::vector<int64_t>* kimlikler = nullptr) {
  // The parameters :k0, :k1 and so on are added to the caller's `p`, so the returned statement
  // must be run with that same `p`. When the caller gives the ids, the counting query is spared,
  // but `kosul` still applies to them. With more than 20 given ids the result covers all cards
  // that meet `kosul`, not just those asked for, so a caller has to pick its own by id.
  std::vector<int64_t> ids;
  if (kimlikler) {
    ids = *kimlikler;
  } else {
    // One row more than the limit is enough to tell: 21 ids mean too many, and the rest need not
    // be read.
    auto s = c.con.calistir(std::string("SELECT t.id FROM ") + tur + " t WHERE " + kosul + " LIMIT " +
                                std::to_string(DAR_SINIR + 1),
                            p);
    while (auto r = s.satir()) ids.push_back((*r)["id"].get<int64_t>());
  }
  if (ids.size() > DAR_SINIR) return kart_sql(tur) + " WHERE " + kosul;
  std::vector<std::string> adlar;
  std::string yerler;
  for (int64_t id : ids) {
    adlar.push_back("k" + std::to_string(adlar.size()));
    p[adlar.back()] = id;
    yerler += (yerler.empty() ? ":" : ",:") + adlar.back();
  }
  // No card was found: the statement keeps its columns and gives no row.
  if (ids.empty()) return kart_dar_sql(tur, adlar) + " WHERE " + kosul + " AND 0";
  return kart_dar_sql(tur, adlar) + " WHERE " + kosul + " AND t.id IN (" + yerler + ")";
}

Json _cekler(Baglam& c, const std::string& ufuk) {
  // There is no lower bound on the due date, so a cheque still in the portfolio stays in the panel
  // however long it is overdue.
  auto s = c.con.calistir(
      "SELECT k.id, k.tur, k.yon, k.no, k.vade, k.tutar, c.unvan FROM cek k LEFT JOIN cari c ON c.id=k.cari_id "
      "WHERE k.firma_id=? AND k.durum='portfoy' AND k.vade<=? ORDER BY k.vade, k.id",
      Json::array({c.fid(), ufuk}));
  Json out = Json::array();
  while (auto r = s.satir()) out.push_back(_cek_oge(*r));
  return out;
}

// Invoices with something left to pay by their own linked payments, capped
// at what the account as a whole still owes (sale) or is owed (purchase).
Json _faturalar(Baglam& c, const std::string& ufuk) {
  // What each invoice's own linked collections and payments add up to
  // (summed as SQL's SUM does, in the order of the index on the invoice),
  // and the due invoices, lean: only those whose own open amount is above
  // the threshold can give an item, and only those are read in full. Both
  // are cut by invoice id into parts read side by side; an invoice and its
  // payments fall in the same part.
  struct Parca {
    std::unordered_map<int64_t, double> odenen;
    std::vector<int64_t> acik;
  };
  std::vector<Parca> parcalar(PARALEL_PARCA);
  const Json p = {{"fid", c.fid()}, {"ufuk", ufuk}};
  // Without an id range nothing is read, the list of open invoices stays empty and the answer is
  // an empty array.
  if (const auto kimlikler = kimlik_araligi(c.con.ham(), "belge")) {
    const auto araliklar = esit_parcalar(kimlikler->first, kimlikler->second);
    std::string hata;
    const int rc = paralel_oku(
        c.con.ham(), PARALEL_PARCA,
        [&](int i, sqlite3* db) {
          // Each part writes only to its own element, so the readers need no lock.
          Parca& x = parcalar[size_t(i)];
          Json pp = p;
          pp["alt"] = araliklar[size_t(i)].first;
          pp["ust"] = araliklar[size_t(i)].second;
          std::unordered_map<int64_t, SqlToplami> t;
          akis(db,
               "SELECT belge_id, tutar FROM finans INDEXED BY ix_finans_belge_tarih "
               "WHERE belge_id IS NOT NULL AND belge_id BETWEEN :alt AND :ust AND tur IN ('tahsilat','odeme')",
               pp, [&](const AkisSatiri& r) {
                 // An empty amount is passed over, as SUM does with NULL.
                 if (!r.bos(1)) t[r.tam(0)].ekle(r.sayi(1));
               });
          // The sums must be complete before the second query, whose callback looks up each
          // invoice in them.
          x.odenen.reserve(t.size());
          for (const auto& [id, y] : t) x.odenen.emplace(id, y.deger());
          akis(db,
               "SELECT b.id, COALESCE(b.odenecek,0) FROM belge b INDEXED BY ix_belge_tur_tarih "
               "WHERE b.firma_id=:fid AND b.tur='fatura' AND b.id BETWEEN :alt AND :ust AND b.yon IN ('satis','alis') "
               "AND b.proforma=0 AND (b.durum IS NULL OR b.durum<>'iptal') AND b.vade IS NOT NULL AND b.vade<>'' "
               "AND b.vade<=:ufuk AND b.cari_id IS NOT NULL",
               pp, [&](const AkisSatiri& r) {
                 const int64_t id = r.tam(0);
                 auto it = x.odenen.find(id);
                 // Up to 0.004 counts as settled, which absorbs the small remainders of
                 // floating-point sums: 0.003 left gives no item, 0.01 does.
                 if (r.sayi(1) - (it == x.odenen.end() ? 0.0 : it->second) > 0.004) x.acik.push_back(id);
               });
          return 0;
        },
        hata);
    // One failed part fails the whole call; missing payments would make paid invoices look open.
    if (rc != 0) throw VeritabaniHatasi(rc, hata);
  }
  std::unordered_map<int64_t, double> odenen;
  Json acik_idler = Json::array();
  for (Parca& x : parcalar) {
    // No id occurs in two parts, so merge leaves nothing behind.
    odenen.merge(x.odenen);
    for (int64_t id : x.acik) acik_idler.push_back(id);
  }
  std::vector<Json> adaylar;
  std::set<int64_t> cariler;
  if (!acik_idler.empty()) {
    // The ids travel as one JSON text in a single parameter, so their number is not held to the
    // limit on bound variables.
    auto s = c.con.calistir(
        "SELECT b.id, b.yon, b.no, b.vade, b.odenecek, b.cari_id, c.unvan FROM belge b "
        "LEFT JOIN cari c ON c.id=b.cari_id WHERE b.id IN (SELECT value FROM json_each(?)) ORDER BY b.vade, b.id",
        Json::array({acik_idler.dump()}));
    while (auto r = s.satir()) {
      auto it = odenen.find((*r)["id"].get<int64_t>());
      (*r)["odenen"] = it == odenen.end() ? 0.0 : it->second;
      // A set, so an account with several open invoices is asked for once.
      if ((*r)["cari_id"].is_number_integer()) cariler.insert((*r)["cari_id"].get<int64_t>());
      adaylar.push_back(std::move(*r));
    }
  }
  Json out = Json::array();
  if (adaylar.empty()) return out;

  // The balance of every account concerned, read in one statement.
  std::unordered_map<int64_t, double> bakiye;
  {
    Json p = Json{{"fid", c.fid()}};
    const std::vector<int64_t> ids(cariler.begin(), cariler.end());
    // The company condition applies here as well: an account of another company gets no balance
    // and counts as 0 below.
    const std::string sql = _kart_secimi(c, "cari", "t.firma_id=:fid", p, &ids);
    auto b = c.con.calistir("SELECT id, bakiye FROM (" + sql + ")", p);
    while (auto r = b.satir())
      bakiye[(*r)["id"].get<int64_t>()] = (*r)["bakiye"].is_number() ? (*r)["bakiye"].get<double>() : 0.0;
  }

  for (const Json& r : adaylar) {
    const double odenecek = r["odenecek"].is_number() ? r["odenecek"].get<double>() : 0.0;
    const double odenen = r["odenen"].is_number() ? r["odenen"].get<double>() : 0.0;
    double acik = para(odenecek - odenen);
    double b = 0.0;
    if (r["cari_id"].is_number_integer()) {
      auto it = bakiye.find(r["cari_id"].get<int64_t>());
      if (it != bakiye.end()) b = it->second;
    }
    // A positive balance is owed by the account, a negative one is owed to it. A sale of 1000 with
    // 400 paid has 600 open; with a balance of 250 the item shows 250. For a purchase the sign is
    // turned, so a balance of -250 also gives 250.
    acik = r["yon"] == "satis" ? std::min(acik, b) : std::min(acik, -b);
    // Tested again after the cap: a customer whose balance is zero or in credit gives 0 or less,
    // and the invoice drops out even though its own payments don't cover it.
    if (acik <= 0.004) continue;
    out.push_back(_fatura_oge(r, acik));
  }
  return out;
}

// Active items with a minimum at or above their quantity, the largest
// shortfall first, at most 20.
Json _kritik_stok(Baglam& c) {
  Json p = Json{{"fid", c.fid()}};
  const std::string sql = _kart_secimi(c, "stok", "t.firma_id=:fid AND t.aktif=1 AND t.min_stok>0", p);
  // The difference is negative for a shortage, so ascending order puts the worst first: 2 left of
  // a minimum of 10 (-8) comes before 1 left of 5 (-4).
  auto s = c.con.calistir("SELECT * FROM (" + sql + ") WHERE miktar<=min_stok ORDER BY miktar-min_stok, id LIMIT " +
                              std::to_string(STOK_SINIRI),
                          p);
  Json out = Json::array();
  while (auto r = s.satir()) out.push_back(_stok_oge(*r));
  return out;
}

std::string _sira_saat(const Json& o) {
  auto it = o.find("saat");
  return it != o.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// Writes a quantity the Turkish way, with at most three decimals, points between thousands and a
// decimal comma. 1234.5 becomes "1234.500", then "1,234.500", "1,234.5" and at last "1.234,5". An
// empty text, null or any other kind of value counts as 0.
std::string fmt_miktar(const Json& x) {
  double d = 0.0;
  if (x.is_number()) d = x.get<double>();
  else if (x.is_string() && !x.get_ref<const std::string&>().empty()) d = std::strtod(x.get<std::string>().c_str(), nullptr);
  else if (x.is_boolean()) d = x.get<bool>() ? 1.0 : 0.0;
  if (!std::isfinite(d)) return metni(Json(d));
  // The largest double has 309 digits before the point, so sign, digits and decimals fit.
  char b[512];
  std::snprintf(b, sizeof b, "%.3f", d);
  std::string s = b;
  const bool eksi = !s.empty() && s[0] == '-';
  // The sign comes off before grouping, or it would be counted as a digit and -123456 would start
  // with a separator.
  if (eksi) s.erase(0, 1);
  const size_t nokta = s.find('.');
  std::string tam = s.substr(0, nokta), kesir = s.substr(nokta);
  std::string gruplu;
  for (size_t i = 0; i < tam.size(); ++i) {
    if (i && (tam.size() - i) % 3 == 0) gruplu += ',';
    gruplu += tam[i];
  }
  // The point is still there when the zeros are stripped and stops them: "100.000" becomes "100."
  // and then "100", not "1".
  s = gruplu + kesir;
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  // A negative value that rounds to nothing shows as 0.
  if (eksi && s != "0") s = "-" + s;
  // Both signs are swapped in one pass; two replacements in a row would turn them all into the
  // same one.
  for (char& ch : s) ch = ch == ',' ? '.' : (ch == '.' ? ',' : ch);
  return s;
}

// Closes cheques and purchase invoices to the cashier. Sales invoices, stock and manual reminders
// stay open, even a manual one whose title begins like a purchase heading, since the source is
// tested first.
bool kasiyere_kapali_hatirlatma(const Json& oge) {
  if (!oge.is_object()) return false;
  auto k = oge.find("kaynak");
  if (k == oge.end()) return false;
  if (*k == "cek") return true;
  if (*k != "fatura") return false;
  auto b = oge.find("baslik");
  return b != oge.end() && b->is_string() && b->get_ref<const std::string&>().rfind(ALIS_BASLIK + TIRE, 0) == 0;
}

Json otomatik_hatirlatmalar(Baglam& c, const std::string& bugun_s) {
  // Cheques and invoices have horizons of their own, counted from the same day.
  Json out = _cekler(c, _ufuk(bugun_s, YAKLASAN_GUN));
  for (auto& o : _faturalar(c, _ufuk(bugun_s, FATURA_ONCE_GUN))) out.push_back(std::move(o));
  for (auto& o : _kritik_stok(c)) out.push_back(std::move(o));
  return out;
}

// GET /api/hatirlatmalar: the panel answer, computed afresh; writes nothing.
Yanit r_hatirlatmalar(Baglam& c) {
  Okuma okuma(c.con);
  const std::string bugun_s = bugun();
  const int64_t ben = kullanici_id(c);
  const int64_t fid = c.fid();

  std::set<std::string> ertelenen;
  {
    // An item is hidden until the day before `kadar` and is back on that day: with 2024-05-10 it
    // is last hidden on 2024-05-09. The postpone route deletes rows by the opposite condition, so
    // the two must change together.
    auto s = c.con.calistir("SELECT anahtar FROM hatirlatma_ertele WHERE kullanici_id=? AND firma_id=? AND kadar>?",
                            Json::array({ben, fid, bugun_s}));
    while (auto r = s.satir())
      if ((*r)["anahtar"].is_string()) ertelenen.insert((*r)["anahtar"].get<std::string>());
  }

  std::vector<Json> ogeler;
  {
    auto s = c.con.calistir(
        "SELECT h.*, c.unvan AS cari_unvan, k.ad AS sahip_ad FROM hatirlatma h "
        "LEFT JOIN cari c ON c.id=h.cari_id LEFT JOIN kullanici k ON k.id=h.kullanici_id "
        "WHERE h.firma_id=? AND h.durum='acik' AND (h.kullanici_id=? OR h.herkes=1) AND h.tarih<=? "
        "ORDER BY h.tarih, h.saat, h.id",
        Json::array({fid, ben, _ufuk(bugun_s, YAKLASAN_GUN)}));
    while (auto r = s.satir()) ogeler.push_back(_elle_oge(*r, ben));
  }
  // Only automatic items are checked against the postponed keys; a postponed manual reminder has
  // already been given a later date.
  for (auto& o : otomatik_hatirlatmalar(c, bugun_s))
    if (!ertelenen.count(o["anahtar"].get<std::string>())) ogeler.push_back(std::move(o));

  Json gecikmis = Json::array(), bugun_k = Json::array(), yaklasan = Json::array(), stok = Json::array();
  for (auto& o : ogeler) {
    const Json& t = o["tarih"];
    // Dates written as YYYY-MM-DD sort as text in calendar order, so plain string comparison is
    // enough. `t` refers into `o` and must not be used once `o` has been moved.
    if (!_dolu(t)) stok.push_back(std::move(o));
    else if (t.get<std::string>() < bugun_s) gecikmis.push_back(std::move(o));
    else if (t.get<std::string>() == bugun_s) bugun_k.push_back(std::move(o));
    else yaklasan.push_back(std::move(o));
  }
  auto sirala = [](Json& a) {
    // Within a day an item without a time comes first, because its empty text sorts before any
    // time. The stable sort keeps equal ones in the order they were gathered: manual, cheques,
    // invoices.
    std::stable_sort(a.begin(), a.end(), [](const Json& x, const Json& y) {
      const std::string tx = x["tarih"].get<std::string>(), ty = y["tarih"].get<std::string>();
      if (tx != ty) return tx < ty;
      return _sira_saat(x) < _sira_saat(y);
    });
  };
  sirala(gecikmis);
  sirala(bugun_k);
  // The stock list is not sorted: its items have no date to read as text, and they already stand
  // by shortfall.
  sirala(yaklasan);
  // Counted before the lists are moved into the answer, which leaves them empty. Upcoming items
  // and stock don't count.
  const size_t sayi_ = gecikmis.size() + bugun_k.size();
  Json cevap = Json::object();
  cevap["gecikmis"] = std::move(gecikmis);
  cevap["bugun"] = std::move(bugun_k);
  cevap["yaklasan"] = std::move(yaklasan);
  cevap["stok"] = std::move(stok);
  cevap["sayi"] = sayi_;
  return cevap;
}
