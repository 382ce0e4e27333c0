#pragma once
// The request handler: everything between a parsed HTTP request and the
// answer written back, independent of the socket layer (server/sunucu.cpp).
//
// For one request the HTTP layer calls, in order:
//   on_denetim(bas, uzunluk, govde_var)
//                             before the body is read: an answer here ends
//                             the request without reading the body and the
//                             connection is closed;
//   isle(bas, govde)          with the whole body: the answer to send.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/web.h"
#include "storage/json.h"

class Veritabani;

// The limits that keep any one client from holding the server. A thread
// serves each connection, and each costs a descriptor (plus SQLite's), so
// connections are capped well below the usual limit of 1024 descriptors;
// at the cap the oldest connection that is idle or still sending its
// header is closed for the newcomer, and when none is, the newcomer gets
// 503. A header must arrive within BASLIK_SURESI of its first byte; an
// idle keep-alive connection is closed after BOSTA_SURESI; a body, and an
// answer the client reads, must move at EN_AZ_HIZ on average after a
// first BASLIK_SURESI of grace.
inline constexpr std::chrono::milliseconds BASLIK_SURESI{30000};
inline constexpr std::chrono::milliseconds BOSTA_SURESI{60000};
inline constexpr uint64_t EN_AZ_HIZ = 16 * 1024;  // bytes per second
inline constexpr int EN_COK_BAGLANTI = 256;
// On stop, the requests under way get this long to be answered; an idle
// connection is closed at once.
inline constexpr std::chrono::milliseconds BITIRME_SURESI{3000};
// While its body arrives a request holds its connection at the client's
// pace; one client address may hold only a share of the connections so
// (the program's own browser comes from 127.0.0.1 like every other local
// program, so the shares are per address, and generous):
// - requests of a signed-in session: half of all connections, so that one
//   computer never keeps another from being served; a browser opens at
//   most six connections to a host, so no user's browser comes near it;
// - requests without a session: 32, beside the signed-in share, so that
//   no anonymous client of an address takes room from that address's
//   signed-in user;
// - of those, requests with a body above ANONIM_BUYUK_GOVDE (or chunked):
//   4, since no route open to all takes more than a small form.
// A request past its share is answered 503 at once.
inline constexpr int ADRES_OTURUMLU_PAYI = EN_COK_BAGLANTI / 2;
inline constexpr int ADRES_ANONIM_PAYI = 32;
inline constexpr int ADRES_ANONIM_BUYUK_PAYI = 4;
inline constexpr uint64_t ANONIM_BUYUK_GOVDE = 64 * 1024;
// The body a request without a session may carry at all: a sign-in or a
// set-up form is a few hundred bytes. A larger one is refused from its
// head, before any of it is read (a route open to all would otherwise
// parse it whole for anyone on the network).
inline constexpr uint64_t ANONIM_GOVDE_SINIRI = 64 * 1024;
// A JSON body is read whole into memory and then into a tree several
// times its size: 32 MiB holds a card import of 50,000 rows. Only the
// raw-body routes take up to EN_BUYUK_GOVDE.
inline constexpr uint64_t EN_BUYUK_JSON = 32ull << 20;

// The bytes of request bodies held and parsed at one time, across every
// connection: a JSON body of many small values becomes a tree ten times
// its size or more, so the bodies under way together are held to this. A
// body larger than the budget (up to EN_BUYUK_JSON) waits until it has the
// budget alone. A request whose body would pass it waits up to
// BUTCE_BEKLEMESI for room, then gets 503.
inline constexpr uint64_t AYRISTIRMA_BUTCESI = 16ull << 20;
inline constexpr std::chrono::milliseconds BUTCE_BEKLEMESI{3000};

// What the server is told by start-up.
struct SunucuAyar {
  bool lan = false;        // serve other hosts than this computer
  bool ayrintili = false;  // a line per request and error reports on stderr
  // Front-end files: the built-in package, or (when null) the folder.
  const WebPaket* paket = WEB_PAKET;
  std::string web_klasoru;
  // This computer's own names (lower case) that a Host may give in LAN
  // mode besides IP literals and "localhost"; the server fills them from
  // the system when left empty.
  std::vector<std::string> makine_adlari;
  // The limits above; tests shorten them.
  std::chrono::milliseconds baslik_suresi = BASLIK_SURESI;
  std::chrono::milliseconds bosta_suresi = BOSTA_SURESI;
  uint64_t en_az_hiz = EN_AZ_HIZ;
  int en_cok_baglanti = EN_COK_BAGLANTI;
  std::chrono::milliseconds bitirme_suresi = BITIRME_SURESI;
  int adres_oturumlu_payi = ADRES_OTURUMLU_PAYI;
  int adres_anonim_payi = ADRES_ANONIM_PAYI;
  int adres_anonim_buyuk_payi = ADRES_ANONIM_BUYUK_PAYI;
  uint64_t ayristirma_butcesi = AYRISTIRMA_BUTCESI;
  std::chrono::milliseconds butce_beklemesi = BUTCE_BEKLEMESI;
};

// The request as the HTTP layer read it, body aside.
struct IstekBasi {
  std::string metod;  // exactly as sent
  std::string hedef;  // the request target
  // Header values; of a repeated header the first one.
  std::optional<std::string> cerez;  // Cookie
  std::optional<std::string> yazma;  // the write-guard header
  std::optional<std::string> host;   // Host
  std::string ip;                    // the peer's address
  // On a raw-body route: the temporary file the body was written to (an
  // empty one for an empty body). The HTTP layer removes it before the
  // answer is written.
  std::optional<std::string> ham_dosya;
  // The session record read before the body (null: none), when it was.
  std::optional<Json> kul;
};

// One answer. `ek` follows the standard headers in its order.
struct Gonderi {
  int kod = 200;
  std::string tip;
  std::string govde;
  std::vector<std::pair<std::string, std::string>> ek;
  bool kapat = false;  // close the connection after it
  // Run once the answer is written out (a write's connection brings its
  // kept totals up to date); may be empty.
  std::function<void()> sonra;
};

// The path of a request target: before "?" or "#", less a ";" in its last
// segment and what follows; the scheme and host of an absolute target are
// dropped; nothing is decoded.
std::string yol_ayir(const std::string& hedef);
// The query part of a request target (after the first "?", before "#").
std::string sorgu_ayir(const std::string& hedef);
// Query pairs: "+" is a blank, percent escapes decoded as UTF-8 (invalid
// sequences become U+FFFD); pairs without "=" or with an empty value are
// dropped; the last value of a name wins.
std::map<std::string, std::string> sorgu_coz(const std::string& sorgu);
// Cookies of a Cookie header, read leniently: "name=value" pieces split on
// ";", blanks trimmed, a quoted value unquoted; pieces without "=" are
// skipped; the last value of a name wins.
std::map<std::string, std::string> cerezleri_oku(const std::string& baslik);
// A request body as JSON, nesting and size limited; throws
// Hata("Geçersiz veri"), or Hata("İstek çok büyük", 413) for a body of
// more than two million values.
Json govde_coz(const std::string& govde);

class Isleyici {
 public:
  Isleyici(Veritabani& db, const SunucuAyar& ayar) : db_(db), ayar_(ayar) {}

  // `uzunluk` is the declared body length, `govde_var` whether any body
  // follows the header; with a body the caller's session is checked here
  // against the route's level (yetki_denetimi).
  std::optional<Gonderi> on_denetim(IstekBasi& bas, uint64_t uzunluk, bool govde_var) const;
  // The refusal (401/403, or 503 when the database cannot be reached) of a
  // request whose Cookie header gives no session of the route's level, or
  // none; outside "/api/" always none. On a route it sets bas.kul to the
  // session read (null for none).
  std::optional<Gonderi> yetki_denetimi(IstekBasi& bas) const;
  // The largest body this request may carry: EN_BUYUK_JSON for a GET (its
  // body is read and dropped); ANONIM_GOVDE_SINIRI outside "/api/" and for a
  // caller without a session (bas.kul, as on_denetim read it); else
  // EN_BUYUK_GOVDE on a raw-body route and EN_BUYUK_JSON elsewhere.
  uint64_t govde_siniri(const IstekBasi& bas) const;
  // Whether the request goes to a raw-body route, whose body is written to
  // a file rather than kept in memory.
  bool ham_mi(const IstekBasi& bas) const;
  // Whether a Host header value names this server: in local mode exactly
  // "127.0.0.1", "localhost" or "[::1]" with an optional ":port"; with
  // "--lan" also any IP literal and this computer's own names.
  static bool host_uygun(const std::optional<std::string>& host, bool lan,
                         const std::vector<std::string>& makine_adlari);
  // Whether a Host value gives a port beyond 65535 (a malformed request).
  static bool port_asiyor(const std::string& host);
  Gonderi isle(const IstekBasi& bas, std::string govde);

  // The answer writers: every answer has its type, length and the headers
  // "Cache-Control: no-store" and "X-Content-Type-Options: nosniff".
  static Gonderi gonder(int kod, std::string govde, std::string tip,
                      std::vector<std::pair<std::string, std::string>> ek = {});
  static Gonderi json(const Json& veri, int kod = 200,
                    std::vector<std::pair<std::string, std::string>> ek = {});
  // A front-end file for a GET outside "/api/"; throws when the package or
  // folder cannot give even "index.html".
  Gonderi statik(const std::string& yol) const;
  // The session token of the Cookie header, or none.
  static std::optional<std::string> token(const std::optional<std::string>& cerez_basligi);

 private:
  Veritabani& db_;
  const SunucuAyar& ayar_;
};
