// The quick sale: a sales invoice with prices including VAT and, unless it
// is sold on account, the collection of its amount, in one request.
#include "istek/oturum.h"
#include "money/finans.h"
#include "money/finans_ic.h"
#include "trade/belgeler.h"

using namespace para_ic;

namespace {

// The walk-in customer card of the company, found by its code alone
// (whatever its title or active flag has become) or made once.
int64_t _perakende_cari(Baglanti& con, int64_t fid) {
  const Json id = tek(con, "SELECT id FROM cari WHERE firma_id=? AND kod='PERAKENDE'", Json::array({fid}));
  if (id.is_number_integer() && id.get<int64_t>() != 0) return id.get<int64_t>();
  return con
      .calistir("INSERT INTO cari(firma_id, kod, unvan, tur, notlar) VALUES(?,?,?,?,?)",
                Json::array({fid, "PERAKENDE", "Perakende Müşteri", "musteri",
                             "Hızlı satış ekranı için otomatik oluşturuldu"}))
      .son_id();
}

Json _id(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

// POST /api/pos: body {odeme: nakit|kart|veresiye, cari_id, satirlar,
// kasa_id, banka_id}; answers {id, no, toplam} of the invoice. The invoice
// is written before the collection's account is checked: a later refusal
// relies on the request's rollback, which takes the invoice and a walk-in
// card made here with it.
Yanit r_pos(Baglam& c) {
  const int64_t fid = c.fid();
  const Json& g = c.govde;
  const Json& odeme_v = govde_uyesi(g, "odeme");
  const std::string odeme = odeme_v.is_string() ? odeme_v.get<std::string>() : "";
  if (odeme != "nakit" && odeme != "kart" && odeme != "veresiye") throw Hata("Ödeme türü geçersiz");

  std::optional<int64_t> cari_id = tamsayi(govde_uyesi(g, "cari_id"));
  if (odeme == "veresiye") cari_dogrula(c.con, fid, cari_id);
  if (!cari_id) cari_id = _perakende_cari(c.con, fid);

  const Json& satirlar = govde_uyesi(g, "satirlar");
  Json belge = Json::object();
  belge["tur"] = "fatura";
  belge["yon"] = "satis";
  belge["tarih"] = bugun();
  belge["cari_id"] = *cari_id;
  belge["kdv_dahil"] = 1;
  belge["aciklama"] = "Hızlı satış (POS)";
  belge["satirlar"] = bos_mu(satirlar) ? Json::array() : satirlar;
  const int64_t bid = belge_yaz(c.con, fid, c.kul, belge);
  const Json fatura = belge_getir(c.con, fid, bid);

  if (odeme != "veresiye") {
    std::optional<int64_t> hesap_id;
    if (odeme == "nakit") {
      hesap_id = tamsayi(govde_uyesi(g, "kasa_id"));
      if (!hesap_id) {
        const Json firma = firma_getir(c.con, fid);
        if (firma.is_object()) hesap_id = tamsayi(firma.value("varsayilan_kasa_id", Json(nullptr)));
      }
    } else {
      hesap_id = tamsayi(govde_uyesi(g, "banka_id"));
    }
    Json tahsilat = Json::object();
    tahsilat["tur"] = "tahsilat";
    tahsilat["cari_id"] = *cari_id;
    tahsilat["hesap_tur"] = odeme == "nakit" ? "kasa" : "banka";
    tahsilat["hesap_id"] = _id(hesap_id);
    tahsilat["odeme_sekli"] = odeme == "nakit" ? "Nakit" : "Kredi Kartı";
    tahsilat["tutar"] = fatura["odenecek"];
    tahsilat["belge_id"] = bid;
    tahsilat["belge_no"] = fatura["no"];
    tahsilat["aciklama"] = "Hızlı satış tahsilatı";
    finans_ekle(c.con, fid, c.kul, tahsilat);
  }

  Json j = Json::object();
  j["id"] = bid;
  j["no"] = fatura["no"];
  j["toplam"] = fatura["odenecek"];
  return j;
}
