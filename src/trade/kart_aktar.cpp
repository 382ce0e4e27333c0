// Import of current-account and stock cards.
#include <string>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

// Each row is cleaned in insert mode; a row whose code exists in the company
// updates that card with the fields it carries, any other row becomes a new
// card (with the next code when it brings none). A refused row is reported
// as "Satır N: message" (the first row is N = 2) and the import goes on; a
// refused row writes nothing. Codes come from one read of the stored codes.
Yanit r_ice_aktar(Baglam& c) {
  const KartTuru& kt = kart_turu(c.m.at(0));
  const std::string tablo = kt.tablo;
  if (tablo != "cari" && tablo != "stok") throw Hata("Bulunamadı", 404);
  const int64_t fid = c.fid();
  auto it = c.govde.find("satirlar");
  if (it == c.govde.end() || !it->is_array() || it->empty()) throw Hata("Aktarılacak satır yok");
  const Json& satirlar_ = *it;

  KodSayaci kodlar(c.con, tablo, fid, *kt.onek);
  int64_t eklenen = 0, guncellenen = 0;
  Json hatalar = Json::array();
  int64_t no = 1;
  for (const Json& satir : satirlar_) {
    ++no;
    try {
      // A row must be an object of fields; anything else is that row's error.
      if (!satir.is_object()) throw Hata("Satır verisi geçersiz");
      Json veri = satir;
      veri.erase("grup_id");
      Json v = kart_temizle(c.con, fid, tablo, veri, true);
      std::string kod = v.contains("kod") && v["kod"].is_string() ? v["kod"].get<std::string>() : "";
      std::optional<int64_t> bulunan;
      if (!kod.empty()) {
        auto cur = c.con.calistir("SELECT id FROM " + tablo + " WHERE firma_id=? AND kod=?", Json::array({fid, kod}));
        if (auto s = cur.satir()) bulunan = (*s)["id"].get<int64_t>();
      }
      Json p = Json::array();
      if (bulunan) {
        std::string set;
        for (auto& [ad, deger] : v.items()) {
          if (!p.empty()) set += ", ";
          set += ad + "=?";
          p.push_back(deger);
        }
        p.push_back(*bulunan);
        c.con.calistir("UPDATE " + tablo + " SET " + set + " WHERE id=?", p);
        ++guncellenen;
      } else {
        if (kod.empty()) v["kod"] = kod = kodlar.sonraki();
        v["firma_id"] = fid;
        std::string adlar, yerler;
        for (auto& [ad, deger] : v.items()) {
          if (!p.empty()) adlar += ",", yerler += ",";
          adlar += ad;
          yerler += "?";
          p.push_back(deger);
        }
        c.con.calistir("INSERT INTO " + tablo + "(" + adlar + ") VALUES(" + yerler + ")", p);
        kodlar.not_et(kod);
        ++eklenen;
      }
    } catch (const Hata& h) {
      if (hatalar.size() < 50) hatalar.push_back("Satır " + std::to_string(no) + ": " + h.mesaj);
    }
  }
  return Json{{"eklenen", eklenen}, {"guncellenen", guncellenen}, {"hatalar", hatalar}};
}
