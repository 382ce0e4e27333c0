// The one writer of trade documents: the stored row of a change and what
// the checks look up, then the body read, cleaned and checked into a plain
// struct, then the number and the statements.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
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
// built from a fixed column map (_baslik), never from the body's keys.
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

// What the checks need from the database, looked up before the body is
// read so that reading refuses in one fixed order (the order the tests
// hold): whether the account belongs to the company, and which of the
// lines' stock items do. Refuses nothing: a value that does not read is
// refused by the reading itself.
struct Bilinen {
  bool cari_var = false;
  std::set<int64_t> stoklar;
};

// The body as read, cleaned and checked: every value converted and within
// its rules.
struct Girdi {
  std::string tur, yon, tarih;
  std::optional<std::string> vade;
  int64_t cari_id = 0;
  int kdv_dahil = 0, proforma = 0;
  int64_t tev_pay = 0, tev_payda = 10;
  Json satirlar = Json::array();  // the lines kept, with their amounts
  Json toplamlar;                 // the header totals
  std::string no;                 // empty: the stored number, or the next one
};

// The stored row of the document being changed; 404 when the company has
// no such document.
Json _eski_oku(Baglanti& con, int64_t fid, int64_t bid) {
  Sorgu cur = con.calistir("SELECT * FROM belge WHERE id=? AND firma_id=?", Json::array({bid, fid}));
  auto r = cur.satir();
  if (!r) throw Hata("Belge bulunamadı", 404);
  return std::move(*r);
}

// An integer member of the body, or none when it is not set or does not
// read (the reading refuses it in its turn).
std::optional<int64_t> _okunabilen(const Json& g, const char* ad) {
  try {
    return tamsayi(govde_uyesi(g, ad));
  } catch (const Hata&) {
    return std::nullopt;
  }
}

Bilinen _bak(Baglanti& con, int64_t fid, const Json& g) {
  Bilinen b;
  if (auto cari = _okunabilen(g, "cari_id"))
    b.cari_var = tek(con, "SELECT 1 FROM cari WHERE id=? AND firma_id=?", Json::array({*cari, fid})) != 0;
  const Json& satirlar = govde_uyesi(g, "satirlar");
  Json istenen = Json::array();
  if (satirlar.is_array())
    for (const Json& s : satirlar)
      if (s.is_object())
        if (auto id = _okunabilen(s, "stok_id")) istenen.push_back(*id);
  b.stoklar = _firma_stoklari(con, fid, istenen);
  return b;
}

// The kind and direction: a change keeps the stored kind, and the direction
// unless the body sends one; an invoice made from a delivery note keeps its
// direction.
void _tur_yon_oku(const Json& g, const Json& eski, Girdi& r) {
  Json tur = govde_uyesi(g, "tur");
  Json yon = govde_uyesi(g, "yon");
  if (!eski.is_null()) {
    tur = eski["tur"];
    if (bos_mu(yon)) yon = eski["yon"];
    if (_bayrak(eski["irsaliyeli"]) && yon != eski["yon"])
      throw Hata("İrsaliyeden oluşturulan faturanın türü değiştirilemez");
  }
  if (!tur.is_string() || !BELGE_TURLER.count(tur.get<std::string>())) throw Hata("Geçersiz belge türü");
  r.tur = tur.get<std::string>();
  const auto& yonler = BELGE_TURLER.at(r.tur);
  if (!yon.is_string() || std::find(yonler.begin(), yonler.end(), yon.get<std::string>()) == yonler.end())
    throw Hata("Geçersiz belge yönü");
  r.yon = yon.get<std::string>();
}

// The VAT flag, the pro forma flag and the withholding ratio (invoices
// only; at most 10/10).
void _oranlari_oku(const Json& g, Girdi& r) {
  const bool fatura = r.tur == "fatura";
  r.kdv_dahil = _bayrak(govde_uyesi(g, "kdv_dahil")) ? 1 : 0;
  r.proforma = fatura && _bayrak(govde_uyesi(g, "proforma")) ? 1 : 0;
  const double pay = fatura ? std::trunc(sayi(govde_uyesi(g, "tevkifat_pay"), 0)) : 0.0;
  double payda = std::trunc(sayi(govde_uyesi(g, "tevkifat_payda"), 10));
  if (payda == 0) payda = 10;
  if (!(0 <= pay && pay <= payda && payda <= 10)) throw Hata("Tevkifat oranı geçersiz (örnek: 5/10)");
  r.tev_pay = static_cast<int64_t>(pay);
  r.tev_payda = static_cast<int64_t>(payda);
}

// The lines in body order, each checked in full before the next: blank
// ones dropped, the others with a stock item of the company (or none) and
// their numbers within bounds. The messages name a line by its position
// in the body.
void _satirlari_oku(const Json& g, const Bilinen& b, Girdi& r) {
  const Json& ham = govde_uyesi(g, "satirlar");
  if (!bos_mu(ham) && !ham.is_array()) throw Hata("Geçersiz veri");
  const Json liste = bos_mu(ham) ? Json::array() : ham;
  size_t i = 0;
  for (const Json& s : liste) {
    ++i;
    if (!s.is_object()) throw Hata("Geçersiz veri");
    const std::optional<int64_t> stok_id = tamsayi(govde_uyesi(s, "stok_id"));
    const std::string aciklama = kirp(_metin(govde_uyesi(s, "aciklama")));
    if (!stok_id && aciklama.empty()) continue;  // a blank line
    const std::string sira = std::to_string(i);
    if (stok_id && !b.stoklar.count(*stok_id)) throw Hata(sira + ". satırdaki stok bulunamadı");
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
    r.satirlar.push_back(std::move(k));
  }
  if (r.satirlar.empty()) throw Hata("Belgeye en az bir satır ekleyin");
}

// The amounts. Each price and quantity is within its bound, but their
// products and sums may not be: every line amount and total must stay
// within the bound of money, where a double still holds every cent of a sum.
void _tutarlari_hesapla(Girdi& r) {
  r.toplamlar = belge_hesapla(r.satirlar, r.kdv_dahil != 0, r.tev_pay, r.tev_payda);
  for (const Json& s : r.satirlar)
    for (const char* a : {"tutar", "kdv_tutar"}) sinirla(s[a].get<double>(), "Belge tutarı", PARA_SINIRI);
  for (const auto& [ad, deger] : r.toplamlar.items()) sinirla(deger.get<double>(), "Belge tutarı", PARA_SINIRI);
}

// The body up to the number, in the order of its refusals; a change (`eski`
// not null) takes the kind, and a direction the body leaves out, from the
// stored row.
Girdi _oku(const Json& g, const Json& eski, const Bilinen& b) {
  Girdi r;
  _tur_yon_oku(g, eski, r);
  r.tarih = tarih_al(govde_uyesi(g, "tarih")).value_or(bugun());
  r.vade = tarih_al(govde_uyesi(g, "vade"));
  const std::optional<int64_t> cari_id = tamsayi(govde_uyesi(g, "cari_id"));
  if (!cari_id) throw Hata("Lütfen bir cari seçin");
  if (!b.cari_var) throw Hata("Cari bulunamadı");
  r.cari_id = *cari_id;
  _oranlari_oku(g, r);
  _satirlari_oku(g, b, r);
  _tutarlari_hesapla(r);
  r.no = kirp(_metin(govde_uyesi(g, "no")));
  return r;
}

// The document's number: the one sent, else the stored one of a change,
// else the next of its series. Sales, returns of sales, offers and orders
// refuse a number another document of their kind and direction holds.
std::string _numara(Baglanti& con, int64_t fid, const Girdi& g, const Json& eski, std::optional<int64_t> bid) {
  std::string no = g.no;
  if (no.empty()) no = bid ? _metin(eski["no"]) : belge_no(con, fid, g.tur, g.yon, g.tarih);
  if (g.yon == "satis" || g.yon == "satis_iade" || g.tur == "teklif" || g.tur == "siparis") {
    // The number is matched as a one-value range: an equality would let the
    // planner fold length(no) into a constant and miss ix_belge_no.
    const Json var = tek(con,
                         "SELECT 1 FROM belge WHERE firma_id=:fid AND tur=:tur AND yon=:yon "
                         "AND length(no)=length(:no) AND no>=:no AND no<=:no AND id<>:id LIMIT 1",
                         Json{{"fid", fid}, {"tur", g.tur}, {"yon", g.yon}, {"no", no},
                              {"id", bid ? *bid : int64_t{-1}}});
    if (var != 0) throw Hata(no + " numaralı belge zaten var");
  }
  return no;
}

// The header's columns. The status, the time and the texts are read here,
// after the number, as their refusals come last.
Json _baslik(const Json& g, const Json& eski, const Girdi& r, const std::string& no) {
  const Json& durum_g = govde_uyesi(g, "durum");
  Json durum = "acik";
  if (durum_g == "acik" || durum_g == "kapali" || durum_g == "iptal")
    durum = durum_g;
  else if (!eski.is_null())
    durum = eski["durum"];
  const Json& saat_g = govde_uyesi(g, "saat");
  Json saat;
  if (!bos_mu(saat_g)) {
    if (!saat_g.is_string()) throw Hata("Geçersiz veri");
    saat = saat_g;
  } else {
    saat = eski.is_null() ? Json(simdi().bicim("%H:%M")) : eski["saat"];
  }

  Json p = Json::object();
  p["tur"] = r.tur;
  p["yon"] = r.yon;
  p["no"] = no;
  p["tarih"] = r.tarih;
  p["vade"] = r.vade ? Json(*r.vade) : Json(nullptr);
  p["cari_id"] = r.cari_id;
  p["saat"] = saat;
  p["aciklama"] = kirp(_metin(govde_uyesi(g, "aciklama")));
  p["teslim_adresi"] = kirp(_metin(govde_uyesi(g, "teslim_adresi")));
  p["kdv_dahil"] = r.kdv_dahil;
  p["proforma"] = r.proforma;
  p["tevkifat_pay"] = r.tev_pay;
  p["tevkifat_payda"] = r.tev_payda;
  p["durum"] = durum;
  for (const char* s : TOPLAM_SUTUNLARI) p[s] = r.toplamlar[s];
  return p;
}

// Replaces document `bid`'s header; its lines are written again after.
void _guncelle(Baglanti& con, int64_t bid, Json p) {
  p["guncelleme"] = simdi().iso_saniye();
  std::string sql = "UPDATE belge SET ";
  for (auto it = p.begin(); it != p.end(); ++it)
    sql += (it == p.begin() ? "" : ", ") + it.key() + "=:" + it.key();
  sql += " WHERE id=:_id";
  p["_id"] = bid;
  con.calistir(sql, p);
  con.calistir("DELETE FROM belge_satir WHERE belge_id=?", Json::array({bid}));
}

// Inserts a new header; answers its id.
int64_t _ekle(Baglanti& con, Json p) {
  std::string adlar, yerler;
  for (auto it = p.begin(); it != p.end(); ++it) {
    if (!adlar.empty()) {
      adlar += ",";
      yerler += ",";
    }
    adlar += it.key();
    yerler += ":" + it.key();
  }
  return con.calistir("INSERT INTO belge(" + adlar + ") VALUES(" + yerler + ")", p).son_id();
}

}  // namespace

int64_t belge_yaz(Baglanti& con, int64_t fid, const Json& kul, const Json& g, std::optional<int64_t> bid,
                  int irsaliyeli, std::optional<int64_t> kaynak_id) {
  if (bid && *bid == 0) bid.reset();
  const Json eski = bid ? _eski_oku(con, fid, *bid) : Json(nullptr);
  const Girdi girdi = _oku(g, eski, _bak(con, fid, g));
  const std::string no = _numara(con, fid, girdi, eski, bid);
  Json p = _baslik(g, eski, girdi, no);
  int64_t belge_id;
  if (bid) {
    _guncelle(con, *bid, std::move(p));
    belge_id = *bid;
  } else {
    p["firma_id"] = fid;
    p["irsaliyeli"] = irsaliyeli;
    p["kaynak_id"] = kaynak_id ? Json(*kaynak_id) : Json(nullptr);
    p["olusturan"] = kul.is_object() && kul.contains("ad") ? kul["ad"] : Json(nullptr);
    belge_id = _ekle(con, std::move(p));
  }
  _satirlari_yaz(con, belge_id, girdi.satirlar);
  return belge_id;
}
