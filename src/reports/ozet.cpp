// The dashboard: the key figures of the day, the month and the year, the
// cash, bank and portfolio totals, receivables and payables, a twelve-month
// series and six short lists, for the selected company.
//
// Figures of a day, a month or a year read only the invoices of that span
// through the date index. Balances (cash, bank, receivables, payables)
// necessarily sum all history; they sum the source tables directly with the
// views' conditions. Each list is limited inside its query.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "reports/raporlar.h"
#include "storage/sema.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// Money sums without float noise: a real number to cents; a whole number
// (the 0 of no rows, or a sum of whole amounts) as it is.
Json _kurus(const Json& v) { return v.is_number_float() ? Json(para(v)) : v; }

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

Json _etiketli(Json rows) {
  for (Json& r : rows)
    r["etiket"] = r["tur"].is_string() && r["yon"].is_string()
                      ? Json(belge_etiketi(r["tur"].get<std::string>(), r["yon"].get<std::string>()))
                      : Json(nullptr);
  return rows;
}

// Cash or bank total of the company over all dates: the outgoing and
// incoming rows of v_hesap_hareket of that kind, from `finans` itself.
const std::string HESAP_TOPLAM =
    "SELECT SUM(giris)-SUM(cikis) FROM ("
    "SELECT CASE WHEN f.tur IN ('tahsilat','gelir','acilis','cek_tahsil') THEN f.tutar ELSE 0 END AS giris, "
    "CASE WHEN f.tur IN ('odeme','gider','cek_odeme','virman') THEN f.tutar ELSE 0 END AS cikis "
    "FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur=:ht AND f.hesap_id IS NOT NULL "
    "UNION ALL "
    "SELECT f.tutar, 0 FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_tur=:ht "
    "AND f.hedef_id IS NOT NULL)";

// Per current account over all dates, from the sources of v_cari_hareket:
// the unrounded balance, the rounded one, the last movement date and the
// last date of a money row that credits the account.
const std::string CARI_BAKIYELER =
    "SELECT cari_id, SUM(borc)-SUM(alacak) AS fark, ROUND(SUM(borc)-SUM(alacak),2) AS bakiye, "
    "MAX(tarih) AS son_islem, MAX(CASE WHEN kaynak='finans' AND alacak>0 THEN tarih END) AS son_tahsilat FROM ("
    "SELECT b.cari_id AS cari_id, b.tarih AS tarih, 'belge' AS kaynak, "
    "CASE WHEN b.yon IN ('satis','alis_iade') THEN b.odenecek ELSE 0 END AS borc, "
    "CASE WHEN b.yon IN ('alis','satis_iade') THEN b.odenecek ELSE 0 END AS alacak "
    "FROM belge b WHERE b.firma_id=:fid AND b.tur='fatura' AND b.proforma=0 AND b.durum!='iptal' "
    "AND b.cari_id IS NOT NULL "
    "UNION ALL "
    "SELECT f.cari_id, f.tarih, 'finans', "
    "CASE WHEN f.tur IN ('odeme','borc_dekont') THEN f.tutar ELSE 0 END, "
    "CASE WHEN f.tur IN ('tahsilat','alacak_dekont') THEN f.tutar ELSE 0 END "
    "FROM finans f WHERE f.firma_id=:fid AND f.cari_id IS NOT NULL) GROUP BY cari_id";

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
         "CASE WHEN f.tur IN ('tahsilat','gelir','acilis','cek_tahsil') THEN f.tutar ELSE 0 END AS giris, "
         "CASE WHEN f.tur IN ('odeme','gider','cek_odeme','virman') THEN f.tutar ELSE 0 END AS cikis, "
         "f.aciklama AS aciklama, f.cari_id AS cari_id "
         "FROM finans f WHERE f.firma_id=:fid AND f.hesap_tur IN ('kasa','banka') AND f.hesap_id IS NOT NULL "
         "ORDER BY f.tarih DESC, f.id DESC LIMIT 8) "
         "UNION ALL "
         "SELECT * FROM (SELECT f.id, f.tarih, f.tur, 'Virman (Giriş)', f.hedef_tur, f.hedef_id, f.tutar, 0, "
         "f.aciklama, NULL FROM finans f WHERE f.firma_id=:fid AND f.tur='virman' AND f.hedef_id IS NOT NULL "
         "ORDER BY f.tarih DESC, f.id DESC LIMIT 8)"
         ") x ORDER BY tarih DESC, finans_id DESC LIMIT 8";
}
const std::string SON_HAREKETLER = _son_hareketler();

}  // namespace

Json rapor_ozet(Baglam& c) {
  const std::string g = bugun();
  const std::string ay = g.substr(0, 7), yil = g.substr(0, 4);
  Json p = {{"fid", c.fid()}, {"g", g},           {"ay", ay},  {"ay_son", _onek_sonu(ay)},
            {"yil", yil},     {"yil_son", _onek_sonu(yil)}};
  Json s = Json::object();

  // Today's, this month's and this year's invoices: one pass over the year.
  const std::string satis = "(CASE b.yon WHEN 'satis' THEN b.genel_toplam WHEN 'satis_iade' THEN -b.genel_toplam "
                            "ELSE 0 END)";
  const std::string alis = "(CASE b.yon WHEN 'alis' THEN b.genel_toplam WHEN 'alis_iade' THEN -b.genel_toplam "
                           "ELSE 0 END)";
  {
    Sorgu q = c.con.calistir(
        "SELECT SUM(CASE WHEN b.tarih=:g THEN " + satis + " END) AS bugun, "
        "SUM(CASE WHEN substr(b.tarih,1,7)=:ay THEN " + satis + " END) AS ay_satis, "
        "SUM(CASE WHEN substr(b.tarih,1,7)=:ay THEN " + alis + " END) AS ay_alis, " + SATIS_TOP + " AS yil "
        "FROM belge b WHERE " + F_KOSUL + " AND b.tarih>=:yil AND b.tarih<:yil_son AND substr(b.tarih,1,4)=:yil",
        p);
    Json r = q.satir().value_or(Json::object());
    auto al = [&](const char* ad) { return r.contains(ad) && !r[ad].is_null() ? _kurus(r[ad]) : Json(0); };
    s["bugun_satis"] = al("bugun");
    s["ay_satis"] = al("ay_satis");
    s["ay_alis"] = al("ay_alis");
    s["yil_satis"] = al("yil");
  }
  for (const char* ht : {"kasa", "banka"}) {
    Json hp = {{"fid", c.fid()}, {"ht", ht}};
    s[ht] = _kurus(tek(c.con, HESAP_TOPLAM, hp));
  }
  s["cek_alinan"] = _kurus(tek(
      c.con, "SELECT SUM(tutar) FROM cek WHERE firma_id=:fid AND yon='alinan' AND durum='portfoy'", p));
  s["cek_verilen"] = _kurus(tek(
      c.con, "SELECT SUM(tutar) FROM cek WHERE firma_id=:fid AND yon='verilen' AND durum='portfoy'", p));
  s["cari_sayi"] = tek(c.con, "SELECT COUNT(*) FROM cari WHERE firma_id=:fid AND aktif=1", p);
  s["stok_sayi"] = tek(c.con, "SELECT COUNT(*) FROM stok WHERE firma_id=:fid AND aktif=1", p);

  // Receivables, payables and the largest debtors from one pass over the
  // account balances.
  struct Borclu {
    Json cari_id, bakiye, son_islem, son_tahsilat;
  };
  std::vector<Borclu> borclular;
  double alacak = 0, borc = 0;
  {
    Sorgu q = c.con.calistir(CARI_BAKIYELER, p);
    while (auto r = q.satir()) {
      const Json& f = (*r)["fark"];
      const double b = f.is_number() ? f.get<double>() : 0.0;
      if (b > 0.004) alacak += b;
      else if (b < -0.004) borc += -b;
      const Json& yb = (*r)["bakiye"];
      if (yb.is_number() && yb.get<double>() > 0.004)
        borclular.push_back({(*r)["cari_id"], yb, (*r)["son_islem"], (*r)["son_tahsilat"]});
    }
  }
  s["alacak"] = para(alacak);
  s["borc"] = para(borc);

  // Twelve months up to this one, oldest first.
  {
    int y = std::stoi(yil), m = std::stoi(g.substr(5, 2));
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
    p["ilk"] = aylar.front() + "-01";
    Json aylik = Json::array();
    for (const std::string& a : aylar) aylik.push_back({{"ay", a}, {"satis", 0}, {"alis", 0}});
    Sorgu q = c.con.calistir("SELECT substr(b.tarih,1,7) AS ay, " + SATIS_TOP + " AS s, " + ALIS_TOP +
                                 " AS a FROM belge b WHERE " + F_KOSUL + " AND b.tarih>=:ilk GROUP BY ay",
                             p);
    while (auto r = q.satir())
      for (Json& a : aylik)
        if (a["ay"] == (*r)["ay"]) {
          a["satis"] = para((*r)["s"]);
          a["alis"] = para((*r)["a"]);
        }
    s["aylik"] = std::move(aylik);
  }

  {
    Sorgu q = c.con.calistir(
        "SELECT b.id, b.tur, b.yon, b.no, b.tarih, b.genel_toplam, b.durum, c.unvan AS cari_unvan "
        "FROM belge b LEFT JOIN cari c ON c.id=b.cari_id WHERE b.firma_id=:fid ORDER BY b.id DESC LIMIT 8",
        p);
    s["son_belgeler"] = _etiketli(satirlar(q));
  }
  {
    // Only cards with a minimum can be critical; when they are few, only
    // their movements are summed.
    Sorgu aday = c.con.calistir(
        "SELECT id FROM stok WHERE firma_id=:fid AND aktif=1 AND min_stok>0 LIMIT 21", p);
    Json kp = {{"fid", c.fid()}};
    std::vector<std::string> adlar;
    std::string yerler;
    while (auto r = aday.satir()) {
      adlar.push_back("k" + std::to_string(adlar.size()));
      kp[adlar.back()] = (*r)["id"];
      yerler += (yerler.empty() ? ":" : ",:") + adlar.back();
    }
    std::string ic;
    if (adlar.empty()) {
      s["kritik"] = Json::array();
    } else {
      if (adlar.size() <= 20)
        ic = kart_dar_sql("stok", adlar) + " WHERE t.firma_id=:fid AND t.aktif=1 AND t.id IN (" + yerler + ")";
      else
        ic = kart_sql("stok") + " WHERE t.firma_id=:fid AND t.aktif=1";
      Sorgu q = c.con.calistir("SELECT * FROM (" + ic + ") WHERE min_stok>0 AND miktar<=min_stok "
                               "ORDER BY miktar-min_stok LIMIT 8",
                               adlar.size() <= 20 ? kp : Json{{"fid", c.fid()}});
      s["kritik"] = satirlar(q);
    }
  }
  {
    p["vade"] = _gun_sonra(g, 15);
    Sorgu q = c.con.calistir(
        "SELECT k.id, k.tur, k.yon, k.no, k.vade, k.tutar, c.unvan AS cari_unvan FROM cek k "
        "LEFT JOIN cari c ON c.id=k.cari_id WHERE k.firma_id=:fid AND k.durum='portfoy' AND k.vade<=:vade "
        "ORDER BY k.vade LIMIT 8",
        p);
    s["yaklasan_cek"] = satirlar(q);
  }
  {
    Sorgu q = c.con.calistir(
        "SELECT st.id, st.ad, SUM(s.miktar) AS miktar, SUM(s.tutar) AS tutar FROM belge_satir s "
        "JOIN belge b ON b.id=s.belge_id JOIN stok st ON st.id=s.stok_id WHERE " + F_KOSUL +
        " AND b.yon='satis' AND b.tarih>=:yil AND b.tarih<:yil_son AND substr(b.tarih,1,4)=:yil "
        "GROUP BY st.id ORDER BY tutar DESC LIMIT 5",
        p);
    Json rows = satirlar(q);
    for (Json& r : rows) {
      if (r["miktar"].is_number_float()) r["miktar"] = miktar_yuvarla(r["miktar"].get<double>());
      r["tutar"] = _kurus(r["tutar"]);
    }
    s["en_cok_satan"] = std::move(rows);
  }
  {
    std::stable_sort(borclular.begin(), borclular.end(),
                     [](const Borclu& a, const Borclu& b) { return a.bakiye.get<double>() > b.bakiye.get<double>(); });
    if (borclular.size() > 8) borclular.resize(8);
    Json idler = Json::array();
    for (const Borclu& b : borclular) idler.push_back(b.cari_id);
    Sorgu q = c.con.calistir(
        "SELECT id, kod, unvan, COALESCE(gsm, tel) AS tel FROM cari WHERE id IN (SELECT value FROM json_each(?))",
        Json::array({idler.dump()}));
    Json kartlar = satirlar(q);
    Json rows = Json::array();
    for (const Borclu& b : borclular)
      for (const Json& k : kartlar)
        if (k["id"] == b.cari_id) {
          Json x = k;
          x["bakiye"] = b.bakiye;
          x["son_islem"] = b.son_islem;
          x["son_tahsilat"] = b.son_tahsilat;
          rows.push_back(std::move(x));
        }
    s["borclu_cariler"] = std::move(rows);
  }
  {
    Sorgu q = c.con.calistir(SON_HAREKETLER, p);
    s["son_hareketler"] = satirlar(q);
  }
  return s;
}
