#pragma once
// The drivers' HTTP client: one keep-alive loopback connection that carries
// the session cookie and, on writes, the write-guard header.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "istek/ayarlar.h"

class Istemci {
 public:
  Istemci(uint16_t port, std::string oturum) : soket_(io_), oturum_(std::move(oturum)) {
    boost::asio::ip::tcp::resolver r(io_);
    boost::asio::connect(soket_, r.resolve("127.0.0.1", std::to_string(port)));
  }
  // Sends one request; answers the body, throws on a status other than 200.
  std::string istek(boost::beast::http::verb metod, const std::string& hedef, const std::string& govde = "") {
    namespace http = boost::beast::http;
    http::request<http::string_body> i{metod, hedef, 11};
    i.set(http::field::host, "127.0.0.1");
    i.set(http::field::cookie, std::string(CEREZ) + "=" + oturum_);
    if (metod != http::verb::get) {
      i.set(YAZMA_BASLIGI, YAZMA_DEGERI);
      i.set(http::field::content_type, "application/json");
    }
    i.body() = govde;
    i.prepare_payload();
    http::write(soket_, i);
    boost::beast::flat_buffer tampon;
    http::response_parser<http::string_body> p;
    p.body_limit(1ull << 32);
    http::read(soket_, tampon, p);
    auto& c = p.get();
    if (c.result_int() != 200) throw std::runtime_error(hedef + ": " + std::to_string(c.result_int()) + " " + c.body());
    return c.body();
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket soket_;
  std::string oturum_;
};
