// Chat messages and read markers: the general room (channel 0) and direct
// conversations (the other user's id as the channel), sending, marking as
// read and the message page.
#include <algorithm>
#include <string>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ic.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

namespace {

constexpr int SAYFA = 60;
constexpr int64_t UST_SINIR = int64_t{1} << 62;  // above every message id

const char* const SATIR_SQL =
    "SELECT s.id, s.gonderen, s.alici, s.metin, s.zaman, k.ad AS gonderen_ad FROM sohbet s "
    "JOIN kullanici k ON k.id=s.gonderen WHERE ";

// The id of the newest message of the channel as `kullanici_id` sees it, 0
// when there is none.
int64_t _kanal_son(Baglanti& con, int64_t kullanici_id, int64_t kanal) {
  const Json n = kanal == 0 ? tek(con, "SELECT MAX(id) FROM sohbet WHERE alici IS NULL")
                            : tek(con,
                                  "SELECT MAX(x) FROM (SELECT MAX(id) AS x FROM sohbet WHERE alici=? AND gonderen=? "
                                  "UNION ALL SELECT MAX(id) FROM sohbet WHERE alici=? AND gonderen=?)",
                                  Json::array({kanal, kullanici_id, kullanici_id, kanal}));
  return n.is_number_integer() ? n.get<int64_t>() : 0;
}

}  // namespace

int64_t sohbet_kanal(Baglam& c, const Json& deger, bool gonderim) {
  const std::optional<int64_t> k = tamsayi(deger);
  if (!k) return 0;
  if (*k == kullanici_id(c)) throw Hata("Kişi bulunamadı");
  const char* sql = gonderim ? "SELECT 1 FROM kullanici WHERE id=? AND aktif=1" : "SELECT 1 FROM kullanici WHERE id=?";
  if (tek(c.con, sql, Json::array({*k})) == 0) throw Hata("Kişi bulunamadı");
  return *k;
}

Json sohbet_satir(const Json& satir, int64_t kullanici_id) {
  Json o = Json::object();
  for (const char* ad : {"id", "gonderen", "alici", "metin", "zaman", "gonderen_ad"}) o[ad] = satir.value(ad, Json());
  o["ben"] = satir.value("gonderen", Json()) == Json(kullanici_id);
  return o;
}

void sohbet_okundu_yaz(Baglanti& con, int64_t kullanici_id, int64_t kanal, int64_t son_id) {
  con.calistir(
      "INSERT INTO sohbet_okundu(kullanici_id, kanal, son_id) VALUES(?,?,?) "
      "ON CONFLICT(kullanici_id, kanal) DO UPDATE SET son_id=MAX(son_id, excluded.son_id)",
      Json::array({kullanici_id, kanal, son_id}));
}

// POST /api/sohbet/gonder: stores a message to the channel and moves the
// sender's own marker to it; answers the stored message.
Yanit r_sohbet_gonder(Baglam& c) {
  const int64_t ben = kullanici_id(c);
  const int64_t kanal = sohbet_kanal(c, govde_uyesi(c.govde, "kanal"), true);
  const Json m = govde_uyesi(c.govde, "metin");
  const std::string metin = bos_mu(m) ? std::string() : kirp(metni(m));
  if (metin.empty()) throw Hata("Boş ileti gönderilemez");
  if (karakter_sayisi(metin) > SOHBET_UZUNLUK)
    throw Hata("İleti en fazla " + std::to_string(SOHBET_UZUNLUK) + " karakter olabilir");
  const int64_t id = c.con
                         .calistir("INSERT INTO sohbet(gonderen, alici, metin, zaman) VALUES(?,?,?,?)",
                                   Json::array({ben, kanal ? Json(kanal) : Json(nullptr), metin,
                                                simdi().bicim("%Y-%m-%d %H:%M:%S")}))
                         .son_id();
  sohbet_okundu_yaz(c.con, ben, kanal, id);
  auto s = c.con.calistir(std::string(SATIR_SQL) + "s.id=?", Json::array({id}));
  auto r = s.satir();
  if (!r) throw std::runtime_error("gönderilen ileti okunamadı");
  return sohbet_satir(*r, ben);
}

// POST /api/sohbet/okundu: moves the caller's marker of the channel up to
// `son_id`, but never past the channel's newest message, so that messages
// still to come count as unread.
Yanit r_sohbet_okundu(Baglam& c) {
  const int64_t ben = kullanici_id(c);
  const int64_t kanal = sohbet_kanal(c, govde_uyesi(c.govde, "kanal"), false);
  const std::optional<int64_t> son = tamsayi(govde_uyesi(c.govde, "son_id"));
  if (son) {
    const int64_t deger = std::min(*son, _kanal_son(c.con, ben, kanal));
    if (deger != 0) sohbet_okundu_yaz(c.con, ben, kanal, deger);
  }
  return Json{{"tamam", true}};
}

// GET /api/sohbet/mesajlar: at most the 60 newest messages of the channel
// below `once`, oldest first; `daha` when there may be older ones.
Yanit r_sohbet_mesajlar(Baglam& c) {
  const int64_t ben = kullanici_id(c);
  const int64_t kanal = sohbet_kanal(c, sorgu_degeri(c, "kanal"), false);
  const std::optional<int64_t> once_ = tamsayi(sorgu_degeri(c, "once"));
  const int64_t once = once_.value_or(UST_SINIR);

  Okuma okuma(c.con);
  std::string kosul;
  Json p = Json::array();
  if (kanal) {
    kosul = "((s.gonderen=? AND s.alici=?) OR (s.gonderen=? AND s.alici=?))";
    p = Json::array({ben, kanal, kanal, ben});
  } else {
    kosul = "s.alici IS NULL";
  }
  p.push_back(once);
  auto s = c.con.calistir(std::string(SATIR_SQL) + kosul + " AND s.id<? ORDER BY s.id DESC LIMIT " +
                              std::to_string(SAYFA),
                          p);
  std::vector<Json> satirlar_;
  while (auto r = s.satir()) satirlar_.push_back(sohbet_satir(*r, ben));
  const bool daha = satirlar_.size() == static_cast<size_t>(SAYFA);
  std::reverse(satirlar_.begin(), satirlar_.end());
  Json mesajlar = Json::array();
  for (auto& m : satirlar_) mesajlar.push_back(std::move(m));

  Json karsi = 0;
  if (kanal) {
    karsi = tek(c.con, "SELECT son_id FROM sohbet_okundu WHERE kullanici_id=? AND kanal=?", Json::array({kanal, ben}));
  }
  Json cevap = Json::object();
  cevap["kanal"] = kanal;
  cevap["mesajlar"] = std::move(mesajlar);
  cevap["daha"] = daha;
  cevap["karsi_okudu"] = karsi;
  return cevap;
}
