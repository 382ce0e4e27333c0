#pragma once
// The front-end files: the package built into the program and the folder
// used when the program is built without it.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Relative path ("assets/favicon.svg") -> the file as one zlib stream.
using WebPaket = std::map<std::string, std::string_view, std::less<>>;

// The built-in package (generated at build time from src/web/), or null
// when the program is built without it.
extern const WebPaket* const WEB_PAKET;

// Lower-case extension, dot included -> Content-Type.
extern const std::vector<std::pair<std::string, std::string>> TIPLER;

// The extension of the last path component ("/" and "\" separate), dot
// included; leading dots of the component do not count; "" when none.
std::string uzanti(std::string_view yol);
// Content-Type by the lower-cased extension, else "application/octet-stream".
std::string icerik_tipi(std::string_view ad);
// The whole zlib stream inflated; throws std::runtime_error when it is not
// one complete stream.
std::string zlib_ac(std::string_view veri);

// Every file of a package inflated once, with its Content-Type. The first
// call for a package inflates it (the server does so when it is made);
// later calls answer the same table. Throws like zlib_ac.
struct AcikDosya {
  std::string govde;
  std::string tip;
};
using AcikPaket = std::map<std::string, AcikDosya, std::less<>>;
const AcikPaket& paket_ac(const WebPaket& paket);

// The file that a GET of `yol` (path, not decoded) is answered with:
// (body, Content-Type). Unknown names give "index.html". Throws when even
// that cannot be given.
std::pair<std::string, std::string> web_dosyasi(const WebPaket* paket, const std::string& klasor,
                                                std::string yol);
