// The update check's HTTP client against a loopback server that answers
// one raw response per connection: status, Location, the body limit, the
// request headers, a refused connection and a server that never answers.
// The same table on Linux (Beast) and on Windows (WinHTTP). Each answer
// carries Content-Length: WinHTTP under wine waits for the time-out on a
// body that only ends with the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <thread>

#include "desktop/https_istemci.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Accepts one connection, reads the request head, answers `cevap` (or
// nothing with `sessiz`, holding the connection until the end).
class TekCevap {
 public:
  TekCevap(std::string cevap, bool sessiz = false) : cevap_(std::move(cevap)), sessiz_(sessiz) {
    dinleyici_.open(tcp::v4());
    dinleyici_.bind({net::ip::address_v4::loopback(), 0});
    dinleyici_.listen();
    port_ = dinleyici_.local_endpoint().port();
    is_ = std::thread([this] {
      boost::system::error_code e;
      tcp::socket s(ioc_);
      dinleyici_.accept(s, e);
      if (e) return;
      std::string bas;
      char c;
      while (bas.find("\r\n\r\n") == std::string::npos && net::read(s, net::buffer(&c, 1), e) == 1) bas += c;
      istek = bas;
      if (sessiz_) {
        while (!bitti_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
      net::write(s, net::buffer(cevap_), e);
      s.shutdown(tcp::socket::shutdown_send, e);
      while (net::read(s, net::buffer(&c, 1), e) == 1) {
      }
    });
  }
  ~TekCevap() {
    bitti_ = true;
    boost::system::error_code e;
    dinleyici_.close(e);
    is_.join();
  }
  WebAdresi adres(const std::string& yol = "/surum.json") const {
    return *web_adresi("http://127.0.0.1:" + std::to_string(port_) + yol);
  }
  std::string istek;

 private:
  net::io_context ioc_;
  tcp::acceptor dinleyici_{ioc_};
  std::string cevap_;
  bool sessiz_;
  std::atomic<bool> bitti_{false};
  uint16_t port_ = 0;
  std::thread is_;
};

std::string cevap(const std::string& durum, const std::string& govde, const std::string& ek = "") {
  return "HTTP/1.1 " + durum + "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(govde.size()) + "\r\n" + ek + "Connection: close\r\n\r\n" + govde;
}

}  // namespace

TEST(HttpIstemci, DurumKonumVeGovde) {
  struct Durum {
    std::string ham;
    int durum;
    std::string konum, govde;
    size_t sinir;
  };
  const Durum durumlar[] = {
      {cevap("200 OK", R"({"surum": "1.2.0"})"), 200, "", R"({"surum": "1.2.0"})", 65536},
      // A redirect is the caller's: its target is not asked.
      {cevap("302 Found", "", "Location: https://www.polvarine.com/yeni.json\r\n"), 302,
       "https://www.polvarine.com/yeni.json", "", 65536},
      {cevap("404 Not Found", "yok"), 404, "", "yok", 65536},
      // Only the first bytes of a long body are kept.
      {cevap("200 OK", std::string(5000, 'x')), 200, "", std::string(100, 'x'), 100},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.durum);
    TekCevap s(d.ham);
    HttpAyari ayar;
    ayar.sure = std::chrono::milliseconds(5000);
    ayar.govde_siniri = d.sinir;
    ayar.basliklar = {{"X-Deneme", "1"}, {"User-Agent", "Polvarine/1.0.0"}};
    HttpCevabi c = http_al(s.adres(), ayar);
    EXPECT_EQ(c.durum, d.durum);
    EXPECT_EQ(c.konum, d.konum);
    EXPECT_EQ(c.govde, d.govde);
    EXPECT_EQ(s.istek.rfind("GET /surum.json HTTP/1.1\r\n", 0), 0u) << s.istek;
    EXPECT_NE(s.istek.find("X-Deneme: 1\r\n"), std::string::npos) << s.istek;
  }
}

TEST(HttpIstemci, KapaliPortVeCevapsizSunucuAgHatasi) {
  HttpAyari ayar;
  ayar.sure = std::chrono::milliseconds(700);
  uint16_t kapali;
  {
    net::io_context ioc;
    tcp::acceptor a(ioc, {net::ip::address_v4::loopback(), 0});
    kapali = a.local_endpoint().port();
  }
  EXPECT_THROW(http_al(*web_adresi("http://127.0.0.1:" + std::to_string(kapali) + "/"), ayar), AgHatasi);

  TekCevap sessiz("", true);
  auto bas = std::chrono::steady_clock::now();
  EXPECT_THROW(http_al(sessiz.adres(), ayar), AgHatasi);
  EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::seconds(15));
}
