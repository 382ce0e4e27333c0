// The report route, the report table, the period, the running balance and
// the invoice fragments the reports share.
#include <cstdio>
#include <cstdlib>

#include "reports/raporlar.h"
#include "storage/defter_kurallari.h"
#include "storage/hata.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

// Searched from the front by r_rapor, so if a name stood here twice the earlier entry would
// answer.
const std::vector<std::pair<std::string, RaporFonk>> RAPORLAR = {
    {"ozet", rapor_ozet},
    {"cari_ekstre", rapor_cari_ekstre},
    {"hesap_ekstre", rapor_hesap_ekstre},
    {"stok_ekstre", rapor_stok_ekstre},
    {"kdv", rapor_kdv},
    {"karzarar", rapor_karzarar},
    {"cari_bakiye", rapor_cari_bakiye},
    {"stok_durum", rapor_stok_durum},
    {"satis_analiz", rapor_satis_analiz},
    {"kasiyer", rapor_kasiyer},
};

const std::string F_KOSUL = std::string("b.firma_id=:fid AND ") + CARI_BELGESI;
const std::string SATIS_TOP = std::string("SUM(") + SATIS_TUTARI + ")";
const std::string ALIS_TOP = std::string("SUM(") + ALIS_TUTARI + ")";

Yanit r_rapor(Baglam& c) {
  const std::string& ad = c.m.at(0);
  for (const auto& [isim, fonk] : RAPORLAR)
    if (isim == ad) return fonk(c);
  throw Hata("Rapor bulunamadı", 404);
}

Aralik tarih_araligi(const Baglam& c) {
  Aralik a;
  auto bas = tarih_al(sorgu_degeri(c, "bas"));
  auto bit = tarih_al(sorgu_degeri(c, "bit"));
  // Today is read once, so both defaults come from the same day even when the request runs across
  // midnight.
  const std::string g = bugun();
  // The first four characters of the ISO date are its year: on 2024-03-15 an absent `bas` becomes
  // 2024-01-01.
  a.bas = bas ? *bas : g.substr(0, 4) + "-01-01";
  a.bit = bit ? *bit : g;
  return a;
}

// With `devir` 100, a row of 50 in and a row of 30 out get the balances 150 and 120.
Json& ekstre_hesapla(Json& rows, double devir, const std::string& a_giris, const std::string& a_cikis) {
  // A missing member or one that is not a number counts 0, so such a row leaves the balance as it
  // was.
  auto sayi_al = [](const Json& r, const std::string& ad) {
    auto it = r.find(ad);
    return it == r.end() || !it->is_number() ? 0.0 : it->get<double>();
  };
  double bakiye = devir;
  for (Json& r : rows) {
    // The rounded balance is carried on, so each row continues from exactly the figure shown above
    // it.
    bakiye = para(bakiye + sayi_al(r, a_giris) - sayi_al(r, a_cikis));
    r["bakiye"] = bakiye;
  }
  return rows;
}

Json etiketli(Json rows) {
  for (Json& r : rows)
    r["etiket"] = r["tur"].is_string() && r["yon"].is_string()
                      ? Json(belge_etiketi(r["tur"].get<std::string>(), r["yon"].get<std::string>()))
                      : Json(nullptr);
  return rows;
}
