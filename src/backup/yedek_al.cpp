// Taking one backup: the backup folder, the names and timestamps of
// automatic backups, the retention rule, the rotation of a folder, the
// checked writing of a backup file, the copy to the second location and
// the markers in `meta`.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "backup/yedek.h"
#include "backup/yedek_ic.h"
#include "istek/ayarlar.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;
using namespace std::chrono;

const std::regex _YEDEK_AD(R"(^otomatik_(\d{8})_(\d{6})\.db$)");
const std::vector<std::string> YEDEK_SIKLIK = {"acilis", "gunluk", "haftalik"};
const std::vector<std::string> YEDEK_AYARLARI = {"yedek_siklik", "yedek_ikinci_tur", "yedek_ikinci"};
const std::vector<std::pair<std::string, std::string>> YEDEK_ETIKET = {
    {"geri_yukleme_oncesi_", "Geri yükleme öncesi"},
    {"sifre_oncesi_", "Şifre sıfırlama öncesi"},
    {"guncelleme_oncesi_", "Güncelleme öncesi"},
};
const char* const YEDEK_ALT_KLASOR = "Polvarine Yedek";
std::mutex YEDEK_KILIT;

namespace {

// A check of the second location that failed: its text is the message.
struct KonumHatasi : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int _sayi(const std::string& s, size_t bas, size_t n) { return std::stoi(s.substr(bas, n)); }

}  // namespace

YedekZamani yedek_zamani(const Zaman& z) {
  YedekZamani t;
  t.gun = year_month_day{year{z.tm.tm_year + 1900}, month{static_cast<unsigned>(z.tm.tm_mon + 1)},
                         day{static_cast<unsigned>(z.tm.tm_mday)}};
  t.saat = z.tm.tm_hour;
  t.dakika = z.tm.tm_min;
  t.saniye = z.tm.tm_sec;
  return t;
}

std::pair<int, unsigned> iso_hafta(year_month_day gun) {
  const sys_days d{gun};
  const unsigned iso_gun = weekday{d}.iso_encoding();  // Monday 1 .. Sunday 7
  // The week belongs to the year of its Thursday.
  const sys_days persembe = d + days{4} - days{iso_gun};
  const year y = year_month_day{persembe}.year();
  const sys_days ilk{y / January / 1};
  return {static_cast<int>(y), static_cast<unsigned>((persembe - ilk).count() / 7 + 1)};
}

std::string yedek_klasoru() {
  return yol_metni(fs::absolute(dosya_yolu(DB->yol)).lexically_normal().parent_path() / "yedek");
}

std::optional<YedekZamani> _yedek_tarihi(const std::string& ad) {
  std::smatch m;
  if (!std::regex_match(ad, m, _YEDEK_AD)) return std::nullopt;
  const std::string g = m[1].str(), s = m[2].str();
  YedekZamani t;
  const int y = _sayi(g, 0, 4);
  t.gun = year{y} / month{static_cast<unsigned>(_sayi(g, 4, 2))} / day{static_cast<unsigned>(_sayi(g, 6, 2))};
  t.saat = _sayi(s, 0, 2);
  t.dakika = _sayi(s, 2, 2);
  t.saniye = _sayi(s, 4, 2);
  // A name from outside may hold digits that name no moment; such a file
  // is no automatic backup (never counted, labelled or deleted).
  if (y < 1 || !t.gun.ok() || t.saat > 23 || t.dakika > 59 || t.saniye > 59) return std::nullopt;
  return t;
}

std::map<std::string, std::string> yedek_siniflandir(const std::vector<std::string>& adlar,
                                                      const std::string& siklik) {
  std::vector<std::pair<YedekZamani, std::string>> ciftler;
  for (const auto& ad : adlar)
    if (auto t = _yedek_tarihi(ad)) ciftler.emplace_back(*t, ad);
  // Newest first; equal times by name, descending.
  std::sort(ciftler.begin(), ciftler.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first, a.second) > std::tie(b.first, b.second);
  });

  std::map<std::string, std::string> etiket;
  using Anahtar = std::tuple<int, unsigned, unsigned>;
  struct Kural {
    const char* ad;
    Anahtar (*anahtar)(const YedekZamani&);
    size_t n;
  };
  const Kural kurallar[] = {
      {"Aylık",
       [](const YedekZamani& t) {
         return Anahtar{static_cast<int>(t.gun.year()), static_cast<unsigned>(t.gun.month()), 0u};
       },
       12},
      {"Haftalık",
       [](const YedekZamani& t) {
         auto [y, h] = iso_hafta(t.gun);
         return Anahtar{y, h, 0u};
       },
       4},
      {"Günlük",
       [](const YedekZamani& t) {
         return Anahtar{static_cast<int>(t.gun.year()), static_cast<unsigned>(t.gun.month()),
                        static_cast<unsigned>(t.gun.day())};
       },
       7},
  };
  for (const Kural& k : kurallar) {
    std::set<Anahtar> gorulen;
    for (const auto& [t, ad] : ciftler) {
      if (!gorulen.insert(k.anahtar(t)).second) continue;
      if (gorulen.size() > k.n) break;
      etiket[ad] = k.ad;
    }
  }
  if (siklik == "acilis")
    for (size_t i = 0; i < ciftler.size() && i < 10; ++i) etiket.try_emplace(ciftler[i].second, "Ek");
  return etiket;
}

void yedek_temizle(const std::string& klasor, const std::string& siklik, const std::string& koru) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(dosya_yolu(klasor))) {
    std::string ad = yol_metni(e.path().filename());
    if (_yedek_tarihi(ad)) adlar.push_back(std::move(ad));  // automatic backups only
  }
  const auto etiket = yedek_siniflandir(adlar, siklik);
  for (const auto& ad : adlar) {
    if (ad == koru || etiket.count(ad)) continue;
    const fs::path p = dosya_yolu(klasor) / ad;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(p, ec))) continue;
    fs::remove(p, ec);  // in use, already gone, no right: the next one
  }
}

namespace yedek_ic {

void sil(const std::string& yol) {
  std::error_code ec;
  for (const char* ek : {"", "-journal", "-wal", "-shm"}) fs::remove(dosya_yolu(yol + ek), ec);
}

bool sil_bildir(const std::string& yol) {
  bool tamam = true;
  for (const char* ek : {"", "-journal", "-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(dosya_yolu(yol + ek), ec);
    if (ec) {
      std::cerr << "Geçici dosya silinemedi: " << yol << ek << ": " << ec.message() << std::endl;
      tamam = false;
    }
  }
  return tamam;
}

void dosya_hazirla(Baglanti& k) {
  // A copy stands alone: no write-ahead log beside it.
  k.calistir("PRAGMA journal_mode=DELETE");
  // The session rows go, and with secure_delete their bytes do too.
  k.calistir("PRAGMA secure_delete=ON");
  k.calistir("DELETE FROM oturum");
  kimlik_yaz(k);  // the live file carries it already; a copy never goes without it
  k.commit();
}

std::string denetle(Baglanti& k, const char* pragma) {
  auto s = k.calistir(pragma).satir();
  if (!s || s->empty()) return "";
  const Json& v = s->begin().value();
  return v.is_string() ? v.get<std::string>() : metni(v);
}

}  // namespace yedek_ic

void yedek_dosyasi_yaz(const std::string& hedef) {
  const std::string gecici = hedef + ".tmp";
  yedek_ic::sil(gecici);  // a leftover of an earlier failure
  try {
    DB->yedekle(gecici);
    {
      Baglanti k = Baglanti::ac(gecici, 5000);
      yedek_ic::dosya_hazirla(k);
      const std::string sonuc = yedek_ic::denetle(k, "PRAGMA quick_check");
      if (sonuc != "ok") throw std::runtime_error("Yedek dosyası denetimden geçmedi: " + sonuc);
    }
    yedek_ic::esitle(gecici);
    yedek_ic::yerine_koy(dosya_yolu(gecici), dosya_yolu(hedef));
    yedek_ic::esitle(yol_metni(dosya_yolu(hedef).parent_path()));
  } catch (...) {
    yedek_ic::sil(gecici);
    throw;
  }
}

namespace {

const std::regex _YARIM_YEDEK_AD(
    R"(^(otomatik_\d{8}_\d{6}|geri_yukleme_oncesi_\d{8}_\d{6}(_\d+)?)\.db\.tmp(-journal|-wal|-shm)?$)");

void _artiklari_sil(const fs::path& klasor) {
  std::error_code ec;
  std::vector<fs::path> silinecek;
  fs::directory_iterator it(klasor, ec);  // missing or unreadable: nothing to do
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (std::regex_match(yol_metni(it->path().filename()), _YARIM_YEDEK_AD) &&
        fs::is_regular_file(fs::symlink_status(it->path(), e2)))
      silinecek.push_back(it->path());
  }
  for (const auto& p : silinecek) fs::remove(p, ec);
}

}  // namespace

void yedek_artiklarini_sil() {
  try {
    if (!DB) return;
    _artiklari_sil(dosya_yolu(yedek_klasoru()));
    std::string tur, secilen;
    {
      Baglanti con = DB->baglan();
      tur = meta_al(con, "yedek_ikinci_tur", "");
      secilen = meta_al(con, "yedek_ikinci", "");
    }
    if (tur.empty()) return;
    if (const std::optional<std::string> ikinci = ikinci_konum_coz(tur, secilen)) _artiklari_sil(dosya_yolu(*ikinci));
  } catch (const std::exception&) {
    // no settings to read, no folder: nothing was left to clear
  }
}

namespace {

// Copies the new backup `kaynak` into the second location and rotates it
// there. Answers the error text (empty on success); only errors of the file
// system and the checks' own messages are turned into that text, anything
// else reaches the caller.
std::string _ikinci_kopya(const fs::path& kaynak, const std::string& ad, const std::string& tur,
                          const std::string& secilen, fs::path& konan) {
  const std::optional<std::string> hedef = ikinci_konum_coz(tur, secilen);
  std::string hata;
  try {
    if (!hedef)
      throw KonumHatasi(tur == "onedrive" ? "OneDrive klasörü bulunamadı"
                        : tur == "gdrive" ? "Google Drive klasörü bulunamadı"
                                          : "İkinci yedek klasörü tanımlı değil");
    std::error_code ec;
    if (tur == "klasor" && !fs::is_directory(dosya_yolu(secilen), ec))
      throw KonumHatasi("Klasör bulunamadı: " + secilen + " (USB bellek takılı mı?)");
    const fs::path klasor = dosya_yolu(*hedef);
    fs::create_directories(klasor);
    const fs::path gecici = klasor / (ad + ".tmp");
    try {
      fs::copy_file(kaynak, gecici, fs::copy_options::overwrite_existing);
      fs::last_write_time(gecici, fs::last_write_time(kaynak));
      yedek_ic::esitle(yol_metni(gecici));
      yedek_ic::yerine_koy(gecici, klasor / ad);
      konan = klasor / ad;
      yedek_ic::esitle(*hedef);
    } catch (...) {
      std::error_code e2;
      fs::remove(gecici, e2);
      throw;
    }
    return "";
  } catch (const KonumHatasi& e) {
    hata = e.what();
  } catch (const std::system_error& e) {  // file-system errors too
    hata = e.code().message();
    if (hata.empty()) hata = e.what();
  }
  std::cout << "İkinci konuma yedek kopyalanamadı: " << hata << std::endl;
  return hata;
}

}  // namespace

YedekSonucu yedek_al() {
  std::lock_guard<std::mutex> kilit(YEDEK_KILIT);
  std::string siklik, tur, secilen;
  {
    Baglanti con = DB->baglan();
    siklik = meta_al(con, "yedek_siklik", "gunluk");
    tur = meta_al(con, "yedek_ikinci_tur", "");
    secilen = meta_al(con, "yedek_ikinci", "");
  }
  yedek_artiklarini_sil();
  const fs::path klasor = dosya_yolu(yedek_klasoru());
  fs::create_directories(klasor);
  YedekSonucu s;
  s.dosya = "otomatik_" + simdi().bicim("%Y%m%d_%H%M%S") + ".db";
  const fs::path hedef = klasor / s.dosya;
  yedek_dosyasi_yaz(yol_metni(hedef));
  // Both rotations wait for the markers: a backup whose markers cannot be
  // written (a full disk) takes its new files away again and deletes no
  // older backup.
  fs::path ikinci;  // the copy in the second location, once placed
  try {
    if (!tur.empty()) s.ikinci_hata = _ikinci_kopya(hedef, s.dosya, tur, secilen, ikinci);
    Baglanti con = DB->baglan();
    meta_yaz(con, "yedek_son", simdi().iso_saniye());
    meta_yaz(con, "yedek_ikinci_hata", s.ikinci_hata);
    if (s.ikinci_hata.empty() && !tur.empty()) meta_yaz(con, "yedek_ikinci_son", simdi().iso_saniye());
    con.commit();
  } catch (...) {
    std::error_code ec;
    fs::remove(hedef, ec);
    if (!ikinci.empty()) fs::remove(ikinci, ec);
    throw;
  }
  yedek_temizle(yol_metni(klasor), siklik, s.dosya);
  if (!ikinci.empty()) {
    try {
      yedek_temizle(yol_metni(ikinci.parent_path()), siklik, s.dosya);
    } catch (const std::system_error& e) {
      std::cout << "İkinci konumdaki eski yedekler temizlenemedi: " << e.code().message() << std::endl;
    }
  }
  return s;
}
