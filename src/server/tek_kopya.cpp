// One instance per port: the lock file of the port, the probe of a copy
// that already serves it, and the addresses other computers reach us at.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>

#include "server/baslangic.h"
#include "storage/json.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// The descriptor of the lock file; held open (and so locked) until the
// process ends. Never closed by the program.
int _TEK_KOPYA = -1;

bool _klasor_mu(const std::string& yol) {
  struct stat st;
  return !yol.empty() && stat(yol.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string calisma_klasoru() {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && _klasor_mu(x)) return x;
  // A folder of our own under /tmp: made private, and refused when it is
  // somebody else's or a link, so nobody can plant the lock file for us.
  std::string k = "/tmp/polvarine-" + std::to_string(geteuid());
  if (mkdir(k.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  if (lstat(k.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0)
    return "";
  return k;
}

bool tek_kopya_kilidi(int port) {
  std::string klasor = calisma_klasoru();
  if (klasor.empty()) return true;
  std::string yol = klasor + "/Polvarine_" + std::to_string(port) + ".kilit";
  int fd = open(yol.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool baskasinda = errno == EWOULDBLOCK;
    close(fd);
    return !baskasinda;
  }
  _TEK_KOPYA = fd;
  return true;
}

std::optional<std::string> calisan_sunucu(int port, int bekleme_ms) {
  if (port < 1 || port > 65535) return std::nullopt;
  try {
    net::io_context ioc;
    beast::tcp_stream akis(ioc);
    const auto sure = std::chrono::milliseconds(bekleme_ms);
    beast::error_code hata;
    auto bitir = [&](beast::error_code e, auto&&...) { hata = e; };
    auto bekle = [&] {
      ioc.restart();
      ioc.run();
      return !hata;
    };

    akis.expires_after(sure);
    akis.async_connect(tcp::endpoint(net::ip::address_v4::loopback(), static_cast<uint16_t>(port)),
                       [&](beast::error_code e) { hata = e; });
    if (!bekle()) return std::nullopt;

    http::request<http::empty_body> istek{http::verb::get, "/api/durum", 11};
    istek.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    istek.set(http::field::connection, "close");
    akis.expires_after(sure);
    http::async_write(akis, istek, bitir);
    if (!bekle()) return std::nullopt;

    beast::flat_buffer tampon;
    http::response_parser<http::string_body> cozucu;
    cozucu.body_limit(1 << 20);
    akis.expires_after(sure);
    http::async_read_header(akis, tampon, cozucu, bitir);
    if (!bekle()) return std::nullopt;
    const auto& bas = cozucu.get();
    if (bas.result_int() < 200 || bas.result_int() > 299) return std::nullopt;
    auto sunucu = bas.find(http::field::server);
    std::string sunucu_adi = sunucu == bas.end() ? "" : std::string(sunucu->value());
    if (sunucu_adi.find("Polvarine") == std::string::npos) return std::nullopt;
    if (!cozucu.is_done()) {
      akis.expires_after(sure);
      http::async_read(akis, tampon, cozucu, bitir);
      if (!bekle()) return std::nullopt;
    }
    const std::string& govde = cozucu.get().body();
    // A byte-order mark is no part of a JSON text.
    if (govde.rfind("\xEF\xBB\xBF", 0) == 0) return std::nullopt;
    Json j = Json::parse(govde);
    if (!j.is_object()) return std::nullopt;
    auto s = j.find("surum");
    if (s == j.end()) return "?";
    const Json& v = *s;
    bool bos = v.is_null() || (v.is_boolean() && !v.get<bool>()) ||
               (v.is_number() && v.get<double>() == 0) || (v.is_string() && v.get_ref<const std::string&>().empty()) ||
               ((v.is_array() || v.is_object()) && v.empty());
    if (bos) return "?";
    return v.is_string() ? v.get<std::string>() : v.dump();
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> ip_listesi(const std::optional<std::string>& cikis_adresi,
                                    const std::vector<std::string>& ad_adresleri) {
  std::set<std::string> kume;
  if (cikis_adresi) kume.insert(*cikis_adresi);
  for (const auto& a : ad_adresleri)
    if (a.rfind("127.", 0) != 0) kume.insert(a);
  return {kume.begin(), kume.end()};
}

std::vector<std::string> yerel_ipler() {
  std::optional<std::string> cikis;
  // Connecting a datagram socket sends nothing: the system only picks the
  // interface it would send from.
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s >= 0) {
    sockaddr_in hedef{};
    hedef.sin_family = AF_INET;
    hedef.sin_port = htons(1);
    inet_pton(AF_INET, "10.255.255.255", &hedef.sin_addr);
    sockaddr_in yerel{};
    socklen_t uzunluk = sizeof yerel;
    char metin[INET_ADDRSTRLEN];
    if (connect(s, reinterpret_cast<sockaddr*>(&hedef), sizeof hedef) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&yerel), &uzunluk) == 0 &&
        inet_ntop(AF_INET, &yerel.sin_addr, metin, sizeof metin))
      cikis = metin;
    close(s);
  }

  std::vector<std::string> adlar;
  char ad[256] = {};
  if (gethostname(ad, sizeof ad - 1) == 0 && ad[0]) {
    addrinfo ipucu{};
    ipucu.ai_family = AF_INET;
    ipucu.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    if (getaddrinfo(ad, nullptr, &ipucu, &liste) == 0) {
      for (addrinfo* a = liste; a; a = a->ai_next) {
        char metin[INET_ADDRSTRLEN];
        auto* sa = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &sa->sin_addr, metin, sizeof metin)) adlar.push_back(metin);
      }
      freeaddrinfo(liste);
    }
  }
  return ip_listesi(cikis, adlar);
}
