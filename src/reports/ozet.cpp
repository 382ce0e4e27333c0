// The dashboard: the key figures of the day, the month and the year, the
// cash, bank and portfolio totals, receivables and payables, a twelve-month
// series and six short lists, for the selected company.
//
// Figures of a day, a month or a year read only the invoices of that span
// through the date index. Balances (cash, bank, receivables, payables)
// necessarily sum all history; they are summed with the views' conditions
// over covering indexes only, never over whole table rows. Each list is
// limited inside its query; the debtors' dates are looked up for the eight
// shown only.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reports/raporlar.h"
#include "storage/akis.h"
#include "storage/baglanti.h"
#include "storage/defter_kurallari.h"
#include "storage/hareket_toplam.h"
#include "storage/sema.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// The texts that begin with `onek` lie in [onek, onek with its last byte
// raised by one): an index range for substr(tarih, 1, n) = onek.
std::string _onek_sonu(std::string onek) {
  onek.back() = static_cast<char>(onek.back() + 1);
  return onek;
}

std::string _gun_sonra(const std::string& iso, int gun) {
  using namespace std::chrono;
  const year_month_day t{year(std::stoi(iso.substr(0, 4))), month(unsigned(std::stoi(iso.substr(5, 2)))),
                         day(unsigned(std::stoi(iso.substr(8, 2))))};
  const year_month_day s{sys_days(t) + days(gun)};
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02u", int(s.year()), unsigned(s.month()), unsigned(s.day()));
  return tampon;
}

// The balance of every current account with movements, as v_cari_hareket
// sums it: debit less credit, from the account totals summed in the program
// over their covering indexes (storage/hareket_toplam.h). An account's two
// sums are NULL when all its amounts are; such a sum counts as 0.
struct CariBakiye {
  int64_t cari_id;
  double bakiye;
};
std::vector<CariBakiye> _cari_bakiyeleri(Baglanti& con, const Json& p) {
  std::vector<CariBakiye> v;
  akis(con, cari_toplam_sql(), p,
       [&](const AkisSatiri& r) { v.push_back({r.tam(0), r.sayi(1) - r.sayi(2)}); });
  return v;
}

// The cash and bank totals as v_hesap_hareket gives them: ins less outs of
// every row on an account of the kind, and the incoming side of transfers
// to one. A kind's rows are summed per account and kind of row, and those
// sums added up here, in the order of the covering index; the groups'
// sums are kept on the connection and brought up to date by its writes
// (storage/hareket_toplam.h).
struct HesapToplam {
  SqlToplami giris, cikis;  // the groups' sums added as SQL's SUM adds values
  bool var = false;  // the kind has at least one movement
};
struct HesapToplamlari {
  HesapToplam kasa, banka;
  HesapToplam* tur(std::string_view t) { return t == "kasa" ? &kasa : t == "banka" ? &banka : nullptr; }
};
HesapToplamlari _hesap_toplamlari(Baglanti& con, int64_t fid) {
  HesapToplamlari h;
  const auto gruplar = hesap_gruplari(con.ham(), fid);
  for (const HesapGrubu& g : gruplar->gruplar) {
    HesapToplam* t = h.tur(g.hesap_tur);
    if (!t) continue;
    t->var = true;
    if (hesaba_girer(g.tur)) t->giris.ekle(g.toplam);
    else if (hesaptan_cikar(g.tur)) t->cikis.ekle(g.toplam);
  }
  for (const auto& [hedef_tur, toplam] : gruplar->virman) {
    HesapToplam* t = h.tur(hedef_tur);
    if (!t) continue;
    t->var = true;
    t->giris.ekle(toplam);
  }
  return h;
}

// The latest cash and bank movements, as v_hesap_hareket gives them: each
// arm takes its own latest eight through the date index.
std::string _son_hareketler() {
  const std::string sutunlar =
      "finans_id, tarih, tur, islem, hesap_tur, giris, cikis, aciklama, "
      "(SELECT unvan FROM cari WHERE id=x.cari_id) AS cari_unvan, "
      "CASE WHEN hesap_tur='kasa' THEN (SELECT ad FROM kasa WHERE id=x.hesap_id) "
      "ELSE (SELECT ad FROM banka WHERE id=x.hesap_id) END AS hesap_ad";
  return "SELECT " + sutunlar + " FROM ("
         "SELECT * FROM (SELECT f.id AS finans_id, f.tarih AS tarih, f.tur AS tur, " + _fin_case("f") +
         " AS islem, f.hesap_tur AS hesap_tur, f.hesap_id AS hesap_id, "
         + kural_tutari(HESAP_GIRIS_TURU, "f.tutar") + " AS giris, " + kural_tutari(HESAP_CIKIS_TURU, "f.tutar") +
         " AS cikis, "
         "f.aciklama AS aciklama, f.cari_id AS cari_id "
         "FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur IN ('kasa','banka') AND f.hesap_id IS NOT NULL "
         "ORDER BY f.tarih DESC, f.id DESC LIMIT 8) "
         "UNION ALL "
         "SELECT * FROM (SELECT f.id, f.tarih, f.tur, 'Virman (Giriş)', f.hedef_tur, f.hedef_id, f.tutar, 0, "
         "f.aciklama, NULL FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_id IS NOT NULL "
         "ORDER BY f.tarih DESC, f.id DESC LIMIT 8)"
         ") x ORDER BY tarih DESC, finans_id DESC LIMIT 8";
}
// Built on first use: the label tables it is made from belong to another
// file, whose globals may not be made yet while this file's are.
const std::string& SON_HAREKETLER() {
  static const std::string s = _son_hareketler();
  return s;
}

// Stock cards at or below a positive minimum, largest shortfall first, at
// most eight, as rows of the stock listing statement. The quantities of the
// cards that can be critical come from the stock totals summed in the
// program over every item; the eight found are then read through the
// listing statement itself, whose join looks each one up in the same
// totals, kept on the connection, instead of summing the lines of the
// eight again (the items most short are the most sold).
Json _kritik(Baglanti& con, int64_t fid) {
  const Json p = {{"fid", fid}};
  std::unordered_map<int64_t, std::pair<double, double>> aday;  // id -> (giris, cikis)
  std::unordered_map<int64_t, double> asgari;
  {
    Sorgu q = con.calistir("SELECT id, min_stok FROM stok WHERE firma_id=:fid AND aktif=1 AND min_stok>0", p);
    while (auto r = q.satir()) {
      const int64_t id = (*r)["id"].get<int64_t>();
      asgari[id] = (*r)["min_stok"].get<double>();
      aday[id] = {0.0, 0.0};
    }
  }
  if (aday.empty()) return Json::array();
  // Every item's totals, summed in the program (storage/hareket_toplam.h).
  akis(con, "SELECT stok_id, giris, cikis FROM stok_toplamlari(:fid)", p, [&](const AkisSatiri& r) {
    if (r.bos(0)) return;
    auto it = aday.find(r.tam(0));
    if (it == aday.end()) return;
    it->second = {r.sayi(1), r.sayi(2)};
  });
  std::vector<std::pair<double, int64_t>> eksik;  // (quantity - minimum, id)
  for (const auto& [id, gc] : aday) {
    const double m = miktar_yuvarla(gc.first - gc.second);
    if (m <= asgari[id]) eksik.emplace_back(m - asgari[id], id);
  }
  std::sort(eksik.begin(), eksik.end());
  if (eksik.size() > 8) eksik.resize(8);
  if (eksik.empty()) return Json::array();

  Json kp = {{"fid", fid}};
  std::string yerler;
  for (size_t i = 0; i < eksik.size(); ++i) {
    const std::string ad = "k" + std::to_string(i);
    kp[ad] = eksik[i].second;
    yerler += (yerler.empty() ? ":" : ",:") + ad;
  }
  Sorgu q = con.calistir("SELECT * FROM (" + kart_sql("stok") +
                             " WHERE t.firma_id=:fid AND t.aktif=1 AND t.id IN (" + yerler +
                             ")) WHERE min_stok>0 AND miktar<=min_stok ORDER BY miktar-min_stok, id",
                         kp);
  return satirlar(q);
}

// This year's best-selling stock items by net amount of their sales lines.
Json _en_cok_satan(Baglanti& con, const Json& p) {
  std::unordered_map<int64_t, std::pair<SqlToplami, SqlToplami>> m;  // id -> (miktar, tutar)
  akis(con,
       "SELECT s.stok_id, s.miktar, s.tutar FROM belge b CROSS JOIN belge_satir s ON s.belge_id=b.id WHERE " + F_KOSUL +
           " AND b.yon='satis' AND b.tarih>=:yil AND b.tarih<:yil_son AND substr(b.tarih,1,4)=:yil "
           "AND s.stok_id IS NOT NULL",
       p, [&](const AkisSatiri& r) {
         auto& x = m[r.tam(0)];
         if (!r.bos(1)) x.first.ekle(r.sayi(1));
         if (!r.bos(2)) x.second.ekle(r.sayi(2));
       });
  Json idler = Json::array();
  for (const auto& [id, _] : m) idler.push_back(id);
  std::unordered_map<int64_t, Json> adlar;
  Sorgu q = con.calistir("SELECT id, ad FROM stok WHERE id IN (SELECT value FROM json_each(?))",
                         Json::array({idler.dump()}));
  while (auto r = q.satir()) adlar[(*r)["id"].get<int64_t>()] = (*r)["ad"];
  std::vector<std::pair<double, int64_t>> sira;
  for (const auto& [id, x] : m)
    if (adlar.count(id)) sira.emplace_back(-x.second.deger(), id);
  std::sort(sira.begin(), sira.end());
  Json rows = Json::array();
  for (size_t i = 0; i < sira.size() && i < 5; ++i) {
    const int64_t id = sira[i].second;
    rows.push_back({{"id", id}, {"ad", adlar[id]}, {"miktar", m[id].first.json()}, {"tutar", m[id].second.json()}});
  }
  return rows;
}

// ---- The tiles, one function each. `p` binds :fid, :g (today), :ay and
// ---- :yil (this month and year) with their ends :ay_son and :yil_son.

// A SUM over the rows of several groups, from the groups' own SUMs (as
// SQLite adds them, storage/hareket_toplam.h): NULL when every one is
// NULL, a whole number while every one is whole, else a floating sum.
struct Toplam {
  SqlToplami t;
  void ekle(const Json& v) {
    if (v.is_number_integer()) t.tam_ekle(v.get<int64_t>());
    else if (v.is_number()) t.ekle(v.get<double>());
  }
  bool var() const { return t.adet > 0; }
  Json deger() const { return t.json(); }
};

// The sales and purchases of the invoices per day (the columns of SATIS_TOP
// and ALIS_TOP), from :alt on, in date order: one grouped pass over the date
// index, kept on the connection and brought up to date by its writes
// (storage/hareket_toplam.h). Today's, this month's, this year's figures
// and the monthly series are added up from these days.
struct Gun {
  std::string tarih, ay, yil;  // the date, its first seven and first four characters
  Json satis, alis;
};
Json _json(const SqlDegeri& d) {
  switch (d.tip) {
    case SQLITE_INTEGER: return Json(d.tam);
    case SQLITE_FLOAT: return Json(d.sayi);
    default: return Json(nullptr);
  }
}
std::vector<Gun> _gunler(Baglanti& con, int64_t fid, const std::string& alt) {
  std::vector<Gun> v;
  const auto gunler = gun_toplamlari(con.ham(), fid, alt);
  v.reserve(gunler->gunler.size());
  for (const GunToplami& g : gunler->gunler) v.push_back({g.tarih, g.ay, g.yil, _json(g.satis), _json(g.alis)});
  return v;
}

// Today's, this month's and this year's invoices, from the days of the year.
// {bugun_satis, ay_satis, ay_alis, yil_satis}
Json _donem_toplamlari(const std::vector<Gun>& gunler, const Json& p) {
  const std::string g = p["g"], ay = p["ay"], yil = p["yil"], yil_son = _onek_sonu(yil);
  Toplam bugun, ay_satis, ay_alis, yil_satis;
  for (const Gun& d : gunler) {
    if (d.tarih < yil || d.tarih >= yil_son || d.yil != yil) continue;
    yil_satis.ekle(d.satis);
    if (d.ay == ay) ay_satis.ekle(d.satis), ay_alis.ekle(d.alis);
    if (d.tarih == g) bugun.ekle(d.satis);
  }
  auto al = [](const Toplam& t) { return t.var() ? t.deger() : Json(0); };
  return Json{{"bugun_satis", al(bugun)}, {"ay_satis", al(ay_satis)}, {"ay_alis", al(ay_alis)},
              {"yil_satis", al(yil_satis)}};
}

// A cash or bank total: the whole number 0 for a kind without movements,
// as a sum over no rows.
Json _hesap_toplami(const HesapToplam& h) { return h.var ? Json(h.giris.deger() - h.cikis.deger()) : Json(0); }

// The portfolio's cheques and notes, and the counts of active cards.
// {cek_alinan, cek_verilen, cari_sayi, stok_sayi}
Json _portfoy_ve_kartlar(Baglanti& con, const Json& p) {
  return Json{
      {"cek_alinan",
       tek(con, "SELECT SUM(tutar) FROM cek WHERE firma_id=:fid AND yon='alinan' AND durum='portfoy'", p)},
      {"cek_verilen",
       tek(con, "SELECT SUM(tutar) FROM cek WHERE firma_id=:fid AND yon='verilen' AND durum='portfoy'", p)},
      {"cari_sayi", tek(con, "SELECT COUNT(*) FROM cari WHERE firma_id=:fid AND aktif=1", p)},
      {"stok_sayi", tek(con, "SELECT COUNT(*) FROM stok WHERE firma_id=:fid AND aktif=1", p)}};
}

// An account that owes the company, for the list of the largest debtors.
struct Borclu {
  int64_t cari_id;
  double bakiye;
};

// Receivables and payables, from one pass over the account balances, and
// every account that owes (the debtors' list picks from them).
Json _alacak_borc(const std::vector<CariBakiye>& bakiyeler, std::vector<Borclu>& borclular) {
  double alacak = 0, borc = 0;
  for (const auto& [id, b] : bakiyeler) {
    if (b > 0.004) alacak += b;
    else if (b < -0.004) borc += -b;
    const double yb = para(b);
    if (yb > 0.004) borclular.push_back({id, yb});
  }
  return Json{{"alacak", para(alacak)}, {"borc", para(borc)}};
}

// The twelve months up to this one, oldest first.
std::vector<std::string> _son_on_iki_ay(const std::string& g) {
  int y = std::stoi(g.substr(0, 4)), m = std::stoi(g.substr(5, 2));
  std::vector<std::string> aylar;
  for (int i = 0; i < 12; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d", y, m);
    aylar.emplace_back(t);
    if (--m == 0) {
      m = 12;
      --y;
    }
  }
  std::reverse(aylar.begin(), aylar.end());
  return aylar;
}

// The months' sums from their days since the first day of the oldest:
// [{ay, satis, alis}], the whole number 0 for a month without invoices.
Json _aylik(const std::vector<Gun>& gunler, const std::vector<std::string>& aylar) {
  const std::string ilk = aylar.front() + "-01";
  Json aylik = Json::array();
  for (const std::string& a : aylar) {
    Toplam satis, alis;
    bool var = false;
    for (const Gun& d : gunler)
      if (d.tarih >= ilk && d.ay == a) var = true, satis.ekle(d.satis), alis.ekle(d.alis);
    if (var) aylik.push_back({{"ay", a}, {"satis", para(satis.deger())}, {"alis", para(alis.deger())}});
    else aylik.push_back({{"ay", a}, {"satis", 0}, {"alis", 0}});
  }
  return aylik;
}

// The eight newest documents, labelled.
Json _son_belgeler(Baglanti& con, const Json& p) {
  Sorgu q = con.calistir(
      "SELECT b.id, b.tur, b.yon, b.no, b.tarih, b.genel_toplam, b.durum, c.unvan AS cari_unvan "
      "FROM belge b LEFT JOIN cari c ON c.id=b.cari_id WHERE +b.firma_id=:fid ORDER BY b.id DESC LIMIT 8",
      p);
  return etiketli(satirlar(q));
}

// The first eight cheques and notes of the portfolio due within 15 days.
Json _yaklasan_cekler(Baglanti& con, Json p) {
  p["vade"] = _gun_sonra(p["g"].get<std::string>(), 15);
  Sorgu q = con.calistir(
      "SELECT k.id, k.tur, k.yon, k.no, k.vade, k.tutar, c.unvan AS cari_unvan FROM cek k "
      "LEFT JOIN cari c ON c.id=k.cari_id WHERE k.firma_id=:fid AND k.durum='portfoy' AND k.vade<=:vade "
      "ORDER BY k.vade LIMIT 8",
      p);
  return satirlar(q);
}

// The last movement date and the last collection date of a few accounts,
// as v_cari_hareket dates them: the latest of the account's real,
// uncancelled invoices and of its money rows; the latest of its money rows
// that credit it with a positive amount (NULL when there is none). Each is
// one descending step on the account's date index (ix_belge_cari_tarih,
// ix_finans_cari_tarih). The amount is compared as the number it reads as.
struct SonTarihler {
  std::string son_islem;
  Json son_tahsilat;
};
std::unordered_map<int64_t, SonTarihler> _son_tarihler(Baglanti& con, const Json& p, const Json& idler) {
  Json q = {{"fid", p["fid"]}, {"idler", idler.dump()}};
  Sorgu s = con.calistir(
      "SELECT j.value AS id, "
      "(SELECT MAX(b.tarih) FROM belge b WHERE b.firma_id=:fid AND b.cari_id=j.value AND " + std::string(CARI_BELGESI) +
      ") AS belge, "
      "(SELECT MAX(f.tarih) FROM finans f WHERE f.cari_id=j.value AND f.firma_id=:fid) AS finans, "
      "(SELECT MAX(f.tarih) FROM finans f WHERE f.cari_id=j.value AND f.firma_id=:fid "
      "AND " + std::string(CARI_ALACAK_TURU) + " AND CAST(f.tutar AS REAL)>0) AS tahsilat "
      "FROM json_each(:idler) j",
      q);
  std::unordered_map<int64_t, SonTarihler> m;
  while (auto r = s.satir()) {
    SonTarihler& t = m[(*r)["id"].get<int64_t>()];
    for (const char* ad : {"belge", "finans"})
      if ((*r)[ad].is_string() && (*r)[ad].get<std::string>() > t.son_islem) t.son_islem = (*r)[ad].get<std::string>();
    t.son_tahsilat = (*r)["tahsilat"];
  }
  return m;
}

// The eight largest debtors (ties by account id) with their cards.
Json _borclu_cariler(Baglanti& con, const Json& p, std::vector<Borclu> borclular) {
  std::sort(borclular.begin(), borclular.end(), [](const Borclu& a, const Borclu& b) {
    return a.bakiye != b.bakiye ? a.bakiye > b.bakiye : a.cari_id < b.cari_id;
  });
  if (borclular.size() > 8) borclular.resize(8);
  Json idler = Json::array();
  for (const Borclu& b : borclular) idler.push_back(b.cari_id);
  Sorgu q = con.calistir(
      "SELECT id, kod, unvan, COALESCE(gsm, tel) AS tel FROM cari WHERE id IN (SELECT value FROM json_each(?))",
      Json::array({idler.dump()}));
  std::unordered_map<int64_t, Json> kartlar;
  while (auto r = q.satir()) {
    const int64_t id = (*r)["id"].get<int64_t>();  // read before the row is moved away
    kartlar[id] = std::move(*r);
  }
  const auto tarihler = _son_tarihler(con, p, idler);
  Json rows = Json::array();
  for (const Borclu& b : borclular) {
    auto it = kartlar.find(b.cari_id);
    if (it == kartlar.end()) continue;
    Json x = it->second;
    const SonTarihler& t = tarihler.at(b.cari_id);
    x["bakiye"] = b.bakiye;
    x["son_islem"] = t.son_islem;
    x["son_tahsilat"] = t.son_tahsilat;
    rows.push_back(std::move(x));
  }
  return rows;
}

}  // namespace

Json rapor_ozet(Baglam& c) {
  const std::string g = bugun();
  const std::string ay = g.substr(0, 7), yil = g.substr(0, 4);
  const Json p = {{"fid", c.fid()}, {"g", g},           {"ay", ay},  {"ay_son", _onek_sonu(ay)},
                  {"yil", yil},     {"yil_son", _onek_sonu(yil)}};
  // The days of the year and of the twelve months: from the oldest month's
  // first day, or in December from the year's start.
  const std::vector<std::string> aylar = _son_on_iki_ay(g);
  const std::vector<Gun> gunler = _gunler(c.con, c.fid(), std::min(aylar.front() + "-01", yil));
  Json s = _donem_toplamlari(gunler, p);
  const HesapToplamlari hesaplar = _hesap_toplamlari(c.con, c.fid());
  s["kasa"] = _hesap_toplami(hesaplar.kasa);
  s["banka"] = _hesap_toplami(hesaplar.banka);
  s.update(_portfoy_ve_kartlar(c.con, p));
  std::vector<Borclu> borclular;
  s.update(_alacak_borc(_cari_bakiyeleri(c.con, p), borclular));
  s["aylik"] = _aylik(gunler, aylar);
  s["son_belgeler"] = _son_belgeler(c.con, p);
  s["kritik"] = _kritik(c.con, c.fid());
  s["yaklasan_cek"] = _yaklasan_cekler(c.con, p);
  s["en_cok_satan"] = _en_cok_satan(c.con, p);
  s["borclu_cariler"] = _borclu_cariler(c.con, p, std::move(borclular));
  Sorgu q = c.con.calistir(SON_HAREKETLER(), p);
  s["son_hareketler"] = satirlar(q);
  return s;
}
