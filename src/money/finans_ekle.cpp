// The one writer of money transactions, and the cheques and promissory
// notes that collections and payments bring.
#include <algorithm>
#include <optional>

#include "istek/oturum.h"
#include "money/finans.h"
#include "money/finans_ic.h"
#include "trade/belgeler.h"

using namespace para_ic;

namespace {

// The body as read: every value converted, nothing looked up yet.
struct Girdi {
  std::string tur;
  std::string tarih;
  double tutar = 0;
  std::optional<int64_t> cari_id, hesap_id, hedef_id, belge_id;
  Json hesap_tur, hedef_tur;  // as sent (not trimmed); null when empty
  std::string odeme_sekli, belge_no, aciklama;
};

// A cheque or promissory note to be created with the row.
struct YeniCek {
  std::string tur, yon, no, banka, sube, vade, aciklama;
  Json borclu;
};

// The row to insert, after every check.
struct Kayit {
  Girdi g;
  std::optional<YeniCek> cek;
};

Json _id(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }
Json _tur(const Json& v) { return bos_mu(v) ? Json(nullptr) : v; }

// Kind, date, amount, the whole numbers and the texts, in this order.
Girdi _oku(const Json& g) {
  Girdi r;
  const Json& tur = govde_uyesi(g, "tur");
  if (!tur.is_string() || !fin_giris_mi(tur.get_ref<const std::string&>())) throw Hata("Geçersiz işlem türü");
  r.tur = tur.get<std::string>();
  r.tarih = tarih_al(govde_uyesi(g, "tarih")).value_or(bugun());
  r.tutar = para(sinirli_sayi(govde_uyesi(g, "tutar"), "Tutar", PARA_SINIRI));
  if (r.tutar <= 0) throw Hata("Tutar sıfırdan büyük olmalı");
  r.cari_id = tamsayi(govde_uyesi(g, "cari_id"));
  r.hesap_tur = _tur(govde_uyesi(g, "hesap_tur"));
  r.hesap_id = tamsayi(govde_uyesi(g, "hesap_id"));
  r.hedef_tur = _tur(govde_uyesi(g, "hedef_tur"));
  r.hedef_id = tamsayi(govde_uyesi(g, "hedef_id"));
  r.belge_id = tamsayi(govde_uyesi(g, "belge_id"));
  r.odeme_sekli = govde_metni(g, "odeme_sekli");
  r.belge_no = govde_metni(g, "belge_no");
  r.aciklama = govde_metni(g, "aciklama");
  return r;
}

bool _cari_gerekir(const std::string& tur) {
  return tur == "tahsilat" || tur == "odeme" || tur == "borc_dekont" || tur == "alacak_dekont";
}

// The cheque or note of a collection or payment: its due date is required;
// the debtor defaults to the account's title (received) or the company's
// own title (given).
YeniCek _cek_hazirla(Baglanti& con, int64_t fid, const Json& govde, const Girdi& g, const Json& cari) {
  const Json& ham = govde_uyesi(govde, "cek");
  const Json cek = bos_mu(ham) ? Json::object() : ham;
  if (!cek.is_object()) throw Hata("Geçersiz veri");
  YeniCek k;
  auto vade = tarih_al(govde_uyesi(cek, "vade"));
  if (!vade) throw Hata("Çek/senet vade tarihini girin");
  k.vade = *vade;
  const std::string borclu = govde_metni(cek, "borclu");
  if (!borclu.empty()) {
    k.borclu = borclu;
  } else if (g.tur == "tahsilat") {
    k.borclu = cari.value("unvan", Json(nullptr));
  } else {
    const Json firma = firma_getir(con, fid);
    k.borclu = firma.is_object() ? firma.value("unvan", Json(nullptr)) : Json(nullptr);
  }
  k.tur = g.hesap_tur.get<std::string>();
  k.yon = g.tur == "tahsilat" ? "alinan" : "verilen";
  k.no = govde_metni(cek, "no");
  k.banka = govde_metni(cek, "banka");
  k.sube = govde_metni(cek, "sube");
  k.aciklama = g.aciklama;
  return k;
}

// Every check that needs the database, in order; settles what the kind
// keeps and clears. Reads only.
Kayit _denetle(Baglanti& con, int64_t fid, const Json& govde, Girdi g) {
  Kayit k;
  if (g.belge_id && tek(con, "SELECT 1 FROM belge WHERE id=? AND firma_id=?", Json::array({*g.belge_id, fid})) == 0)
    g.belge_id.reset();

  Json cari = nullptr;
  if (_cari_gerekir(g.tur))
    cari = cari_dogrula(con, fid, g.cari_id);
  else
    g.cari_id.reset();

  const bool cekli = (g.tur == "tahsilat" || g.tur == "odeme") && (g.hesap_tur == "cek" || g.hesap_tur == "senet");
  if (cekli) {
    k.cek = _cek_hazirla(con, fid, govde, g, cari);
    if (g.odeme_sekli.empty()) g.odeme_sekli = g.hesap_tur == "cek" ? "Çek" : "Senet";
    g.hesap_tur = "cek";
    g.hesap_id.reset();
  } else if (g.tur == "tahsilat" || g.tur == "odeme") {
    hesap_dogrula(con, fid, g.hesap_tur, g.hesap_id);
    if (g.odeme_sekli.empty()) g.odeme_sekli = g.hesap_tur == "kasa" ? "Nakit" : "Havale/EFT";
  } else if (g.tur == "gelir" || g.tur == "gider" || g.tur == "acilis") {
    hesap_dogrula(con, fid, g.hesap_tur, g.hesap_id);
  } else if (g.tur == "virman") {
    hesap_dogrula(con, fid, g.hesap_tur, g.hesap_id);
    hesap_dogrula(con, fid, g.hedef_tur, g.hedef_id);
    if (g.hesap_tur == g.hedef_tur && g.hesap_id == g.hedef_id) throw Hata("Kaynak ve hedef hesap aynı olamaz");
  } else {  // debit and credit notes move no cash box or bank account
    g.hesap_tur = nullptr;
    g.hesap_id.reset();
  }
  if (g.tur != "virman") {
    g.hedef_tur = nullptr;
    g.hedef_id.reset();
  }
  k.g = std::move(g);
  return k;
}

int64_t _yaz(Baglanti& con, int64_t fid, const Json& kul, const Kayit& k) {
  const Girdi& g = k.g;
  std::optional<int64_t> cek_id;
  if (k.cek) {
    const YeniCek& c = *k.cek;
    cek_id = con.calistir(
                    "INSERT INTO cek(firma_id, tur, yon, no, banka, sube, borclu, vade, tutar, cari_id, durum, "
                    "aciklama) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                    Json::array({fid, c.tur, c.yon, c.no, c.banka, c.sube, c.borclu, c.vade, g.tutar,
                                 _id(g.cari_id), "portfoy", c.aciklama}))
                 .son_id();
  }
  const Json olusturan = kul.is_object() ? kul.value("ad", Json(nullptr)) : Json(nullptr);
  const int64_t id =
      con.calistir(
             "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, cek_id, "
             "belge_id, tutar, odeme_sekli, belge_no, aciklama, olusturan) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             Json::array({fid, g.tarih, g.tur, _id(g.cari_id), g.hesap_tur, _id(g.hesap_id), g.hedef_tur,
                          _id(g.hedef_id), _id(cek_id), _id(g.belge_id), g.tutar, bos_ise_null(g.odeme_sekli),
                          bos_ise_null(g.belge_no), bos_ise_null(g.aciklama), olusturan}))
          .son_id();
  if (cek_id) con.calistir("UPDATE cek SET ilk_finans_id=? WHERE id=?", Json::array({id, *cek_id}));
  return id;
}

}  // namespace

// Written out rather than derived from FIN_ETIKET, which lives in another
// file and may not be built yet while this one is initialised.
const std::vector<std::string> FIN_GIRIS = {"tahsilat", "odeme",       "gelir",         "gider",
                                            "virman",   "borc_dekont", "alacak_dekont", "acilis"};

bool fin_giris_mi(std::string_view tur) {
  return std::find(FIN_GIRIS.begin(), FIN_GIRIS.end(), tur) != FIN_GIRIS.end();
}

int64_t finans_ekle(Baglanti& con, int64_t fid, const Json& kul, const Json& g) {
  Kayit k = _denetle(con, fid, g, _oku(g));
  return _yaz(con, fid, kul, k);
}
