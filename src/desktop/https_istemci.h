#pragma once
// A small HTTP/1.1 client for one GET at a time, over TLS (certificate and
// host-name checked) or plain TCP. It follows no redirect by itself: the
// caller sees the status and the Location header and decides.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// An absolute http or https address taken apart. `makine` is lower-cased
// and, for an IPv6 literal, without its brackets; `hedef` is the path with
// its query ("/" when the address has none).
struct WebAdresi {
  std::string sema;
  std::string makine;
  uint16_t port = 0;
  std::string hedef;
};

// Parses an absolute address. None for anything but http and https, for a
// missing host, a bad port, or characters no address may hold (blanks,
// control characters, and the backslash, which a browser reads as "/").
std::optional<WebAdresi> web_adresi(const std::string& adres);
// The address a Location value points to, read against the address it came
// from: absolute, "//host/...", "/path" or a path relative to `taban`'s.
// None when it cannot be read.
std::optional<WebAdresi> yonlendirme_adresi(const WebAdresi& taban, const std::string& konum);

// A failure of the network road: name resolution, connection, time-out,
// TLS (a certificate that is not trusted or does not name the host), or an
// answer that is no HTTP.
struct AgHatasi : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HttpAyari {
  std::vector<std::pair<std::string, std::string>> basliklar;  // request headers
  std::chrono::milliseconds sure{8000};  // limit of each step (resolve, connect, TLS, write, read)
  // The end of the whole exchange: a server that keeps each step short
  // (one byte at a time) is still cut off here. No end by default.
  std::chrono::steady_clock::time_point son = std::chrono::steady_clock::time_point::max();
  size_t govde_siniri = 65536;           // bytes of the body kept; the rest is never read
  std::string ca_dosyasi;                // trusted certificates; empty: the system's
};

struct HttpCevabi {
  int durum = 0;
  std::string konum;  // the Location header, empty without one
  std::string govde;  // at most `govde_siniri` bytes
};

// One GET of `a`. Throws AgHatasi for every failure of the network road,
// a step longer than `sure` or an exchange that runs past `son` included.
HttpCevabi http_al(const WebAdresi& a, const HttpAyari& ayar);
// What a step may take now: `sure`, or less when `son` is nearer; zero
// once `son` has passed.
std::chrono::milliseconds kalan_sure(const HttpAyari& ayar);
