#pragma once
// A small HTTP server on 127.0.0.1 for the update check's tests: each path
// answers a fixed raw answer (status line, headers and body as given), an
// unknown path 404. It records the requests it read and how many it
// served at once. Connections are served one thread each and closed after
// one answer; the server stops with the object. An answer may be sent all
// at once, after a wait, with its body a byte at a time, or never.
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ManifestSunucusu {
 public:
  struct Cevap {
    std::string ham;        // everything sent back
    int gecikme_ms = 0;     // wait before answering
    bool sessiz = false;    // answer nothing, keep the connection open
    int damla_ms = 0;       // send the head at once, then the body one byte at a time, this far apart
  };

  ManifestSunucusu() {
    dinleyici_.open(tcp::v4());
    dinleyici_.bind({boost::asio::ip::address_v4::loopback(), 0});
    dinleyici_.listen(16);
    dinleyici_.non_blocking(true);
    port_ = dinleyici_.local_endpoint().port();
    kabul_ = std::thread([this] { _kabul(); });
  }
  ~ManifestSunucusu() {
    dur_ = true;
    kabul_.join();
    for (auto& t : isler_) t.join();
  }

  int port() const { return port_; }
  std::string adres(const std::string& yol) const { return "http://127.0.0.1:" + std::to_string(port_) + yol; }

  void koy(const std::string& yol, Cevap c) {
    std::lock_guard<std::mutex> k(m_);
    yollar_[yol] = std::move(c);
  }
  // A 200 answer with a JSON body.
  static Cevap json(const std::string& govde, const std::string& tip = "application/json") {
    return {"HTTP/1.1 200 OK\r\nContent-Type: " + tip + "\r\nContent-Length: " + std::to_string(govde.size()) +
            "\r\nConnection: close\r\n\r\n" + govde};
  }
  static Cevap yonlendir(int durum, const std::string& konum) {
    return {"HTTP/1.1 " + std::to_string(durum) + " Yonlendirme\r\nLocation: " + konum +
            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
  }
  static Cevap durum(int d) {
    return {"HTTP/1.1 " + std::to_string(d) + " Hata\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"};
  }

  std::vector<std::string> istekler() {
    std::lock_guard<std::mutex> k(m_);
    return istekler_;
  }
  int en_cok_birlikte() const { return en_cok_; }

 private:
  using tcp = boost::asio::ip::tcp;

  void _kabul() {
    while (!dur_) {
      boost::system::error_code e;
      auto c = std::make_shared<tcp::socket>(ioc_);
      dinleyici_.accept(*c, e);
      if (e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      c->non_blocking(true, e);
      std::lock_guard<std::mutex> k(m_);
      isler_.emplace_back([this, c] { _hizmet(*c); });
    }
  }
  // One read of what has come, waiting up to 50 ms: the bytes, or -1 when
  // the peer closed.
  static long _oku(tcp::socket& c, char* tampon, size_t boy) {
    for (int i = 0; i < 5; ++i) {
      boost::system::error_code e;
      size_t n = c.read_some(boost::asio::buffer(tampon, boy), e);
      if (!e) return static_cast<long>(n);
      if (e != boost::asio::error::would_block && e != boost::asio::error::try_again) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  void _hizmet(tcp::socket& c) {
    int simdi = ++birlikte_;
    int eski = en_cok_.load();
    while (simdi > eski && !en_cok_.compare_exchange_weak(eski, simdi)) {
    }
    std::string istek;
    char tampon[4096];
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (istek.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < son && !dur_) {
      long n = _oku(c, tampon, sizeof tampon);
      if (n < 0) break;
      istek.append(tampon, static_cast<size_t>(n));
    }
    std::string yol = istek.substr(istek.find(' ') + 1);
    yol = yol.substr(0, yol.find(' '));
    Cevap cevap{"HTTP/1.1 404 Yok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
    {
      std::lock_guard<std::mutex> k(m_);
      istekler_.push_back(istek);
      if (auto i = yollar_.find(yol); i != yollar_.end()) cevap = i->second;
    }
    if (cevap.gecikme_ms) std::this_thread::sleep_for(std::chrono::milliseconds(cevap.gecikme_ms));
    boost::system::error_code e;
    if (cevap.sessiz) {
      // Holds the connection until the client gives up or the test ends.
      while (!dur_)
        if (_oku(c, tampon, sizeof tampon) < 0) break;
    } else if (cevap.damla_ms) {
      // The head, then a byte at a time until all is sent, the client
      // leaves or the test ends.
      c.non_blocking(false, e);
      size_t bas = cevap.ham.find("\r\n\r\n");
      bas = bas == std::string::npos ? 0 : bas + 4;
      boost::asio::write(c, boost::asio::buffer(cevap.ham.data(), bas), e);
      for (size_t i = bas; i < cevap.ham.size() && !dur_ && !e; ++i) {
        boost::asio::write(c, boost::asio::buffer(&cevap.ham[i], 1), e);
        std::this_thread::sleep_for(std::chrono::milliseconds(cevap.damla_ms));
      }
    } else {
      c.non_blocking(false, e);
      boost::asio::write(c, boost::asio::buffer(cevap.ham), e);
    }
    --birlikte_;
    c.shutdown(tcp::socket::shutdown_both, e);
    c.close(e);
  }

  boost::asio::io_context ioc_;
  tcp::acceptor dinleyici_{ioc_};
  int port_ = 0;
  std::atomic<bool> dur_{false};
  std::atomic<int> birlikte_{0}, en_cok_{0};
  std::thread kabul_;
  std::mutex m_;
  std::vector<std::thread> isler_;
  std::map<std::string, Cevap> yollar_;
  std::vector<std::string> istekler_;
};
