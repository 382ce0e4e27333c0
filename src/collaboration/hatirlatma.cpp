// Manual reminders: the date step, the visibility rule and the five routes
// (list, save, done, postpone, delete).
#include <algorithm>
#include <cstdio>
#include <string>

#include "collaboration/isbirligi.h"
#include "collaboration/isbirligi_ic.h"
#include "storage/hata.h"
#include "storage/yardimci.h"

const std::vector<std::pair<std::string, std::string>> HATIRLATMA_TEKRAR = {
    {"", ""},
    {"hafta", "Her hafta"},
    {"ay", "Her ay"},
    {"yil", "Her yıl"},
};

namespace {

const char* const TARIH_SINIRI = "Tarih 9999 yılından ileriye taşınamaz";

bool _iki_rakam(const std::string& s, size_t i) {
  return s[i] >= '0' && s[i] <= '9' && s[i + 1] >= '0' && s[i + 1] <= '9';
}

// Whole days to add to a postponement: none gives 1, then held to 1..365.
int64_t _erteleme_gunu(const Json& deger) {
  const std::optional<int64_t> n = tamsayi(deger);
  return std::clamp<int64_t>(n.value_or(1), 1, 365);
}

// "belge", "cek" or "stok", a colon and one or more ASCII digits.
bool _otomatik_anahtar(const std::string& a) {
  const size_t iki = a.find(':');
  if (iki == std::string::npos) return false;
  const std::string on = a.substr(0, iki);
  if (on != "belge" && on != "cek" && on != "stok") return false;
  if (iki + 1 == a.size()) return false;
  return std::all_of(a.begin() + static_cast<std::ptrdiff_t>(iki) + 1, a.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Postponements of this user in this company that no longer hide anything.
void _bitmis_ertelemeleri_sil(Baglam& c, const std::string& bugun_s) {
  c.con.calistir("DELETE FROM hatirlatma_ertele WHERE kullanici_id=? AND firma_id=? AND kadar<=?",
                 Json::array({kullanici_id(c), c.fid(), bugun_s}));
}

}  // namespace

std::string tarih_ekle(std::string_view t, std::string_view tekrar, int adet) {
  if (tekrar == "hafta") {
    auto s = gun_ekle(t, int64_t{7} * adet);
    if (!s) {
      if (!gun_ekle(t, 0)) throw Hata("Geçersiz tarih: " + std::string(t));
      throw Hata(TARIH_SINIRI);
    }
    return *s;
  }
  if (!gun_ekle(t, 0)) throw Hata("Geçersiz tarih: " + std::string(t));
  const int yil = std::stoi(std::string(t.substr(0, 4)));
  const int ay = std::stoi(std::string(t.substr(5, 2)));
  const int gun = std::stoi(std::string(t.substr(8, 2)));
  const int64_t aylar = tekrar == "yil" ? int64_t{12} * adet : adet;
  const int64_t i = (ay - 1) + aylar;
  // Floor division, so the month is never negative.
  const int64_t yil_farki = i >= 0 ? i / 12 : -((-i + 11) / 12);
  const int64_t yeni_yil = yil + yil_farki;
  const int yeni_ay = static_cast<int>(i - yil_farki * 12) + 1;
  if (yeni_yil > 9999) throw Hata(TARIH_SINIRI);
  if (yeni_yil < 1) throw Hata("Geçersiz tarih: " + std::string(t));
  const int yeni_gun = std::min(gun, ay_gun_sayisi(static_cast<int>(yeni_yil), yeni_ay));
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", static_cast<int>(yeni_yil), yeni_ay, yeni_gun);
  return b;
}

Json _hatirlatma_kendi(Baglam& c, std::optional<int64_t> hid) {
  if (hid) {
    auto s = c.con.calistir(
        "SELECT * FROM hatirlatma WHERE id=? AND firma_id=? AND (kullanici_id=? OR herkes=1)",
        Json::array({*hid, c.fid(), kullanici_id(c)}));
    if (auto r = s.satir()) return std::move(*r);
  }
  throw Hata("Hatırlatma bulunamadı", 404);
}

// Every open reminder the caller sees, of any date, by date and time (those
// without a time first within their day).
Yanit r_hatirlatma_liste(Baglam& c) {
  auto s = c.con.calistir(
      "SELECT h.*, c.unvan AS cari_unvan FROM hatirlatma h LEFT JOIN cari c ON c.id=h.cari_id "
      "WHERE h.firma_id=? AND h.durum='acik' AND (h.kullanici_id=? OR h.herkes=1) ORDER BY h.tarih, h.saat, h.id",
      Json::array({c.fid(), kullanici_id(c)}));
  return satirlar(s);
}

// Creates a reminder, or with `id` changes one the caller sees. Every value
// is read and checked before the one write. A reminder of someone else is
// changed only by an administrator: sharing lets others see it, not rewrite
// or hide it.
Yanit r_hatirlatma_kaydet(Baglam& c) {
  const Json& g = c.govde;
  const std::string baslik = isb::metin(g, "baslik");
  if (baslik.empty()) throw Hata("Hatırlatma başlığı yazın");

  const std::optional<std::string> tarih = tarih_al(govde_uyesi(g, "tarih"));
  if (!tarih) throw Hata("Tarih seçin");

  Json saat = nullptr;
  if (const std::string s = kes(isb::metin(g, "saat"), 5); !s.empty()) {
    if (s.size() != 5 || !_iki_rakam(s, 0) || s[2] != ':' || !_iki_rakam(s, 3))
      throw Hata("Saat SS:DD biçiminde olmalı");
    saat = s;
  }

  std::string tekrar;
  if (isb::ayarli(g, "tekrar")) {
    const Json& t = g["tekrar"];
    if (!t.is_string()) throw Hata("Geçersiz tekrar seçeneği");
    tekrar = t.get<std::string>();
  }
  if (std::none_of(HATIRLATMA_TEKRAR.begin(), HATIRLATMA_TEKRAR.end(),
                   [&](const auto& e) { return e.first == tekrar; }))
    throw Hata("Geçersiz tekrar seçeneği");

  const double tutar_d = para(sinirli_sayi(govde_uyesi(g, "tutar"), "Tutar", PARA_SINIRI));
  const Json tutar = tutar_d == 0.0 ? Json(nullptr) : Json(tutar_d);

  Json cari_id = nullptr;
  if (const std::optional<int64_t> k = tamsayi(govde_uyesi(g, "cari_id"))) {
    if (tek(c.con, "SELECT 1 FROM cari WHERE id=? AND firma_id=?", Json::array({*k, c.fid()})) != 0) cari_id = *k;
  }

  const std::string notlar_s = kes(isb::metin(g, "notlar"), 2000);
  const Json notlar = notlar_s.empty() ? Json(nullptr) : Json(notlar_s);
  const int herkes = isb::ayarli(g, "herkes") ? 1 : 0;
  const Json degerler = Json::array({kes(baslik, 200), *tarih, saat, notlar, tutar, cari_id, tekrar, herkes});

  if (const std::optional<int64_t> id = tamsayi(govde_uyesi(g, "id"))) {
    const Json h = _hatirlatma_kendi(c, id);
    if (h["kullanici_id"] != Json(kullanici_id(c)) && !yonetici_mi(c))
      throw Hata("Bu hatırlatmayı yalnızca ekleyen kişi veya yönetici değiştirebilir", 403);
    Json p = degerler;
    p.push_back(*id);
    c.con.calistir(
        "UPDATE hatirlatma SET baslik=?, tarih=?, saat=?, notlar=?, tutar=?, cari_id=?, tekrar=?, herkes=? "
        "WHERE id=?",
        p);
    return Json{{"id", *id}};
  }
  Json p = degerler;
  p.push_back(c.fid());
  p.push_back(kullanici_id(c));
  auto s = c.con.calistir(
      "INSERT INTO hatirlatma(baslik, tarih, saat, notlar, tutar, cari_id, tekrar, herkes, firma_id, kullanici_id) "
      "VALUES(?,?,?,?,?,?,?,?,?,?)",
      p);
  return Json{{"id", s.son_id()}};
}

// Done: a repeating reminder moves to the first date of its series after
// today and stays open; any other one is closed with the time of closing.
Yanit r_hatirlatma_tamam(Baglam& c) {
  const Json h = _hatirlatma_kendi(c, isb::yol_id(c));
  const int64_t id = h["id"].get<int64_t>();
  const std::string tekrar = h["tekrar"].is_string() ? h["tekrar"].get<std::string>() : "";
  if (!tekrar.empty()) {
    const std::string bugun_s = bugun();
    const std::string tarih = h["tarih"].is_string() ? h["tarih"].get<std::string>() : "";
    std::string sonraki = tarih_ekle(tarih, tekrar);
    while (sonraki <= bugun_s) sonraki = tarih_ekle(sonraki, tekrar);
    c.con.calistir("UPDATE hatirlatma SET tarih=? WHERE id=?", Json::array({sonraki, id}));
    return Json{{"tamam", true}, {"sonraki", sonraki}};
  }
  c.con.calistir("UPDATE hatirlatma SET durum='tamam', tamam_tarih=? WHERE id=?",
                 Json::array({simdi().iso_saniye(), id}));
  return Json{{"tamam", true}};
}

// Postpone: a manual reminder ("h:" id) gets today plus `gun` as its date;
// an automatic item's key is hidden from the caller in this company until
// that day. The caller's postponements that have run out go at the same time.
Yanit r_hatirlatma_ertele(Baglam& c) {
  const Json& g = c.govde;
  std::string anahtar;
  if (isb::ayarli(g, "anahtar")) {
    if (!g["anahtar"].is_string()) throw Hata("Geçersiz hatırlatma");
    anahtar = g["anahtar"].get<std::string>();
  }
  const int64_t gun = _erteleme_gunu(govde_uyesi(g, "gun"));
  const std::string bugun_s = bugun();
  const std::optional<std::string> kadar = gun_ekle(bugun_s, gun);
  if (!kadar) throw Hata(TARIH_SINIRI);

  if (anahtar.rfind("h:", 0) == 0) {
    const Json h = _hatirlatma_kendi(c, tamsayi(Json(anahtar.substr(2))));
    _bitmis_ertelemeleri_sil(c, bugun_s);
    c.con.calistir("UPDATE hatirlatma SET tarih=? WHERE id=?", Json::array({*kadar, h["id"]}));
  } else if (_otomatik_anahtar(anahtar)) {
    _bitmis_ertelemeleri_sil(c, bugun_s);
    c.con.calistir(
        "INSERT OR REPLACE INTO hatirlatma_ertele(kullanici_id, firma_id, anahtar, kadar) VALUES(?,?,?,?)",
        Json::array({kullanici_id(c), c.fid(), anahtar, *kadar}));
  } else {
    throw Hata("Geçersiz hatırlatma");
  }
  return Json{{"tamam", true}, {"kadar", *kadar}};
}

// Delete: by the reminder's owner or an administrator.
Yanit r_hatirlatma_sil(Baglam& c) {
  const Json h = _hatirlatma_kendi(c, isb::yol_id(c));
  if (h["kullanici_id"] != Json(kullanici_id(c)) && !yonetici_mi(c))
    throw Hata("Bu hatırlatmayı yalnızca ekleyen kişi veya yönetici silebilir", 403);
  c.con.calistir("DELETE FROM hatirlatma WHERE id=?", Json::array({h["id"]}));
  return Json{{"tamam", true}};
}
