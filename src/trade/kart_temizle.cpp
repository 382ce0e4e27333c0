// Cleaning of a card body or imported row, and card codes.
#include <cmath>
#include <map>

#include "storage/hata.h"
#include "storage/metin.h"
#include "storage/yardimci.h"
#include "trade/kartlar.h"

namespace {

// Rate fields of the cards (percent) and their names in the refusal.
const std::pair<const char*, const char*> ORANLAR[] = {{"iskonto", "İskonto oranı"}, {"kdv", "KDV oranı"}};

bool _bayrak(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() == 1.0;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    return s == "1" || s == "true" || s == "on" || s == "evet";
  }
  return false;
}

// Every white-space character removed, wherever it stands.
std::string _bosluksuz(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t bas = i;
    const int32_t cp = utf8_sonraki(s, i);
    if (cp >= 0 && bosluk_mu(cp)) continue;
    out.append(s, bas, i - bas);
  }
  return out;
}

// The bounded number fields of the cards: their names in the refusal and
// their bound (money or quantity). Rates are checked apart (ORANLAR).
const std::map<std::string, std::pair<const char*, double>> SINIRLAR = {
    {"alis_fiyat", {"Alış fiyatı", PARA_SINIRI}},    {"satis_fiyat", {"Satış fiyatı", PARA_SINIRI}},
    {"satis_fiyat2", {"Satış fiyatı 2", PARA_SINIRI}}, {"risk_limit", {"Risk limiti", PARA_SINIRI}},
    {"min_stok", {"Asgari stok", MIKTAR_SINIRI}},
};

Json _donustur(const std::string& alan, const Json& v) {
  auto it = SAYISAL.find(alan);
  if (it == SAYISAL.end()) {
    if (v.is_null()) return nullptr;
    return kirp(metni(v));
  }
  const std::string& tur = it->second;
  if (tur == "id") {
    auto n = tamsayi(v);
    return n ? Json(*n) : Json(nullptr);
  }
  if (tur == "bool") return _bayrak(v) ? 1 : 0;
  double x = sayi(v, 0.0);
  if (auto s = SINIRLAR.find(alan); s != SINIRLAR.end()) sinirla(x, s->second.first, s->second.second);
  if (tur == "int") {
    x = std::trunc(x);
    // Beyond 64 bits no day count makes sense, and the column could not hold it.
    if (!(std::fabs(x) < 9.2e18)) throw Hata("Geçersiz sayı: " + metni(v));
    return static_cast<int64_t>(x);
  }
  return x;
}

// Digits without leading zeros ("0" for none) and their order as numbers.
std::string _sade(std::string_view rakamlar) {
  size_t i = rakamlar.find_first_not_of('0');
  return i == std::string_view::npos ? "0" : std::string(rakamlar.substr(i));
}
bool _buyuk(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a > b;
}
std::string _bir_fazla(std::string n) {
  int i = static_cast<int>(n.size()) - 1;
  while (i >= 0 && n[i] == '9') n[i--] = '0';
  if (i < 0) n.insert(n.begin(), '1');
  else ++n[i];
  return n;
}

// The number of a code of the exact form prefix + decimal digits, else none.
std::optional<std::string> _kod_sayisi(std::string_view kod, const std::string& onek) {
  if (kod.size() <= onek.size() || kod.substr(0, onek.size()) != onek) return std::nullopt;
  std::string_view r = kod.substr(onek.size());
  for (char ch : r)
    if (ch < '0' || ch > '9') return std::nullopt;
  return _sade(r);
}

std::string _kod_yaz(const std::string& onek, const std::string& en_buyuk) {
  std::string n = _bir_fazla(en_buyuk);
  if (n.size() < 5) n.insert(0, 5 - n.size(), '0');
  return onek + n;
}

std::string _en_buyuk(Baglanti& con, const KartTuru& kt, int64_t fid, const std::string& onek) {
  auto cur = con.calistir(std::string("SELECT kod FROM ") + kt.tablo + " WHERE firma_id=? AND kod LIKE ?",
                          Json::array({fid, onek + "%"}));
  std::string en = "0";
  while (auto s = cur.satir()) {
    const Json& k = (*s)["kod"];
    if (!k.is_string()) continue;
    if (auto n = _kod_sayisi(k.get_ref<const std::string&>(), onek); n && _buyuk(*n, en)) en = *n;
  }
  return en;
}

}  // namespace

Json kart_temizle(Baglanti& con, int64_t fid, std::string_view tablo, const Json& veri, bool yeni) {
  const KartTuru& kt = kart_turu(tablo);
  const std::string tur = kt.tablo;
  Json v = Json::object();
  if (veri.is_object()) {
    for (const auto& alan : kt.alanlar) {
      auto it = veri.find(alan);
      if (it != veri.end()) v[alan] = _donustur(alan, *it);
    }
  }
  for (const auto& alan : kt.zorunlu) {
    if (!yeni && !v.contains(alan)) continue;
    const Json* d = v.contains(alan) ? &v[alan] : nullptr;
    if (!d || !d->is_string() || d->get_ref<const std::string&>().empty()) {
      auto ad = ALAN_AD.find(alan);
      throw Hata((ad == ALAN_AD.end() ? alan : ad->second) + " alanı zorunludur");
    }
  }
  // Every invoice line takes these rates and refuses one outside 0-100, so
  // a card must not store such a rate; stored values are read as they are.
  for (const auto& [alan, ad] : ORANLAR) {
    auto it = v.find(alan);
    if (it == v.end()) continue;
    const double x = it->get<double>();
    if (x < 0 || x > 100) throw Hata(std::string(ad) + " 0 ile 100 arasında olmalı");
  }
  if (tur == "grup" && v.contains("tur") && v["tur"] != "cari" && v["tur"] != "stok")
    throw Hata("Grup türü geçersiz");
  if (tur == "cari" && v.contains("tur") && v["tur"] != "musteri" && v["tur"] != "tedarikci" &&
      v["tur"] != "her_ikisi")
    v["tur"] = "musteri";
  if (v.contains("grup_id") && !v["grup_id"].is_null()) {
    auto cur = con.calistir("SELECT 1 FROM grup WHERE id=? AND firma_id=?", Json::array({v["grup_id"], fid}));
    if (!cur.satir()) throw Hata("Grup bulunamadı");
  }
  if (tur == "stok" && v.contains("barkod") && v["barkod"].is_string())
    v["barkod"] = _bosluksuz(v["barkod"].get<std::string>());
  return v;
}

std::string yeni_kod(Baglanti& con, std::string_view tablo, int64_t fid, const std::string& onek) {
  return _kod_yaz(onek, _en_buyuk(con, kart_turu(tablo), fid, onek));
}

KodSayaci::KodSayaci(Baglanti& con, std::string_view tablo, int64_t fid, std::string onek)
    : con_(con), tablo_(kart_turu(tablo).tablo), fid_(fid), onek_(std::move(onek)) {}

std::string KodSayaci::sonraki() {
  if (!en_buyuk_) en_buyuk_ = _en_buyuk(con_, kart_turu(tablo_), fid_, onek_);
  return _kod_yaz(onek_, *en_buyuk_);
}

void KodSayaci::not_et(std::string_view kod) {
  if (!en_buyuk_) return;  // not read yet: the read will see the written code
  if (auto n = _kod_sayisi(kod, onek_); n && _buyuk(*n, *en_buyuk_)) en_buyuk_ = *n;
}
