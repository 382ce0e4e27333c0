// One instance per port: the probe of a copy that already serves it, and
// the addresses other computers reach us at. The lock of the port is the
// system's own (tek_kopya_linux.cpp, tek_kopya_win.cpp).
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <set>

#include "server/baslangic.h"
#include "storage/json.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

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
  net::io_context ioc;
  boost::system::error_code e;
  {
    // Connecting a datagram socket sends nothing: the system only picks the
    // interface it would send from.
    net::ip::udp::socket s(ioc);
    s.open(net::ip::udp::v4(), e);
    if (!e) s.connect({net::ip::make_address_v4("10.255.255.255"), 1}, e);
    if (!e) {
      auto yerel = s.local_endpoint(e);
      if (!e) cikis = yerel.address().to_string();
    }
  }
  std::vector<std::string> adlar;
  std::string ad = net::ip::host_name(e);
  if (!e && !ad.empty()) {
    net::ip::tcp::resolver cozucu(ioc);
    auto sonuclar = cozucu.resolve(net::ip::tcp::v4(), ad, "", e);
    if (!e)
      for (const auto& r : sonuclar) adlar.push_back(r.endpoint().address().to_string());
  }
  return ip_listesi(cikis, adlar);
}
