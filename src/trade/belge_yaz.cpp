// The one writer of trade documents.
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

namespace {

// A text field of the body: empty values give `vars_`; a set value must be
// text (the front-end never sends anything else), else 400.
std::string _metin(const Json& v, std::string vars_ = "") {
  if (bos_mu(v)) return vars_;
  if (!v.is_string()) throw Hata("Geçersiz veri");
  return v.get<std::string>();
}

bool _bayrak(const Json& v) { return !bos_mu(v); }

// The totals in the order the header stores them. The header statements are
// built from the fixed column map below, never from the body's keys.
const char* const TOPLAM_SUTUNLARI[] = {"ara_toplam", "iskonto_toplam", "kdv_toplam",
                                        "genel_toplam", "tevkifat_tutar", "odenecek"};

// Lines are inserted in chunks of one multi-row statement each.
constexpr size_t SATIR_PARCA = 500;

void _satirlari_yaz(Baglanti& con, int64_t belge_id, const Json& satirlar) {
  for (size_t bas = 0; bas < satirlar.size(); bas += SATIR_PARCA) {
    const size_t son = std::min(satirlar.size(), bas + SATIR_PARCA);
    std::string sql =
        "INSERT INTO belge_satir(belge_id,sira,stok_id,aciklama,miktar,birim,fiyat,iskonto_oran,"
        "kdv_oran,tutar,kdv_tutar) VALUES ";
    Json p = Json::array();
    for (size_t i = bas; i < son; ++i) {
      const Json& s = satirlar[i];
      sql += i == bas ? "(?,?,?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?,?,?)";
      p.push_back(belge_id);
      p.push_back(static_cast<int64_t>(i + 1));
      p.push_back(s["stok_id"]);
      p.push_back(s["aciklama"]);
      p.push_back(s["miktar"]);
      p.push_back(s["birim"]);
      p.push_back(s["fiyat"]);
      p.push_back(s["iskonto_oran"]);
      p.push_back(s["kdv_oran"]);
      p.push_back(s["tutar"]);
      p.push_back(s["kdv_tutar"]);
    }
    con.calistir(sql, p);
  }
}

// The stock ids among `ids` that belong to the company, in one read.
std::set<int64_t> _firma_stoklari(Baglanti& con, int64_t fid, const Json& ids) {
  std::set<int64_t> var;
  if (ids.empty()) return var;
  Sorgu cur = con.calistir(
      "SELECT id FROM stok WHERE firma_id=? AND id IN (SELECT value FROM json_each(?))",
      Json::array({fid, ids.dump()}));
  while (auto r = cur.satir()) var.insert((*r)["id"].get<int64_t>());
  return var;
}

}  // namespace

int64_t belge_yaz(Baglanti& con, int64_t fid, const Json& kul, const Json& g, std::optional<int64_t> bid,
                  int irsaliyeli, std::optional<int64_t> kaynak_id) {
  const bool guncelle = bid && *bid != 0;
  Json tur = govde_uyesi(g, "tur");
  Json yon = govde_uyesi(g, "yon");
  Json eski = nullptr;
  if (guncelle) {
    Sorgu cur = con.calistir("SELECT * FROM belge WHERE id=? AND firma_id=?", Json::array({*bid, fid}));
    auto r = cur.satir();
    if (!r) throw Hata("Belge bulunamadı", 404);
    eski = std::move(*r);
    tur = eski["tur"];
    if (bos_mu(yon)) yon = eski["yon"];
    if (_bayrak(eski["irsaliyeli"]) && yon != eski["yon"])
      throw Hata("İrsaliyeden oluşturulan faturanın türü değiştirilemez");
  }
  if (!tur.is_string() || !BELGE_TURLER.count(tur.get<std::string>())) throw Hata("Geçersiz belge türü");
  const std::string tur_s = tur.get<std::string>();
  const auto& yonler = BELGE_TURLER.at(tur_s);
  if (!yon.is_string() || std::find(yonler.begin(), yonler.end(), yon.get<std::string>()) == yonler.end())
    throw Hata("Geçersiz belge yönü");
  const std::string yon_s = yon.get<std::string>();
  const bool fatura = tur_s == "fatura";

  const std::string tarih = tarih_al(govde_uyesi(g, "tarih")).value_or(bugun());
  const std::optional<std::string> vade = tarih_al(govde_uyesi(g, "vade"));

  const std::optional<int64_t> cari_id = tamsayi(govde_uyesi(g, "cari_id"));
  if (!cari_id) throw Hata("Lütfen bir cari seçin");
  if (tek(con, "SELECT 1 FROM cari WHERE id=? AND firma_id=?", Json::array({*cari_id, fid})) == 0)
    throw Hata("Cari bulunamadı");

  const int kdv_dahil = _bayrak(govde_uyesi(g, "kdv_dahil")) ? 1 : 0;
  const int proforma = fatura && _bayrak(govde_uyesi(g, "proforma")) ? 1 : 0;
  const double pay = fatura ? std::trunc(sayi(govde_uyesi(g, "tevkifat_pay"), 0)) : 0.0;
  double payda = std::trunc(sayi(govde_uyesi(g, "tevkifat_payda"), 10));
  if (payda == 0) payda = 10;
  if (!(0 <= pay && pay <= payda && payda <= 10)) throw Hata("Tevkifat oranı geçersiz (örnek: 5/10)");
  const int64_t tev_pay = static_cast<int64_t>(pay);
  const int64_t tev_payda = static_cast<int64_t>(payda);

  // Lines. The company's stock items among the ids sent are read once; the
  // checks then run line by line in body order.
  const Json& ham_satirlar = govde_uyesi(g, "satirlar");
  if (!bos_mu(ham_satirlar) && !ham_satirlar.is_array()) throw Hata("Geçersiz veri");
  const Json satir_listesi = bos_mu(ham_satirlar) ? Json::array() : ham_satirlar;
  Json istenen = Json::array();
  for (const Json& s : satir_listesi) {
    if (!s.is_object()) continue;
    try {
      if (auto id = tamsayi(govde_uyesi(s, "stok_id"))) istenen.push_back(*id);
    } catch (const Hata&) {
      // reported in order by the loop below
    }
  }
  const std::set<int64_t> stoklar = _firma_stoklari(con, fid, istenen);

  Json satirlar = Json::array();
  size_t i = 0;
  for (const Json& s : satir_listesi) {
    ++i;
    if (!s.is_object()) throw Hata("Geçersiz veri");
    const std::optional<int64_t> stok_id = tamsayi(govde_uyesi(s, "stok_id"));
    const std::string aciklama = kirp(_metin(govde_uyesi(s, "aciklama")));
    if (!stok_id && aciklama.empty()) continue;  // a blank line
    const std::string sira = std::to_string(i);
    if (stok_id && !stoklar.count(*stok_id)) throw Hata(sira + ". satırdaki stok bulunamadı");
    const double miktar = sinirli_sayi(govde_uyesi(s, "miktar"), sira + ". satırda miktar", MIKTAR_SINIRI, 1);
    const double fiyat = sinirli_sayi(govde_uyesi(s, "fiyat"), sira + ". satırda fiyat", PARA_SINIRI, 0);
    const double iskonto_oran = sayi(govde_uyesi(s, "iskonto_oran"), 0);
    const double kdv_oran = sayi(govde_uyesi(s, "kdv_oran"), 20);
    if (!(miktar > 0)) throw Hata(sira + ". satırda miktar sıfırdan büyük olmalı");
    if (!(fiyat >= 0)) throw Hata(sira + ". satırda fiyat negatif olamaz");
    if (!(iskonto_oran >= 0 && iskonto_oran <= 100 && kdv_oran >= 0 && kdv_oran <= 100))
      throw Hata(sira + ". satırda iskonto/KDV oranı 0-100 arasında olmalı");
    Json k = Json::object();
    k["stok_id"] = stok_id ? Json(*stok_id) : Json(nullptr);
    k["aciklama"] = aciklama;
    k["miktar"] = miktar;
    k["birim"] = kirp(_metin(govde_uyesi(s, "birim"), "Adet"));
    k["fiyat"] = fiyat;
    k["iskonto_oran"] = iskonto_oran;
    k["kdv_oran"] = kdv_oran;
    satirlar.push_back(std::move(k));
  }
  if (satirlar.empty()) throw Hata("Belgeye en az bir satır ekleyin");

  // Each price and quantity is within its bound, but their products and
  // sums may not be: every line amount and total must stay within the
  // bound of money, where a double still holds every cent of a sum.
  Json toplamlar = belge_hesapla(satirlar, kdv_dahil != 0, tev_pay, tev_payda);
  for (const Json& s : satirlar)
    for (const char* a : {"tutar", "kdv_tutar"}) sinirla(s[a].get<double>(), "Belge tutarı", PARA_SINIRI);
  for (const auto& [ad, deger] : toplamlar.items()) sinirla(deger.get<double>(), "Belge tutarı", PARA_SINIRI);

  std::string no = kirp(_metin(govde_uyesi(g, "no")));
  if (no.empty()) no = guncelle ? _metin(eski["no"]) : belge_no(con, fid, tur_s, yon_s, tarih);

  if (yon_s == "satis" || yon_s == "satis_iade" || tur_s == "teklif" || tur_s == "siparis") {
    // The number is matched as a one-value range: an equality would let the
    // planner fold length(no) into a constant and miss ix_belge_no.
    const Json var = tek(con,
                         "SELECT 1 FROM belge WHERE firma_id=:fid AND tur=:tur AND yon=:yon "
                         "AND length(no)=length(:no) AND no>=:no AND no<=:no AND id<>:id LIMIT 1",
                         Json{{"fid", fid}, {"tur", tur_s}, {"yon", yon_s}, {"no", no},
                              {"id", guncelle ? *bid : int64_t{-1}}});
    if (var != 0) throw Hata(no + " numaralı belge zaten var");
  }

  const Json& durum_g = govde_uyesi(g, "durum");
  Json durum = "acik";
  if (durum_g == "acik" || durum_g == "kapali" || durum_g == "iptal")
    durum = durum_g;
  else if (guncelle)
    durum = eski["durum"];

  const Json& saat_g = govde_uyesi(g, "saat");
  Json saat;
  if (!bos_mu(saat_g)) {
    if (!saat_g.is_string()) throw Hata("Geçersiz veri");
    saat = saat_g;
  } else {
    saat = guncelle ? eski["saat"] : Json(simdi().bicim("%H:%M"));
  }

  Json p = Json::object();
  p["tur"] = tur_s;
  p["yon"] = yon_s;
  p["no"] = no;
  p["tarih"] = tarih;
  p["vade"] = vade ? Json(*vade) : Json(nullptr);
  p["cari_id"] = *cari_id;
  p["saat"] = saat;
  p["aciklama"] = kirp(_metin(govde_uyesi(g, "aciklama")));
  p["teslim_adresi"] = kirp(_metin(govde_uyesi(g, "teslim_adresi")));
  p["kdv_dahil"] = kdv_dahil;
  p["proforma"] = proforma;
  p["tevkifat_pay"] = tev_pay;
  p["tevkifat_payda"] = tev_payda;
  p["durum"] = durum;
  for (const char* s : TOPLAM_SUTUNLARI) p[s] = toplamlar[s];

  std::string sql;
  int64_t belge_id;
  if (guncelle) {
    p["guncelleme"] = simdi().iso_saniye();
    sql = "UPDATE belge SET ";
    for (auto it = p.begin(); it != p.end(); ++it)
      sql += (it == p.begin() ? "" : ", ") + it.key() + "=:" + it.key();
    sql += " WHERE id=:_id";
    p["_id"] = *bid;
    con.calistir(sql, p);
    con.calistir("DELETE FROM belge_satir WHERE belge_id=?", Json::array({*bid}));
    belge_id = *bid;
  } else {
    p["firma_id"] = fid;
    p["irsaliyeli"] = irsaliyeli;
    p["kaynak_id"] = kaynak_id ? Json(*kaynak_id) : Json(nullptr);
    p["olusturan"] = kul.is_object() && kul.contains("ad") ? kul["ad"] : Json(nullptr);
    std::string adlar, yerler;
    for (auto it = p.begin(); it != p.end(); ++it) {
      if (!adlar.empty()) {
        adlar += ",";
        yerler += ",";
      }
      adlar += it.key();
      yerler += ":" + it.key();
    }
    sql = "INSERT INTO belge(" + adlar + ") VALUES(" + yerler + ")";
    belge_id = con.calistir(sql, p).son_id();
  }
  _satirlari_yaz(con, belge_id, satirlar);
  return belge_id;
}
