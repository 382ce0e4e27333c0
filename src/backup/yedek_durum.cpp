// The backup status (folder, files, settings, second location, cloud
// folders), its route and the back-up-now route.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "backup/yedek.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Every field is zero-padded to a fixed width, so comparing two results as text compares their
// times; the sort in _dosyalar relies on this. The name otomatik_20250309_070501.db gives
// 2025-03-09T07:05:01.
std::string _iso(const YedekZamani& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(t.gun.year()),
                static_cast<unsigned>(t.gun.month()), static_cast<unsigned>(t.gun.day()), t.saat, t.dakika,
                t.saniye);
  return b;
}

// A file's modification time as local ISO text, the fraction of its second
// dropped.
std::string _degisme_zamani(const fs::path& p) {
  // Throws filesystem_error when the file has gone; _dosyalar catches that and skips the entry.
  const auto sys = fs::file_time_type::clock::to_sys(fs::last_write_time(p));
  const std::time_t t = floor<seconds>(sys).time_since_epoch().count();
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S", &tm);
  return b;
}

// The rotation's label wins, then the name prefix. An automatic backup that the rotation does not
// keep matches no prefix and ends as "Diğer".
std::string _etiket(const std::string& ad, const std::map<std::string, std::string>& donus) {
  if (auto it = donus.find(ad); it != donus.end()) return it->second;
  for (const auto& [onek, etiket] : YEDEK_ETIKET)
    if (ad.rfind(onek, 0) == 0) return etiket;
  return "Diğer";
}

Json _dosyalar(const fs::path& klasor, const std::string& siklik) {
  Json liste = Json::array();
  std::error_code ec;
  // Before the first backup the folder may not exist; the list is then empty, not an error.
  if (!fs::is_directory(klasor, ec)) return liste;
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(klasor)) {
    std::string ad = yol_metni(e.path().filename());
    // The name must end in exactly ".db", which leaves out a backup still being written as
    // ".db.tmp" and its companions.
    if (ad.size() >= 3 && ad.compare(ad.size() - 3, 3, ".db") == 0 && !e.is_directory())
      adlar.push_back(std::move(ad));
  }
  // Labels depend on the whole set of names, so they are worked out once for the full listing,
  // with the same rule that yedek_temizle deletes by.
  const auto donus = yedek_siniflandir(adlar, siklik);
  std::vector<Json> kayitlar;
  for (const auto& ad : adlar) {
    const fs::path p = klasor / ad;
    // The backup thread may rotate the folder meanwhile: a file gone since
    // the listing is simply not shown.
    std::error_code ec;
    const auto boyut = fs::file_size(p, ec);
    if (ec == std::errc::no_such_file_or_directory) continue;
    if (ec) throw fs::filesystem_error("dosya boyutu okunamadı", p, ec);
    // An automatic backup is dated by its name, so copying or touching the file does not change
    // its date. Other names, also one with an impossible date such as otomatik_20250230_120000.db,
    // use the modification time.
    const auto t = _yedek_tarihi(ad);
    std::string tarih;
    try {
      tarih = t ? _iso(*t) : _degisme_zamani(p);
    } catch (const fs::filesystem_error& e) {
      // The file can also vanish between the size and the time being read; any other error ends
      // the listing.
      if (e.code() == std::errc::no_such_file_or_directory) continue;
      throw;
    }
    kayitlar.push_back(
        Json{{"ad", ad}, {"boyut", static_cast<int64_t>(boyut)}, {"tarih", tarih}, {"tur", _etiket(ad, donus)}});
  }
  // Newest first; files with the same second keep their order from the directory listing.
  std::stable_sort(kayitlar.begin(), kayitlar.end(), [](const Json& a, const Json& b) {
    return a["tarih"].get_ref<const std::string&>() > b["tarih"].get_ref<const std::string&>();
  });
  for (auto& k : kayitlar) liste.push_back(std::move(k));
  return liste;
}

}  // namespace

Json yedek_durumu(Baglanti& con) {
  const std::string klasor = yedek_klasoru();
  const std::string siklik = meta_al(con, "yedek_siklik", "gunluk");
  const std::string tur = meta_al(con, "yedek_ikinci_tur", "");
  const std::string ikinci = meta_al(con, "yedek_ikinci", "");
  Json d = Json::object();
  d["klasor"] = klasor;
  d["dosyalar"] = _dosyalar(dosya_yolu(klasor), siklik);
  d["siklik"] = siklik;
  d["ikinci_tur"] = tur;
  d["ikinci"] = ikinci;
  Json ikinci_klasor = nullptr;
  // Stays null when no second location is set or its folder cannot be resolved, while "ikinci_tur"
  // and "ikinci" still show the stored choice.
  if (!tur.empty())
    if (auto k = ikinci_konum_coz(tur, ikinci)) ikinci_klasor = *k;
  d["ikinci_klasor"] = ikinci_klasor;
  d["son"] = meta_al(con, "yedek_son", "");
  d["ikinci_son"] = meta_al(con, "yedek_ikinci_son", "");
  d["ikinci_hata"] = meta_al(con, "yedek_ikinci_hata", "");
  d["bulut"] = bulut_klasorleri();
  return d;
}

Yanit r_yedekler(Baglam& c) { return yedek_durumu(c.con); }

Yanit r_yedek_simdi(Baglam& c) {
  // yedek_al writes its markers on a connection of its own; nothing of
  // this request may hold the write transaction meanwhile.
  c.con.commit();
  // A failed copy to the second location does not throw: it arrives in "sonuc" as ikinci_hata.
  // Other errors leave the route here.
  const YedekSonucu s = yedek_al();
  // Read after the backup, so the list and the markers already include it.
  Json d = yedek_durumu(c.con);
  d["sonuc"] = s.json();
  return d;
}
