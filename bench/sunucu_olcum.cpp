// Requests per second of GET /api/durum over keep-alive connections from
// several client threads, against a bare Beast server that answers a fixed
// body in the same way (a thread per connection), in the same run. Then
// the cost of the pipeline's own steps, one by one, to show where the
// difference goes.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "istek/ayarlar.h"
#include "istek/json_yaz.h"
#include "istek/oturum.h"
#include "server/durum.h"
#include "server/isleyici.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using saat = std::chrono::steady_clock;

namespace {

// The bare server: Beast's own reader and writer, a fixed body.
class CiplakSunucu {
 public:
  // Port 0 lets the kernel pick a free port, so the number has to be read back once the acceptor
  // is bound. The acceptor is already listening here, so a client that connects before the accept
  // thread runs waits in the backlog.
  CiplakSunucu() : acc_(ioc_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acc_.local_endpoint().port();
    is_ = std::thread([this] { dongu(); });
  }
  ~CiplakSunucu() {
    // Set before the shutdown, which wakes the blocked accept, so that the loop finds the flag up
    // and returns. Without the wake-up the join would wait for another client.
    dur_ = true;
    ::shutdown(acc_.native_handle(), SHUT_RDWR);
    is_.join();
  }
  uint16_t port() const { return port_; }

 private:
  void dongu() {
    for (;;) {
      tcp::socket s(ioc_);
      boost::system::error_code ec;
      acc_.accept(s, ec);
      if (dur_ || ec) return;
      // The socket moves into the thread, which owns it until a read or write fails, for example
      // when the client closes. The lambda is mutable because reading changes the socket.
      std::thread([s = std::move(s)]() mutable {
        // Kept across requests, since a read may take in bytes of the next message and those must
        // still be there for the next round.
        boost::beast::flat_buffer buf;
        boost::system::error_code e;
        for (;;) {
          http::request<http::string_body> istek;
          http::read(s, buf, istek, e);
          if (e) return;
          http::response<http::string_body> c(http::status::ok, istek.version());
          c.set(http::field::server, "Ciplak");
          c.set(http::field::content_type, "application/json; charset=utf-8");
          c.body() = "{\"kurulu\": false, \"surum\": \"1.0.0\", \"kullanici\": null, \"firma\": null, \"bugun\": \"2026-01-01\"}";
          // Sets Content-Length from the body, so the body must be filled in first. istemci finds
          // the end of an answer by that header.
          c.prepare_payload();
          c.keep_alive(istek.keep_alive());
          http::write(s, c, e);
          if (e) return;
        }
      }).detach();
    }
  }
  // Declared before the acceptor because the acceptor is built from it.
  asio::io_context ioc_;
  tcp::acceptor acc_;
  uint16_t port_ = 0;
  std::atomic<bool> dur_{false};
  std::thread is_;
};

// One keep-alive client connection on a plain socket, reading answers by
// their Content-Length.
long istemci(uint16_t port, const std::string& istek, saat::time_point bas, saat::time_point son,
             std::atomic<bool>& hata) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int bir = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    hata = true;
    return 0;
  }
  std::string tampon;
  char k[16384];
  long sayi = 0;
  // One request is in flight at a time, so a thread's rate is limited by the round trip. The
  // deadline is looked at only between requests: one sent just before it is still finished and
  // counted.
  for (;;) {
    const auto t = saat::now();
    if (t >= son) break;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the process. A short write counts as a failure too.
    if (::send(fd, istek.data(), istek.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(istek.size())) {
      hata = true;
      break;
    }
    // Stays npos if the connection fails, because the break below leaves only the inner loop and
    // the outer one needs to know.
    size_t bitis = std::string::npos;
    for (;;) {
      const size_t h = tampon.find("\r\n\r\n");
      if (h != std::string::npos) {
        const size_t u = tampon.find("Content-Length: ");
        const size_t uz = std::strtoul(tampon.c_str() + u + 16, nullptr, 10);
        // The answer may arrive in pieces, so the search restarts after each recv. With the blank
        // line at offset 120 and a length of 95, 120 + 4 + 95 = 219 bytes must be in the buffer.
        if (tampon.size() >= h + 4 + uz) {
          // In "HTTP/1.1 200" the status starts at offset 9. Another status raises the warning
          // flag, but the answer still counts.
          if (tampon.compare(9, 3, "200") != 0) hata = true;
          bitis = h + 4 + uz;
          break;
        }
      }
      const ssize_t n = ::recv(fd, k, sizeof k, 0);
      if (n <= 0) {
        hata = true;
        break;
      }
      tampon.append(k, static_cast<size_t>(n));
    }
    if (bitis == std::string::npos) break;
    tampon.erase(0, bitis);
    // Judged by the time of sending: requests sent during the warm-up are made but not counted.
    if (t >= bas) ++sayi;
  }
  ::close(fd);
  return sayi;
}

// Counting starts 300 ms from now, so that connecting and thread start-up stay out of the figure.
// 240000 answers in 3 s give 80000 per second, summed over the threads.
double olc(uint16_t port, int is_sayisi, double sure) {
  const std::string istek = "GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const auto bas = saat::now() + std::chrono::milliseconds(300);
  const auto son = bas + std::chrono::duration_cast<saat::duration>(std::chrono::duration<double>(sure));
  std::atomic<long> toplam{0};
  std::atomic<bool> hata{false};
  std::vector<std::thread> isler;
  for (int i = 0; i < is_sayisi; ++i)
    isler.emplace_back([&] { toplam += istemci(port, istek, bas, son, hata); });
  for (auto& t : isler) t.join();
  if (hata) std::cerr << "  (uyarı: bazı istekler başarısız oldu)\n";
  return static_cast<double>(toplam) / sure;
}

// A template, so the call to f can be inlined and adds little to very short steps. n must be above
// zero, as it divides the total.
template <class F>
double mikro(int n, F f) {
  const auto t = saat::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::micro>(saat::now() - t).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
  double sure = 3;
  int is_sayisi = 8;
  bool yalniz_polvarine = false;  // --yalniz polvarine: only our server, for a profiler
  // Options are read in pairs of name and value. An unknown pair is skipped and a last name
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--yalniz")) yalniz_polvarine = !std::strcmp(argv[i + 1], "polvarine");
    if (!std::strcmp(argv[i], "--sure")) sure = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--is")) is_sayisi = std::atoi(argv[i + 1]);
  }
  // mkdtemp replaces the six X's in place, so klasor holds the real folder name afterwards.
  std::string klasor = (std::filesystem::temp_directory_path() / "pv_olcum_XXXXXX").string();
  if (!::mkdtemp(klasor.data())) return 1;
  {
    Veritabani db(klasor + "/halvoren.db");
    DB = &db;
    // Must come before ROTALAR.front() below, which needs a filled table.
    rotalari_kaydet();
    Sunucu sunucu(db, "127.0.0.1", 0);
    std::thread t([&] { sunucu.calistir(); });
    CiplakSunucu ciplak;

    std::printf("(SQLite bellek sayacı: %lld bayt)\n", static_cast<long long>(sqlite3_memory_used()));
    std::printf("GET /api/durum, %d istemci iş parçacığı, keep-alive, %.1f s\n", is_sayisi, sure);
    if (yalniz_polvarine) {
      std::printf("  Polvarine    : %10.0f istek/s\n", olc(sunucu.port(), is_sayisi, sure));
      sunucu.durdur();
      t.join();
      DB = nullptr;
      std::filesystem::remove_all(klasor);
      return 0;
    }
    // The two servers take turns and their runs are averaged, so a slow drift of the machine
    // touches both.
    const double c1 = olc(ciplak.port(), is_sayisi, sure);
    const double p1 = olc(sunucu.port(), is_sayisi, sure);
    const double c2 = olc(ciplak.port(), is_sayisi, sure);
    const double p2 = olc(sunucu.port(), is_sayisi, sure);
    const double c = (c1 + c2) / 2, p = (p1 + p2) / 2;
    double tutuculu;
    {
      // The same with one idle connection held open, so that the
      // write-ahead log is not checkpointed and removed by the last close.
      Baglanti tutucu = db.baglan();
      tek(tutucu, "SELECT 1");
      tutuculu = olc(sunucu.port(), is_sayisi, sure);
    }
    std::printf("  çıplak Beast : %10.0f istek/s\n", c);
    std::printf("  Polvarine    : %10.0f istek/s\n", p);
    std::printf("  oran         : %10.3f\n", p / c);
    std::printf("  Polvarine, boşta tutulan bir bağlantıyla: %.0f istek/s (oran %.3f)\n", tutuculu,
                tutuculu / c);

    // The pipeline's steps, alone, on this thread.
    const int N = 20000;
    std::printf("Adımlar (tek iş parçacığı, istek başına µs):\n");
    std::printf("  bağlantı aç + kapat        : %8.2f\n", mikro(N / 10, [&] { Baglanti b = db.baglan(); }));
    Baglanti con = db.baglan();
    std::printf("  SELECT COUNT(*) (açık bağ.) : %8.2f\n",
                mikro(N, [&] { tek(con, "SELECT COUNT(*) FROM kullanici"); }));
    // SQLite reads the schema at a new connection's first query, so this exceeds the sum of the
    // two figures above by about that cost.
    std::printf("  ilk sorgu, yeni bağlantıda : %8.2f\n", mikro(N / 10, [&] {
                  Baglanti b = db.baglan();
                  tek(b, "SELECT COUNT(*) FROM kullanici");
                }));
    std::printf("  commit (boş)               : %8.2f\n", mikro(N, [&] { con.commit(); }));
    std::smatch m;
    const Rota& ilk = ROTALAR.front();
    // A named string because the match results keep iterators into it; regex_match refuses a
    // temporary here.
    std::string yol = "/api/durum";
    std::printf("  rota eşleme (ilk satır)    : %8.2f\n", mikro(N, [&] { std::regex_match(yol, m, ilk.desen); }));
    std::string son_yol = "/api/yok/boyle";
    std::printf("  rota tablosu, eşleşme yok  : %8.2f\n", mikro(N, [&] {
                  // Does not stop at a match, so the patterns of all GET rows are tried.
                  for (const Rota& r : ROTALAR)
                    if (r.metod == "GET") std::regex_match(son_yol, m, r.desen);
                }));
    Json cevap = Json{{"kurulu", false}, {"surum", "1.0.0"}, {"kullanici", nullptr}, {"firma", nullptr},
                      {"bugun", "2026-01-01"}};
    std::printf("  JSON yazımı                : %8.2f\n", mikro(N, [&] { json_metni(cevap); }));
    std::printf("  bugun()                    : %8.2f\n", mikro(N, [&] { bugun(); }));
    // Built once outside the timing, so the figure covers r_durum alone.
    Baglam bag(con, nullptr, {}, Json::object(), {}, std::nullopt);
    std::printf("  r_durum (açık bağ.)        : %8.2f\n", mikro(N, [&] { r_durum(bag); }));
    SunucuAyar ayar;
    Isleyici isl(db, ayar);
    IstekBasi bas;
    bas.metod = "GET";
    bas.hedef = "/api/durum";
    bas.host = "127.0.0.1";
    // Called directly with a hand-filled request, so no socket or HTTP parsing is included.
    std::printf("  Isleyici::isle, tamamı     : %8.2f\n", mikro(N / 10, [&] { isl.isle(bas, ""); }));

    // The thread runs calistir on sunucu by reference, so it is joined before the block ends. The
    // folder is removed only after the block has closed the database objects.
    sunucu.durdur();
    t.join();
  }
  std::filesystem::remove_all(klasor);
  return 0;
}
