#pragma once
// A small HTTP server on 127.0.0.1 for the update check's tests: each path
// answers a fixed raw answer (status line, headers and body as given), an
// unknown path 404. It records the requests it read and how many it
// served at once. Connections are served one thread each and closed after
// one answer; the server stops with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
  };

  ManifestSunucusu() {
    s_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s_, 16);
    socklen_t n = sizeof a;
    getsockname(s_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    kabul_ = std::thread([this] { _kabul(); });
  }
  ~ManifestSunucusu() {
    dur_ = true;
    kabul_.join();
    for (auto& t : isler_) t.join();
    close(s_);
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
  void _kabul() {
    while (!dur_) {
      pollfd p{s_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept4(s_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::lock_guard<std::mutex> k(m_);
      isler_.emplace_back([this, c] { _hizmet(c); });
    }
  }
  void _hizmet(int c) {
    int simdi = ++birlikte_;
    int eski = en_cok_.load();
    while (simdi > eski && !en_cok_.compare_exchange_weak(eski, simdi)) {
    }
    std::string istek;
    char tampon[4096];
    auto son = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (istek.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < son && !dur_) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(c, tampon, sizeof tampon);
      if (n <= 0) break;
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
    if (cevap.sessiz) {
      // Holds the connection until the client gives up or the test ends.
      while (!dur_) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(c, tampon, sizeof tampon) <= 0) break;
      }
    } else {
      size_t yazilan = 0;
      while (yazilan < cevap.ham.size()) {
        ssize_t n = send(c, cevap.ham.data() + yazilan, cevap.ham.size() - yazilan, MSG_NOSIGNAL);
        if (n <= 0) break;
        yazilan += static_cast<size_t>(n);
      }
    }
    --birlikte_;
    shutdown(c, SHUT_RDWR);
    close(c);
  }

  int s_ = -1;
  int port_ = 0;
  std::atomic<bool> dur_{false};
  std::atomic<int> birlikte_{0}, en_cok_{0};
  std::thread kabul_;
  std::mutex m_;
  std::vector<std::thread> isler_;
  std::map<std::string, Cevap> yollar_;
  std::vector<std::string> istekler_;
};
