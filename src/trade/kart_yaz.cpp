// Creating, changing and deleting a card.
#include <string>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

std::string _kod_metni(const Json& v) {
  auto it = v.find("kod");
  if (it == v.end() || it->is_null()) return "";
  return metni(*it);
}

// True when the code is missing, null, empty or only blanks. A new card then gets a generated
// code, and a change leaves the stored one alone.
bool _bos_kod(const Json& v) {
  auto it = v.find("kod");
  return it == v.end() || it->is_null() || (it->is_string() && kirp(it->get<std::string>()).empty());
}

// A reference test: the table and the condition on the card's id (:id).
struct Kontrol {
  const char* tablo;
  // Stands alone after WHERE, so its OR needs no brackets; a further AND would need them around
  // the whole condition.
  const char* kosul;
};

// Cash boxes and banks share the columns hesap_id and hedef_id, so the kind is tested with the id:
// a movement of bank 3 must not block deleting cash box 3.
const std::map<std::string, std::vector<Kontrol>> KONTROL = {
    {"cari", {{"belge", "cari_id=:id"}, {"finans", "cari_id=:id"}, {"cek", "cari_id=:id OR ciro_cari_id=:id"}}},
    {"stok", {{"belge_satir", "stok_id=:id"}, {"stok_hareket", "stok_id=:id"}}},
    {"kasa",
     {{"finans", "(hesap_tur='kasa' AND hesap_id=:id) OR (hedef_tur='kasa' AND hedef_id=:id)"}}},
    {"banka",
     {{"finans", "(hesap_tur='banka' AND hesap_id=:id) OR (hedef_tur='banka' AND hedef_id=:id)"}}},
};

}  // namespace

Yanit r_kart_ekle(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  const int64_t fid = c.fid();
  Json v = kart_temizle(c.con, fid, kt.tablo, c.govde, true);
  if (kt.onek && _bos_kod(v)) v["kod"] = yeni_kod(c.con, kt.tablo, fid, *kt.onek);
  // Set after the cleaning, which copies only the kind's writable fields, so a firma_id in the
  // body never reaches the row.
  v["firma_id"] = fid;

  std::string adlar, yerler;
  Json p = Json::array();
  // One pass builds names, marks and values, which keeps them aligned: ad and firma_id give
  // "ad,firma_id" and "?,?". The names come from the kind's field list, not from the body's keys.
  for (auto& [ad, deger] : v.items()) {
    if (!p.empty()) adlar += ",", yerler += ",";
    adlar += ad;
    yerler += "?";
    p.push_back(deger);
  }
  int64_t id;
  try {
    id = c.con.calistir(std::string("INSERT INTO ") + kt.tablo + "(" + adlar + ") VALUES(" + yerler + ")", p)
             .son_id();
  } catch (const VeritabaniHatasi& e) {
    if (!e.kisit()) throw;
    throw Hata("'" + _kod_metni(v) + "' kodu zaten kullanılıyor");
  }
  return kart_bir(c.con, fid, kt.tablo, id);
}

Yanit r_kart_guncelle(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  const int64_t fid = c.fid();
  const int64_t kid = kart_kimligi(c.m.at(1));
  // The result is dropped; the call answers 404 for a card outside the company before the body is
  // looked at.
  kart_bir(c.con, fid, kt.tablo, kid);
  Json v = kart_temizle(c.con, fid, kt.tablo, c.govde, false);
  if (v.contains("kod") && _bos_kod(v)) v.erase("kod");
  // With no writable field left, SET would be empty, so the card is returned unchanged.
  if (!v.empty()) {
    std::string set;
    Json p = Json::array();
    for (auto& [ad, deger] : v.items()) {
      if (!p.empty()) set += ", ";
      set += ad + "=?";
      p.push_back(deger);
    }
    // Bound last, in the order of the marks after WHERE.
    p.push_back(kid);
    p.push_back(fid);
    try {
      c.con.calistir(std::string("UPDATE ") + kt.tablo + " SET " + set + " WHERE id=? AND firma_id=?", p);
    } catch (const VeritabaniHatasi& e) {
      if (!e.kisit()) throw;
      throw Hata("'" + _kod_metni(v) + "' kodu zaten kullanılıyor");
    }
  }
  return kart_bir(c.con, fid, kt.tablo, kid);
}

Yanit r_kart_sil(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  if (!yonetici_mi(c)) throw Hata("Silme işlemi için yönetici yetkisi gerekir", 403);
  const int64_t fid = c.fid();
  const int64_t kid = kart_kimligi(c.m.at(1));
  const std::string tur = kt.tablo;
  kart_bir(c.con, fid, tur, kid);
  // Groups have no entry, so no reference test runs here for them.
  if (auto it = KONTROL.find(tur); it != KONTROL.end()) {
    for (const Kontrol& k : it->second) {
      auto cur = c.con.calistir(std::string("SELECT 1 FROM ") + k.tablo + " WHERE " + k.kosul + " LIMIT 1",
                                Json{{"id", kid}});
      if (cur.satir())
        throw Hata(
            "Bu kayda bağlı hareketler var; silinemez. Bunun yerine kartı \"Pasif\" yapabilirsiniz.");
    }
  }
  if (tur == "kasa")
    c.con.calistir("UPDATE firma SET varsayilan_kasa_id=NULL WHERE varsayilan_kasa_id=?", Json::array({kid}));
  c.con.calistir(std::string("DELETE FROM ") + kt.tablo + " WHERE id=? AND firma_id=?", Json::array({kid, fid}));
  return Json{{"tamam", true}};
}
