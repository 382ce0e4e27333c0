// The socket side of the server on Boost.Beast: accepting, one thread per
// connection, reading requests, writing answers with the common headers.
#include "server/sunucu.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <array>
#include <chrono>
#include <ctime>
#include <iostream>
#include <system_error>
#include <thread>

#include <sqlite3.h>

#include "server/ayarlar.h"
#include "storage/json.h"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// SQLite's memory statistics take one process-wide mutex on every
// allocation; with a connection opened (and its schema parsed) per
// request, connection threads then queue on it. The program reads no such
// statistics, so they are switched off before SQLite starts.
const int _bellek_sayaci_kapali = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

const std::string SUNUCU_BASLIGI = std::string("Polvarine/") + VERSION;

// The HTTP date of this second, formatted once per second per thread.
const std::string& _tarih() {
  thread_local std::time_t son = 0;
  thread_local std::string metin;
  const std::time_t t = std::time(nullptr);
  if (t != son) {
    son = t;
    std::tm g{};
    gmtime_r(&t, &g);
    char k[64];
    std::strftime(k, sizeof k, "%a, %d %b %Y %H:%M:%S GMT", &g);
    metin = k;
  }
  return metin;
}

Gonderi _duz(int kod, const char* metin) {
  Gonderi c = Isleyici::gonder(kod, metin, "text/plain; charset=utf-8");
  c.kapat = true;
  return c;
}

bool _baglanti_hatasi(const boost::system::error_code& ec) {
  return ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::connection_aborted || ec == asio::error::broken_pipe ||
         ec == asio::error::not_connected || ec == asio::error::bad_descriptor ||
         ec == asio::error::operation_aborted || ec == asio::error::shut_down ||
         ec == http::error::end_of_stream || ec == http::error::partial_message;
}

}  // namespace

struct Sunucu::Ic {
  Ic(Veritabani& db_, SunucuAyar a) : db(db_), ayar(std::move(a)), acc(ioc) {}

  Veritabani& db;
  const SunucuAyar ayar;
  asio::io_context ioc;
  tcp::acceptor acc;

  std::mutex mu;
  std::condition_variable cv;
  std::set<int> soketler;  // open connections, to end them on stop
  int aktif = 0;           // connection threads still running
  bool duruyor = false;
  bool calisiyor = false;
  bool dinliyor = false;

  // After an answer that refuses a request whose body is left unread:
  // end our side, then take in (and drop) what the client still sends for
  // a short while, so that closing does not reset the connection before
  // the client has read the answer.
  static void kapat_bekle(tcp::socket& s) {
    boost::system::error_code ec;
    s.shutdown(tcp::socket::shutdown_send, ec);
    const int fd = s.native_handle();
    timeval tv{0, 200 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char cop[65536];
    size_t toplam = 0;
    while (std::chrono::steady_clock::now() < son && toplam < (16u << 20)) {
      const ssize_t n = ::recv(fd, cop, sizeof cop, 0);
      if (n <= 0) break;
      toplam += static_cast<size_t>(n);
    }
  }

  void yaz(tcp::socket& s, const Gonderi& c, bool kapat, const std::string& ip,
           const std::string& istek_satiri) {
    std::string b;
    b.reserve(256 + c.ek.size() * 64);
    b.append("HTTP/1.1 ").append(std::to_string(c.kod)).append(" ");
    const auto neden = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(c.kod)));
    b.append(neden.data(), neden.size());
    b.append("\r\nServer: ").append(SUNUCU_BASLIGI);
    b.append("\r\nDate: ").append(_tarih());
    b.append("\r\nContent-Type: ").append(c.tip);
    b.append("\r\nContent-Length: ").append(std::to_string(c.govde.size()));
    b.append("\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n");
    for (const auto& [ad, deger] : c.ek) b.append(ad).append(": ").append(deger).append("\r\n");
    if (kapat) b.append("Connection: close\r\n");
    b.append("\r\n");
    const std::array<asio::const_buffer, 2> parcalar{asio::buffer(b), asio::buffer(c.govde)};
    asio::write(s, parcalar);
    if (ayar.ayrintili)
      std::cerr << ip << " - \"" << istek_satiri << "\" " << c.kod << " -" << std::endl;
  }

  // Serves the requests of one connection one after another.
  void hizmet(tcp::socket& s) {
    boost::system::error_code ec;
    const auto uc = s.remote_endpoint(ec);
    const std::string ip = ec ? std::string() : uc.address().to_string();
    Isleyici isl(db, ayar);
    boost::beast::flat_buffer buf;
    for (;;) {
      http::request_parser<http::string_body> p;
      p.header_limit(16 * 1024);
      p.body_limit(EN_BUYUK_GOVDE);
      http::read_header(s, buf, p, ec);
      if (ec == http::error::body_limit) {
        yaz(s, Isleyici::json(Json{{"hata", "İstek çok büyük"}}, 413), true, ip, "-");
        kapat_bekle(s);
        return;
      }
      if (ec) {
        if (_baglanti_hatasi(ec)) return;
        if (ec.category() == http::make_error_code(http::error::bad_method).category())
          yaz(s, _duz(400, "400 Bad Request\n"), true, ip, "-");
        return;
      }
      auto& istek = p.get();
      const std::string metod(istek.method_string());
      std::string satir = metod + " " + std::string(istek.target()) +
                          (istek.version() == 10 ? " HTTP/1.0" : " HTTP/1.1");
      if (metod != "GET" && metod != "POST" && metod != "PUT" && metod != "DELETE") {
        yaz(s, _duz(501, "501 Not Implemented\n"), true, ip, satir);
        kapat_bekle(s);
        return;
      }
      IstekBasi bas;
      bas.metod = metod;
      bas.hedef = std::string(istek.target());
      bas.ip = ip;
      auto basligi = [&](auto ad) -> std::optional<std::string> {
        auto it = istek.find(ad);
        if (it == istek.end()) return std::nullopt;
        return std::string(it->value());
      };
      bas.cerez = basligi(http::field::cookie);
      bas.yazma = basligi(YAZMA_BASLIGI);
      bas.host = basligi(http::field::host);
      if (auto c = isl.on_denetim(bas, p.content_length().value_or(0))) {
        yaz(s, *c, true, ip, satir);
        kapat_bekle(s);
        return;
      }
      if (!p.is_done()) {
        auto e = istek.find(http::field::expect);
        if (e != istek.end() && boost::beast::iequals(e->value(), "100-continue"))
          asio::write(s, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")));
        http::read(s, buf, p, ec);
        if (ec == http::error::body_limit) {
          yaz(s, Isleyici::json(Json{{"hata", "İstek çok büyük"}}, 413), true, ip, satir);
          kapat_bekle(s);
          return;
        }
        if (ec) return;
      }
      const bool surdur = istek.keep_alive();
      const Gonderi c = isl.isle(bas, std::move(istek.body()));
      const bool kapat = !surdur || c.kapat;
      yaz(s, c, kapat, ip, satir);
      if (kapat) return;
    }
  }

  // The body of a connection thread. The socket is destroyed before the
  // thread reports itself done, since its service belongs to `ioc`, which
  // may be gone as soon as the last thread has reported.
  void baglanti(std::unique_ptr<tcp::socket> sp) {
    const int fd = sp->native_handle();
    try {
      hizmet(*sp);
    } catch (const boost::system::system_error& e) {
      if (!_baglanti_hatasi(e.code()) && ayar.ayrintili)
        std::cerr << "Bağlantı hatası: " << e.what() << std::endl;
    } catch (const std::exception& e) {
      if (ayar.ayrintili) std::cerr << "Bağlantı hatası: " << e.what() << std::endl;
    }
    {
      std::lock_guard<std::mutex> k(mu);
      soketler.erase(fd);
    }
    boost::system::error_code ec;
    sp->shutdown(tcp::socket::shutdown_both, ec);
    sp->close(ec);
    sp.reset();
    std::lock_guard<std::mutex> k(mu);
    --aktif;
    cv.notify_all();
  }
};

Sunucu::Sunucu(Veritabani& db, const std::string& adres, uint16_t port, SunucuAyar ayar)
    : ic_(std::make_unique<Ic>(db, std::move(ayar))) {
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address(adres, ec);
  if (ec) throw std::system_error(ec.value(), std::generic_category(), "Geçersiz adres: " + adres);
  const tcp::endpoint uc(ip, port);
  auto& acc = ic_->acc;
  acc.open(uc.protocol(), ec);
  // On Linux this never lets a second socket listen on a busy port; it
  // only allows binding over the TIME-WAIT sockets of an earlier run.
  if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acc.bind(uc, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code yok;
    acc.close(yok);
    throw std::system_error(ec.value(), std::generic_category(),
                            adres + ":" + std::to_string(port) + " dinlenemiyor");
  }
  port_ = acc.local_endpoint().port();
  ic_->dinliyor = true;
}

Sunucu::~Sunucu() { kapat(); }

void Sunucu::calistir() {
  Ic& ic = *ic_;
  {
    std::lock_guard<std::mutex> k(ic.mu);
    if (ic.duruyor || !ic.dinliyor || ic.calisiyor) return;
    ic.calisiyor = true;
  }
  for (;;) {
    auto s = std::make_unique<tcp::socket>(ic.ioc);
    boost::system::error_code ec;
    ic.acc.accept(*s, ec);
    std::unique_lock<std::mutex> k(ic.mu);
    if (ic.duruyor) break;
    if (ec) {
      if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor ||
          ec == asio::error::invalid_argument)
        break;
      k.unlock();
      // Out of descriptors and the like: let connections end, then go on.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    const int fd = s->native_handle();
    ic.soketler.insert(fd);
    ++ic.aktif;
    k.unlock();
    try {
      std::thread([&ic, s = std::move(s)]() mutable { ic.baglanti(std::move(s)); }).detach();
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> k2(ic.mu);
      ic.soketler.erase(fd);
      --ic.aktif;
    }
  }
  // Stopping: close the listening socket, end every connection and wait
  // for their threads.
  std::unique_lock<std::mutex> k(ic.mu);
  boost::system::error_code ec;
  ic.acc.close(ec);
  ic.dinliyor = false;
  for (int fd : ic.soketler) ::shutdown(fd, SHUT_RDWR);
  ic.cv.wait(k, [&] { return ic.aktif == 0; });
  ic.calisiyor = false;
  ic.cv.notify_all();
}

void Sunucu::durdur() {
  Ic& ic = *ic_;
  std::unique_lock<std::mutex> k(ic.mu);
  ic.duruyor = true;
  if (ic.dinliyor) ::shutdown(ic.acc.native_handle(), SHUT_RDWR);
  for (int fd : ic.soketler) ::shutdown(fd, SHUT_RDWR);
  ic.cv.wait(k, [&] { return !ic.calisiyor; });
}

void Sunucu::kapat() {
  durdur();
  Ic& ic = *ic_;
  std::lock_guard<std::mutex> k(ic.mu);
  if (ic.dinliyor) {
    boost::system::error_code ec;
    ic.acc.close(ec);
    ic.dinliyor = false;
  }
}
