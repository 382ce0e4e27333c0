// The chat poll: who is there and online, unread counts per channel, the
// newest visible message id and the messages of others since the client's
// last poll. The poll itself is the whole presence mechanism.
#include <cstdint>
#include <optional>
#include <string>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ic.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

SohbetGoruldu SOHBET_GORULDU;

SohbetGoruldu::SohbetGoruldu() : saat_(unix_simdi) {}

double SohbetGoruldu::gordu(int64_t kullanici_id) {
  std::lock_guard<std::mutex> k(kilit_);
  const double an = saat_();
  son_[kullanici_id] = an;
  return an;
}

std::vector<bool> SohbetGoruldu::cevrimici(const std::vector<int64_t>& kimlikler, double an) const {
  std::lock_guard<std::mutex> k(kilit_);
  std::vector<bool> out;
  out.reserve(kimlikler.size());
  for (int64_t id : kimlikler) {
    auto it = son_.find(id);
    out.push_back(an - (it == son_.end() ? 0.0 : it->second) < SOHBET_CEVRIMICI_SN);
  }
  return out;
}

void SohbetGoruldu::saat_ayarla(Saat saat) {
  std::lock_guard<std::mutex> k(kilit_);
  saat_ = saat ? std::move(saat) : Saat(unix_simdi);
}

void SohbetGoruldu::temizle() {
  std::lock_guard<std::mutex> k(kilit_);
  son_.clear();
}

namespace {

// `son` of the query: a decimal whole number with optional blanks around
// and a sign; none when it is anything else.
std::optional<int64_t> _tam(const std::string& ham) {
  const std::string s = kirp(ham);
  size_t i = 0;
  bool eksi = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) eksi = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const int d = s[i] - '0';
    if (n > (INT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return eksi ? -n : n;
}

int64_t _sayi(const Json& v) { return v.is_number_integer() ? v.get<int64_t>() : 0; }

}  // namespace

// GET /api/sohbet/durum. The unread counts are read per kind of channel so
// that each runs along an index: the general room from the caller's marker
// on, and the direct messages addressed to the caller by sender.
Yanit r_sohbet_durum(Baglam& c) {
  const int64_t ben = kullanici_id(c);
  const double an = SOHBET_GORULDU.gordu(ben);
  Okuma okuma(c.con);

  std::vector<Json> kisiler;
  std::vector<int64_t> ids;
  {
    auto s = c.con.calistir("SELECT id, ad, kullanici_adi FROM kullanici WHERE aktif=1 AND id<>? ORDER BY ad COLLATE NOCASE",
                            Json::array({ben}));
    while (auto r = s.satir()) {
      ids.push_back((*r)["id"].get<int64_t>());
      kisiler.push_back(std::move(*r));
    }
  }
  const std::vector<bool> cevrimici = SOHBET_GORULDU.cevrimici(ids, an);
  Json kisi_dizi = Json::array();
  for (size_t i = 0; i < kisiler.size(); ++i) {
    Json& k = kisiler[i];
    k["cevrimici"] = static_cast<bool>(cevrimici[i]);
    kisi_dizi.push_back(std::move(k));
  }

  Json okunmamis = Json::object();
  int64_t toplam = 0;
  {
    const int64_t isaret =
        _sayi(tek(c.con, "SELECT son_id FROM sohbet_okundu WHERE kullanici_id=? AND kanal=0", Json::array({ben})));
    const int64_t genel = _sayi(tek(c.con, "SELECT COUNT(*) FROM sohbet WHERE alici IS NULL AND id>? AND gonderen<>?",
                                    Json::array({isaret, ben})));
    if (genel > 0) {
      okunmamis["0"] = genel;
      toplam += genel;
    }
    auto s = c.con.calistir(
        "SELECT s.gonderen AS kanal, COUNT(*) AS n FROM sohbet s "
        "LEFT JOIN sohbet_okundu o ON o.kullanici_id=? AND o.kanal=s.gonderen "
        "WHERE s.alici=? AND s.gonderen<>? AND s.id>COALESCE(o.son_id,0) GROUP BY s.gonderen ORDER BY s.gonderen",
        Json::array({ben, ben, ben}));
    while (auto r = s.satir()) {
      const int64_t n = _sayi((*r)["n"]);
      okunmamis[std::to_string(_sayi((*r)["kanal"]))] = n;
      toplam += n;
    }
  }

  // Each arm reads the largest id along its own index.
  const int64_t son_id = _sayi(tek(c.con,
                                   "SELECT MAX(COALESCE((SELECT MAX(id) FROM sohbet WHERE alici IS NULL),0), "
                                   "COALESCE((SELECT MAX(id) FROM sohbet WHERE alici=?),0), "
                                   "COALESCE((SELECT MAX(id) FROM sohbet WHERE gonderen=?),0))",
                                   Json::array({ben, ben})));

  Json yeni = Json::array();
  if (auto it = c.q.find("son"); it != c.q.end() && !it->second.empty() && it->second != "-1") {
    const int64_t son = _tam(it->second).value_or(son_id);
    auto s = c.con.calistir(
        "SELECT s.id, s.gonderen, s.alici, s.metin, s.zaman, k.ad AS gonderen_ad FROM sohbet s "
        "JOIN kullanici k ON k.id=s.gonderen WHERE s.id>? AND s.gonderen<>? AND (s.alici IS NULL OR s.alici=?) "
        "ORDER BY s.id DESC LIMIT 5",
        Json::array({son, ben, ben}));
    yeni = satirlar(s);
  }

  Json cevap = Json::object();
  cevap["kisiler"] = std::move(kisi_dizi);
  cevap["okunmamis"] = std::move(okunmamis);
  cevap["toplam"] = toplam;
  cevap["son_id"] = son_id;
  cevap["yeni"] = std::move(yeni);
  return cevap;
}
