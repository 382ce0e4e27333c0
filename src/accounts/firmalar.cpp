// Company administration: the list, creation and update, and the one
// cleaning every company field passes through.
#include <string>

#include "accounts/govde.h"
#include "accounts/hesaplar.h"
#include "istek/oturum.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

// Column names in the SQL below come only from this list.
const std::vector<std::string> FIRMA_ALANLAR = {
    "unvan",  "yetkili",   "adres", "il",   "ilce",        "tel",            "eposta",
    "web",    "vergi_dairesi", "vergi_no", "mersis_no", "iban", "logo", "fatura_notu",
    "varsayilan_kdv", "varsayilan_kasa_id", "aktif"};

namespace {

constexpr size_t LOGO_EN_FAZLA = 700000;  // characters of the data URL

Json logo_degeri(const Json& v) {
  if (bos_mu(v)) return nullptr;
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.rfind("data:image/", 0) == 0 && karakter_sayisi(s) <= LOGO_EN_FAZLA) return v;
  }
  throw Hata("Logo geçersiz veya çok büyük (en fazla ~500 KB)");
}

bool unvan_bos(const Json& kayit) {
  auto it = kayit.find("unvan");
  return it == kayit.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

}  // namespace

Json firma_veri(const Json& g) {
  Json kayit = Json::object();
  if (!g.is_object()) return kayit;
  for (const std::string& alan : FIRMA_ALANLAR) {
    auto it = g.find(alan);
    if (it == g.end()) continue;
    const Json& v = *it;
    if (alan == "varsayilan_kdv") {
      const double kdv = sayi(v, 20.0);
      if (!(kdv >= 0 && kdv <= 100)) throw Hata("Varsayılan KDV oranı 0 ile 100 arasında olmalı");
      kayit[alan] = kdv;
    } else if (alan == "varsayilan_kasa_id") {
      const std::optional<int64_t> k = tamsayi(v);
      kayit[alan] = k ? Json(*k) : Json(nullptr);
    } else if (alan == "aktif") {
      kayit[alan] = bos_mu(v) ? 0 : 1;
    } else if (alan == "logo") {
      kayit[alan] = logo_degeri(v);
    } else {
      kayit[alan] = v.is_null() ? Json(nullptr) : Json(kirp(v.is_string() ? v.get<std::string>() : metni(v)));
    }
  }
  return kayit;
}

// GET /api/firmalar: every company, inactive ones too, by the bytes of the
// title.
Yanit r_firmalar(Baglam& c) {
  auto q = c.con.calistir("SELECT id, unvan, vergi_no, il, aktif FROM firma ORDER BY unvan");
  return satirlar(q);
}

// POST /api/firmalar: a company with exactly the sent fields, then its
// default till and groups (the till becomes its default whatever was sent).
Yanit r_firma_ekle(Baglam& c) {
  const Json kayit = firma_veri(c.govde);
  if (unvan_bos(kayit)) throw Hata("Firma ünvanı zorunludur");
  std::string sutunlar, yerler;
  Json degerler = Json::array();
  for (const auto& [alan, deger] : kayit.items()) {
    sutunlar += (sutunlar.empty() ? "" : ", ") + alan;
    yerler += yerler.empty() ? "?" : ", ?";
    degerler.push_back(deger);
  }
  const int64_t fid =
      c.con.calistir("INSERT INTO firma (" + sutunlar + ") VALUES (" + yerler + ")", degerler).son_id();
  firma_varsayilanlari(c.con, fid);
  return Json{{"id", fid}};
}

// PUT /api/firmalar/(\d+): changes the sent fields only and answers the
// whole row. A default till must be one of this company's own tills.
Yanit r_firma_guncelle(Baglam& c) {
  const std::optional<int64_t> fid = hesap::yol_kimligi(c.m.at(0));
  Json once = fid ? firma_getir(c.con, *fid) : Json(nullptr);
  if (once.is_null()) throw Hata("Firma bulunamadı", 404);
  const Json kayit = firma_veri(c.govde);
  if (kayit.contains("unvan") && unvan_bos(kayit)) throw Hata("Firma ünvanı zorunludur");
  if (auto it = kayit.find("varsayilan_kasa_id"); it != kayit.end() && !it->is_null()) {
    if (tek(c.con, "SELECT COUNT(*) FROM kasa WHERE id=? AND firma_id=?", Json::array({*it, *fid})) == 0)
      throw Hata("Kasa/banka hesabı bulunamadı");
  }
  if (!kayit.empty()) {
    std::string atamalar;
    Json degerler = Json::array();
    for (const auto& [alan, deger] : kayit.items()) {
      atamalar += (atamalar.empty() ? "" : ", ") + alan + "=?";
      degerler.push_back(deger);
    }
    degerler.push_back(*fid);
    c.con.calistir("UPDATE firma SET " + atamalar + " WHERE id=?", degerler);
  }
  return firma_getir(c.con, *fid);
}
