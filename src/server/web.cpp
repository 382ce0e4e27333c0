/*
 * Answers a request path with a file body and its Content-Type, taken from a zlib package in
 * memory or from a folder on disk. The files of a package are inflated together on its first use
 * and kept in a shared table that later requests only search, while a folder's file is read again
 * at every request. Both ways fall back to index.html for a name they cannot give, and throw when
 * that page is missing too.
 */
#include "server/web.h"
#include "storage/yol.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Keys must be lower case with the dot, because icerik_tipi lower-cases the extension before
// comparing.
const std::vector<std::pair<std::string, std::string>> TIPLER = {
    {".html", "text/html; charset=utf-8"},
    {".js", "application/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".json", "application/json; charset=utf-8"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
};

std::string uzanti(std::string_view yol) {
  const size_t ayrac = yol.find_last_of("/\\");
  std::string_view ad = ayrac == std::string_view::npos ? yol : yol.substr(ayrac + 1);
  // Leading dots are dropped first, so ".profil" has no extension, while "a.tar.gz" gives ".gz".
  const size_t bas = ad.find_first_not_of('.');
  if (bas == std::string_view::npos) return "";
  ad.remove_prefix(bas);
  const size_t nokta = ad.rfind('.');
  if (nokta == std::string_view::npos) return "";
  return std::string(ad.substr(nokta));
}

std::string icerik_tipi(std::string_view ad) {
  std::string u = uzanti(ad);
  std::transform(u.begin(), u.end(), u.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [k, v] : TIPLER)
    if (k == u) return v;
  return "application/octet-stream";
}

std::string zlib_ac(std::string_view veri) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib başlatılamadı");
  std::string cikti;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(veri.data()));
  z.avail_in = static_cast<uInt>(veri.size());
  char tampon[65536];
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(tampon);
    z.avail_out = sizeof tampon;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) {
      inflateEnd(&z);
      throw std::runtime_error("bozuk zlib verisi");
    }
    cikti.append(tampon, sizeof tampon - z.avail_out);
    // Z_OK with no input left and room in the buffer means the stream stopped before its end mark.
    // With a full buffer the loop goes on, since inflate may still hold output.
    if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      throw std::runtime_error("eksik zlib verisi");
    }
  } while (r != Z_STREAM_END);
  inflateEnd(&z);
  return cikti;
}

const AcikPaket& paket_ac(const WebPaket& paket) {
  // The built-in package is the one the program serves: its table is
  // reached without a lock once made.
  if (&paket == WEB_PAKET) {
    // If a file fails to inflate, the static stays unmade and the next call tries again.
    static const AcikPaket yerlesik = [] {
      AcikPaket a;
      for (const auto& [ad, veri] : *WEB_PAKET) a.emplace(ad, AcikDosya{zlib_ac(veri), icerik_tipi(ad)});
      return a;
    }();
    return yerlesik;
  }
  static std::mutex mu;
  // Keyed by the address of the package, not its content, so a package must stay in place and
  // unchanged after its first call.
  static std::map<const WebPaket*, std::unique_ptr<AcikPaket>> digerleri;
  std::lock_guard<std::mutex> k(mu);
  auto& a = digerleri[&paket];
  if (!a) {
    // Filled apart and moved in when complete, so a throw leaves the slot null and no half-made
    // table is served.
    auto yeni = std::make_unique<AcikPaket>();
    for (const auto& [ad, veri] : paket) yeni->emplace(ad, AcikDosya{zlib_ac(veri), icerik_tipi(ad)});
    a = std::move(yeni);
  }
  return *a;
}

namespace {

std::string _dosya_oku(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("dosya açılamadı: " + yol_metni(p));
  std::ostringstream s;
  s << f.rdbuf();
  if (f.bad()) throw std::runtime_error("dosya okunamadı: " + yol_metni(p));
  return std::move(s).str();
}

}  // namespace

std::pair<std::string, std::string> web_dosyasi(const WebPaket* paket, const std::string& klasor,
                                                std::string yol) {
  if (yol.empty() || yol == "/") yol = "/index.html";
  // Without its leading slashes the name matches the package's relative keys, and can be appended
  // to kok below, where an absolute path would replace it.
  const size_t bas = yol.find_first_not_of('/');
  std::string ad = bas == std::string::npos ? std::string() : yol.substr(bas);
  if (paket) {
    const AcikPaket& acik = paket_ac(*paket);
    auto it = acik.find(ad);
    if (it == acik.end()) {
      it = acik.find("index.html");
      if (it == acik.end()) throw std::runtime_error("paket index.html içermiyor");
    }
    return {it->second.govde, it->second.tip};
  }
  // Folder mode: the canonical path must stay inside the folder and be a
  // regular file; anything else is answered with the folder's index.html.
  std::error_code ec;
  const fs::path kok = fs::weakly_canonical(fs::absolute(dosya_yolu(klasor)), ec);
  fs::path tam;
  bool uygun = false;
  if (!ec && !ad.empty()) {
    // Links and ".." are resolved before the comparison. With the root /srv/web, "../web2/a.js"
    // becomes /srv/web2/a.js, which lacks the prefix "/srv/web/" and is answered with index.html.
    tam = fs::weakly_canonical(kok / dosya_yolu(ad), ec);
    // The folder with its trailing separator ("/" here, "\\" on Windows).
    const fs::path::string_type kok_m = (kok / "").native();
    uygun = !ec && tam.native().compare(0, kok_m.size(), kok_m) == 0 &&
            fs::is_regular_file(tam, ec);
  }
  if (!uygun) tam = dosya_yolu(klasor) / "index.html";
  return {_dosya_oku(tam), icerik_tipi(yol_metni(tam))};
}
