// The backup settings route: the frequency and the second location, checked,
// proved writable, stored, and a first copy taken there at once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "backup/yedek.h"
#include "istek/ayarlar.h"
#include "storage/hata.h"
#include "storage/veritabani.h"
#include "storage/yol.h"

namespace fs = std::filesystem;

namespace {

// A body member as text: the empty text when it is absent or empty, none
// when it holds a value that is no text.
std::optional<std::string> _metin(const Json& g, const char* ad) {
  auto it = g.find(ad);
  if (it == g.end() || bos_mu(*it)) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// White space, then double quotes, cut at both ends.
std::string _klasor_temizle(const std::string& s) {
  std::string k = kirp(s);
  const size_t bas = k.find_first_not_of('"');
  if (bas == std::string::npos) return "";
  return k.substr(bas, k.find_last_not_of('"') - bas + 1);
}

// The absolute, normal form of a folder, links resolved as far as they
// exist, without a trailing separator except at the root.
fs::path _mutlak(const std::string& yol) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(dosya_yolu(yol)), ec);
  if (ec) p = fs::absolute(dosya_yolu(yol));
  p = p.lexically_normal();
  // A trailing separator ("/" here, "\\" on Windows) is dropped, the
  // root's own ("/", "C:\\") kept.
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

// Whether one folder lies inside the other (or both are the same), by
// whole path components.
bool _ic_ice(const fs::path& a, const fs::path& b) {
  auto ia = a.begin(), ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib)
    if (*ia != *ib) return false;
  return true;  // one ran out: it is the common part
}

// Creates `hedef` and writes and deletes ".yazma_testi" in it.
void _yazma_testi(const std::string& hedef) {
  auto hata = [&](const std::string& neden) {
    return Hata("Klasöre yazılamadı: " + hedef + " (" + neden + ")");
  };
  try {
    fs::create_directories(dosya_yolu(hedef));
    const fs::path dosya = dosya_yolu(hedef) / ".yazma_testi";
    {
      std::ofstream o(dosya, std::ios::binary | std::ios::trunc);
      if (!o) throw std::system_error(errno, std::generic_category());
      o << "ok";
      o.close();
      if (!o) throw std::system_error(errno ? errno : EIO, std::generic_category());
    }
    fs::remove(dosya);
  } catch (const std::system_error& e) {
    std::string neden = e.code().message();
    throw hata(neden.empty() ? e.what() : neden);
  }
}

}  // namespace

Yanit r_yedek_ayar(Baglam& c) {
  const Json& g = c.govde;
  const auto siklik_g = _metin(g, "siklik");
  const std::string siklik = siklik_g ? (siklik_g->empty() ? "gunluk" : *siklik_g) : "";
  if (std::find(YEDEK_SIKLIK.begin(), YEDEK_SIKLIK.end(), siklik) == YEDEK_SIKLIK.end())
    throw Hata("Geçersiz yedekleme sıklığı");

  const auto tur_g = _metin(g, "ikinci_tur");
  std::string klasor;
  if (tur_g && *tur_g == "klasor") {
    const auto k = _metin(g, "ikinci");
    if (!k) throw Hata("Geçersiz veri");
    klasor = _klasor_temizle(*k);
  }
  if (!tur_g || !(tur_g->empty() || *tur_g == "onedrive" || *tur_g == "gdrive" || *tur_g == "klasor"))
    throw Hata("Geçersiz yedek konumu");
  const std::string tur = *tur_g;

  if (!tur.empty()) {
    if (tur == "klasor") {
      // A full path of the platform: "/..." here, "E:\\..." on Windows.
      if (klasor.empty() || !dosya_yolu(klasor).is_absolute())
        throw Hata("Klasörün tam yolunu yazın (ör. E:\\Yedekler)");
      std::error_code ec;
      if (!fs::is_directory(dosya_yolu(klasor), ec)) throw Hata("Klasör bulunamadı: " + klasor + " (USB bellek takılı mı?)");
      const fs::path veri = _mutlak(yol_metni(fs::absolute(dosya_yolu(DB->yol)).parent_path()));
      if (_ic_ice(_mutlak(klasor), veri))
        throw Hata(
            "İkinci yedek konumu programın kendi veri klasörü olamaz; başka bir disk / USB / bulut klasörü seçin");
    }
    const auto hedef = ikinci_konum_coz(tur, klasor);
    if (!hedef) {
      if (tur == "onedrive")
        throw Hata(
            "Bu bilgisayarda OneDrive klasörü bulunamadı. OneDrive uygulamasının kurulu ve oturum açık olduğundan "
            "emin olun.");
      throw Hata(
          "Bu bilgisayarda Google Drive klasörü bulunamadı. \"Google Drive\" masaüstü uygulamasını kurup oturum "
          "açın.");
    }
    _yazma_testi(*hedef);
  }

  meta_yaz(c.con, "yedek_siklik", siklik);
  meta_yaz(c.con, "yedek_ikinci_tur", tur);
  meta_yaz(c.con, "yedek_ikinci", klasor);
  if (tur.empty()) meta_yaz(c.con, "yedek_ikinci_hata", "");
  c.con.commit();

  if (!tur.empty()) {
    const YedekSonucu s = yedek_al();
    if (!s.ikinci_hata.empty()) throw Hata("Ayar kaydedildi ancak ilk kopya gönderilemedi: " + s.ikinci_hata);
  }
  return yedek_durumu(c.con);
}
