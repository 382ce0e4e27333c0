// The cheque and promissory-note portfolio: the list, and the five
// operations that move a cheque or note out of the portfolio, each with
// its own money row.
#include "istek/json_yaz.h"
#include "money/finans.h"
#include "money/finans_ic.h"
#include "trade/belgeler.h"

using namespace para_ic;

namespace {

// The money row of an operation: the common columns, then the operation's
// own in the order given. Column names come from this file only.
void _fin(Baglanti& con, const Json& ortak, const std::vector<std::pair<const char*, Json>>& kendi) {
  std::string sutunlar = "firma_id, tarih, cek_id, tutar, aciklama, olusturan";
  std::string yerler = "?,?,?,?,?,?";
  Json p = ortak;
  for (const auto& [ad, deger] : kendi) {
    sutunlar += std::string(", ") + ad;
    yerler += ",?";
    p.push_back(deger);
  }
  con.calistir("INSERT INTO finans(" + sutunlar + ") VALUES(" + yerler + ")", p);
}

}  // namespace

// GET /api/cek: the company's cheques and notes with the titles of their
// account and endorsee, by due date and then id; filtered by yon, durum,
// tur and vade_bit (due on or before).
Yanit r_cek_liste(Baglam& c) {
  std::string where = "k.firma_id=?";
  Json p = Json::array({c.fid()});
  for (const char* ad : {"yon", "durum", "tur"}) {
    if (auto v = sorgu_dolu(c, ad)) {
      where += std::string(" AND k.") + ad + "=?";
      p.push_back(*v);
    }
  }
  if (auto v = sorgu_dolu(c, "vade_bit")) {
    if (auto t = tarih_al(Json(*v))) {
      where += " AND k.vade<=?";
      p.push_back(*t);
    }
  }
  Sorgu cur = c.con.calistir(
      "SELECT k.*, c.unvan AS cari_unvan, e.unvan AS ciro_unvan FROM cek k "
      "LEFT JOIN cari c ON c.id=k.cari_id LEFT JOIN cari e ON e.id=k.ciro_cari_id WHERE " +
          where + " ORDER BY k.vade, k.id",
      p);
  return Yanit::yazilmis(satirlar_json(cur));  // no cap: written straight from the statement
}

// POST /api/cek/(\d+)/islem: body {islem, tarih, aciklama, hesap_tur,
// hesap_id, cari_id}. Only a cheque in the portfolio admits an operation;
// received ones are collected, endorsed, bounced or returned, given ones
// paid. The money row is written first, the cheque's new state second.
Yanit r_cek_islem(Baglam& c) {
  const int64_t fid = c.fid();
  const auto id = yol_id(c);
  std::optional<Json> cek;
  if (id) {
    Sorgu cur = c.con.calistir("SELECT * FROM cek WHERE id=? AND firma_id=?", Json::array({*id, fid}));
    cek = cur.satir();
  }
  if (!cek) throw Hata("Çek/senet bulunamadı", 404);
  const Json& k = *cek;
  if (k["durum"] != "portfoy") throw Hata("Bu çek/senet portföyde değil; işlem yapılamaz");

  const Json& g = c.govde;
  const Json& islem_v = govde_uyesi(g, "islem");
  const std::string islem = islem_v.is_string() ? islem_v.get<std::string>() : "";
  const std::string tarih = tarih_al(govde_uyesi(g, "tarih")).value_or(bugun());
  const bool cek_mi = k["tur"] == "cek";
  const std::string kelime = cek_mi ? "çek" : "senet";
  const std::string Kelime = cek_mi ? "Çek" : "Senet";
  std::string aciklama = govde_metni(g, "aciklama");
  if (aciklama.empty()) aciklama = kirp((k["no"].is_string() ? k["no"].get<std::string>() : "") + " numaralı " + kelime);

  const Json kul_ad = c.kul.is_object() ? c.kul.value("ad", Json(nullptr)) : Json(nullptr);
  const Json ortak = Json::array({fid, tarih, k["id"], k["tutar"], aciklama, kul_ad});
  const bool alinan = k["yon"] == "alinan";
  auto durum = [&](const char* yeni) {
    c.con.calistir("UPDATE cek SET durum=? WHERE id=?", Json::array({yeni, k["id"]}));
  };

  if (islem == "tahsil" || islem == "ode") {
    const bool tahsil = islem == "tahsil";
    if (tahsil && !alinan) throw Hata("Yalnızca alınan çek/senet tahsil edilebilir");
    if (!tahsil && k["yon"] != "verilen") throw Hata("Yalnızca verilen çek/senet ödenebilir");
    const Json& hesap_tur = govde_uyesi(g, "hesap_tur");
    const auto hesap_id = tamsayi(govde_uyesi(g, "hesap_id"));
    hesap_dogrula(c.con, fid, hesap_tur, hesap_id);
    _fin(c.con, ortak,
         {{"tur", tahsil ? "cek_tahsil" : "cek_odeme"},
          {"hesap_tur", hesap_tur},
          {"hesap_id", *hesap_id},
          {"odeme_sekli", Kelime + (tahsil ? " Tahsili" : " Ödemesi")}});
    durum(tahsil ? "tahsil" : "odendi");
  } else if (islem == "ciro") {
    if (!alinan) throw Hata("Yalnızca alınan çek/senet ciro edilebilir");
    const auto alan = tamsayi(govde_uyesi(g, "cari_id"));
    cari_dogrula(c.con, fid, alan);
    if (Json(*alan) == k["cari_id"]) throw Hata("Çek/senet, alındığı cariye ciro edilemez (iade işlemini kullanın)");
    _fin(c.con, ortak, {{"tur", "odeme"}, {"cari_id", *alan}, {"hesap_tur", "cek"}, {"odeme_sekli", Kelime + " Ciro"}});
    c.con.calistir("UPDATE cek SET durum='ciro', ciro_cari_id=? WHERE id=?", Json::array({*alan, k["id"]}));
  } else if (islem == "karsiliksiz" || islem == "iade") {
    if (!alinan) throw Hata("Bu işlem yalnızca alınan çek/senet için yapılabilir");
    const bool karsiliksiz = islem == "karsiliksiz";
    _fin(c.con, ortak,
         {{"tur", "borc_dekont"},
          {"cari_id", k["cari_id"]},
          {"odeme_sekli", Kelime + (karsiliksiz ? " Karşılıksız" : " İade")}});
    durum(karsiliksiz ? "karsiliksiz" : "iade");
  } else {
    throw Hata("Geçersiz işlem");
  }
  return tamam();
}
