// Document conversion: quote -> order or invoice, order -> waybill or
// invoice, waybill -> invoice.
#include <algorithm>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belge_ic.h"
#include "trade/belgeler.h"

const std::map<std::string, std::vector<std::string>> DONUSUM = {
    {"teklif", {"siparis", "fatura"}},
    {"siparis", {"irsaliye", "fatura"}},
    {"irsaliye", {"fatura"}},
};

// POST /api/belge/(\d+)/donustur {hedef}: stores a new document of kind
// `hedef` through belge_yaz, dated today, with the source's account, due
// date, VAT mode, delivery address and lines and a note naming the source,
// linked by kaynak_id; the source is closed. Answers {id}.
Yanit r_belge_donustur(Baglam& c) {
  const int64_t fid = c.fid();
  const Json kaynak = belge_getir(c.con, fid, yol_belge_id(c));
  const Json hedef = c.govde.value("hedef", Json());
  const std::string kaynak_tur = kaynak["tur"].get<std::string>();

  auto izin = DONUSUM.find(kaynak_tur);
  const bool izinli = hedef.is_string() && izin != DONUSUM.end() &&
                      std::find(izin->second.begin(), izin->second.end(), hedef.get<std::string>()) !=
                          izin->second.end();
  if (!izinli) throw Hata("Bu belge seçilen türe dönüştürülemez");
  if (kaynak["durum"] == "iptal") throw Hata("İptal edilmiş belge dönüştürülemez");
  const std::string hedef_s = hedef.get<std::string>();
  if (!kaynak["yon"].is_string() || !BELGE_ONEK.count({hedef_s, kaynak["yon"].get<std::string>()}))
    throw Hata("Bu belge seçilen türe dönüştürülemez");

  Json satirlar = Json::array();
  for (const Json& s : kaynak["satirlar"]) {
    Json y = Json::object();
    for (const char* k : {"stok_id", "aciklama", "miktar", "birim", "fiyat", "iskonto_oran", "kdv_oran"})
      y[k] = s[k];
    satirlar.push_back(std::move(y));
  }
  Json g = Json::object();
  g["tur"] = hedef_s;
  g["yon"] = kaynak["yon"];
  g["tarih"] = bugun();
  g["vade"] = kaynak["vade"];
  g["cari_id"] = kaynak["cari_id"];
  g["aciklama"] = metni(kaynak["no"]) + " numaralı " + trlow(kaynak["etiket"]) + " belgesinden oluşturuldu";
  g["kdv_dahil"] = kaynak["kdv_dahil"];
  g["teslim_adresi"] = kaynak["teslim_adresi"];
  g["satirlar"] = std::move(satirlar);

  const int irsaliyeli = kaynak_tur == "irsaliye" && hedef_s == "fatura" ? 1 : 0;
  const int64_t kaynak_id = kaynak["id"].get<int64_t>();
  const int64_t yeni = belge_yaz(c.con, fid, c.kul, g, std::nullopt, irsaliyeli, kaynak_id);
  c.con.calistir("UPDATE belge SET durum='kapali' WHERE id=?", Json::array({kaynak_id}));
  Json j = Json::object();
  j["id"] = yeni;
  return j;
}
