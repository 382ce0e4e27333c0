// The socket side of the server on Boost.Beast: accepting, one thread per
// connection, reading requests, writing answers with the common headers.
#include "server/sunucu.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>
#include <thread>

#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "istek/ayarlar.h"
#include "storage/gecici_dosya.h"
#include "storage/json.h"
#include "storage/yol.h"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// The few socket calls made on the native handle, for both systems.
#ifdef _WIN32
using Soket = SOCKET;
// Ends both directions; a shutdown alone does not end a receive that
// another thread is blocked in here, so that receive is cancelled too.
void _kes(Soket fd) {
  ::shutdown(fd, SD_BOTH);
  ::CancelIoEx(reinterpret_cast<HANDLE>(fd), nullptr);
}
int _hata_no() { return WSAGetLastError(); }
bool _kesildi(int e) { return e == WSAEINTR; }
bool _bekletir(int e) { return e == WSAEWOULDBLOCK || e == WSAETIMEDOUT; }
// Socket time-outs are whole milliseconds here (0 would mean none).
void _sure_koy(Soket fd, int secenek, int64_t us) {
  const DWORD ms = static_cast<DWORD>(std::clamp<int64_t>((us + 999) / 1000, 1, 0x7fffffff));
  ::setsockopt(fd, SOL_SOCKET, secenek, reinterpret_cast<const char*>(&ms), sizeof ms);
}
int64_t _al(Soket fd, void* p, size_t n) {
  return ::recv(fd, static_cast<char*>(p), static_cast<int>(std::min<size_t>(n, 1u << 30)), 0);
}
#else
using Soket = int;
void _kes(Soket fd) { ::shutdown(fd, SHUT_RDWR); }
int _hata_no() { return errno; }
bool _kesildi(int e) { return e == EINTR; }
bool _bekletir(int e) { return e == EAGAIN || e == EWOULDBLOCK; }
void _sure_koy(Soket fd, int secenek, int64_t us) {
  timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
  ::setsockopt(fd, SOL_SOCKET, secenek, &tv, sizeof tv);
}
int64_t _al(Soket fd, void* p, size_t n) { return ::recv(fd, p, n, 0); }
#endif

// SQLite's memory statistics take one process-wide mutex on every
// allocation; with a connection opened (and its schema parsed) per
// request, connection threads then queue on it. The program reads no such
// statistics, so they are switched off before SQLite starts.
const int _bellek_sayaci_kapali = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

const std::string SUNUCU_BASLIGI = std::string("Polvarine/") + VERSION;

// The HTTP date of this second, formatted once per second per thread. Kept
// in plain characters: a thread-local object with a destructor is freed
// twice when its thread ends under mingw-w64's thread-local storage.
std::string_view _tarih() {
  thread_local std::time_t son = 0;
  thread_local char metin[64];
  thread_local size_t uzunluk = 0;
  const std::time_t t = std::time(nullptr);
  if (t != son) {
    son = t;
    std::tm g{};
    gmtime_r(&t, &g);
    uzunluk = std::strftime(metin, sizeof metin, "%a, %d %b %Y %H:%M:%S GMT", &g);
  }
  return {metin, uzunluk};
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
         ec == asio::error::timed_out || ec == http::error::end_of_stream ||
         ec == http::error::partial_message;
}

using saat = std::chrono::steady_clock;

// The socket of one connection read and written against a deadline:
// synchronous socket calls know no deadline of their own, so every read
// and write first waits with poll() for at most the time left, then moves
// what the socket can take without blocking. The time allowed is `pay`
// from the start plus one second for every `hiz` bytes moved since, so a
// peer that keeps at least that rate is never cut off.
// Meets Beast's synchronous read-stream requirements.
class SureliAkis {
 public:
  explicit SureliAkis(tcp::socket& s) : fd_(s.native_handle()) {}

  void sure(saat::duration pay, uint64_t hiz) {
    bas_ = saat::now();
    pay_ = pay;
    hiz_ = hiz;
    tasinan_ = 0;
  }

  template <class Tamponlar>
  size_t read_some(const Tamponlar& t) {
    boost::system::error_code ec;
    const size_t n = read_some(t, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <class Tamponlar>
  size_t read_some(const Tamponlar& t, boost::system::error_code& ec) {
    for (auto it = asio::buffer_sequence_begin(t); it != asio::buffer_sequence_end(t); ++it) {
      const asio::mutable_buffer b = *it;
      if (b.size() > 0) return oku(b.data(), b.size(), ec);
    }
    ec = {};
    return 0;
  }

  // Writes every byte of the pieces, or throws. The pieces go out in one
  // gathered write, so that a small answer is one segment on the wire
  // (two writes would meet the peer's delayed acknowledgement).
  void yaz(std::initializer_list<std::string_view> parcalar) {
#ifdef _WIN32
    // A blocking gathered send whose socket time-out is the time left.
    std::vector<WSABUF> v;
    for (std::string_view p : parcalar)
      if (!p.empty()) v.push_back(WSABUF{static_cast<ULONG>(p.size()), const_cast<char*>(p.data())});
    size_t i = 0;
    while (i < v.size()) {
      boost::system::error_code ec;
      const auto kalan = bitis() - saat::now();
      if (kalan <= saat::duration::zero()) throw boost::system::system_error(asio::error::timed_out);
      _sure_koy(fd_, SO_SNDTIMEO, std::chrono::duration_cast<std::chrono::microseconds>(kalan).count() + 1);
      DWORD n = 0;
      if (::WSASend(fd_, v.data() + i, static_cast<DWORD>(v.size() - i), &n, 0, nullptr, nullptr) == 0) {
        tasinan_ += n;
        size_t kalan_bayt = n;
        while (i < v.size() && kalan_bayt >= v[i].len) kalan_bayt -= v[i++].len;
        if (i < v.size()) {
          v[i].buf += kalan_bayt;
          v[i].len -= static_cast<ULONG>(kalan_bayt);
        }
        continue;
      }
      const int e = _hata_no();
      if (_kesildi(e)) continue;
      if (e == WSAETIMEDOUT) throw boost::system::system_error(asio::error::timed_out);
      throw boost::system::system_error(boost::system::error_code(e, asio::error::get_system_category()));
    }
#else
    std::vector<iovec> v;
    for (std::string_view p : parcalar)
      if (!p.empty()) v.push_back(iovec{const_cast<char*>(p.data()), p.size()});
    size_t i = 0;
    while (i < v.size()) {
      msghdr m{};
      m.msg_iov = v.data() + i;
      m.msg_iovlen = v.size() - i;
      const ssize_t n = ::sendmsg(fd_, &m, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        tasinan_ += static_cast<uint64_t>(n);
        size_t kalan = static_cast<size_t>(n);
        while (i < v.size() && kalan >= v[i].iov_len) kalan -= v[i++].iov_len;
        if (i < v.size()) {
          v[i].iov_base = static_cast<char*>(v[i].iov_base) + kalan;
          v[i].iov_len -= kalan;
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      boost::system::error_code ec;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        ec.assign(errno, asio::error::get_system_category());
      else
        bekle(POLLOUT, ec);
      if (ec) throw boost::system::system_error(ec);
    }
#endif
  }

 private:
  // A blocking read whose socket time-out is the time left (set again
  // only when that has shrunk noticeably, so that a connection that is
  // served quickly costs no extra system call).
  size_t oku(void* p, size_t n, boost::system::error_code& ec) {
    for (;;) {
      const auto kalan = bitis() - saat::now();
      if (kalan <= saat::duration::zero()) {
        ec = asio::error::timed_out;
        return 0;
      }
      if (ayarli_ == saat::duration::zero() || kalan < ayarli_ - std::chrono::milliseconds(20) ||
          kalan > ayarli_ + std::chrono::seconds(1)) {
        _sure_koy(fd_, SO_RCVTIMEO, std::chrono::duration_cast<std::chrono::microseconds>(kalan).count() + 1);
        ayarli_ = kalan;
      }
      const int64_t r = _al(fd_, p, n);
      if (r > 0) {
        tasinan_ += static_cast<uint64_t>(r);
        ec = {};
        return static_cast<size_t>(r);
      }
      if (r == 0) {
        ec = asio::error::eof;
        return 0;
      }
      const int e = _hata_no();
      if (_kesildi(e)) continue;
      if (!_bekletir(e)) {
        ec.assign(e, asio::error::get_system_category());
        return 0;
      }
      ayarli_ = saat::duration::zero();  // spent: the next turn sets the time left
    }
  }

  saat::time_point bitis() const {
    auto b = bas_ + pay_;
    if (hiz_ > 0)
      b += std::chrono::duration_cast<saat::duration>(
          std::chrono::duration<double>(static_cast<double>(tasinan_) / static_cast<double>(hiz_)));
    return b;
  }

#ifndef _WIN32
  bool bekle(short olay, boost::system::error_code& ec) {
    for (;;) {
      const auto kalan = bitis() - saat::now();
      if (kalan <= saat::duration::zero()) {
        ec = asio::error::timed_out;
        return false;
      }
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(kalan).count();
      pollfd p{fd_, olay, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(ms, 60000)));
      if (r > 0) {
        ec = {};
        return true;
      }
      if (r < 0 && errno != EINTR) {
        ec.assign(errno, asio::error::get_system_category());
        return false;
      }
    }
  }

#endif

  Soket fd_;
  saat::time_point bas_ = saat::now();
  saat::duration pay_{};
  uint64_t hiz_ = 0;
  uint64_t tasinan_ = 0;
  saat::duration ayarli_{};  // the socket's receive time-out as last set
};

// Bodies and answers from this size on are worth a trim afterwards.
constexpr size_t BUYUK_ISTEK = 1u << 20;

bool _esit_harfsiz(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view _kirp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A "Content-Length" header with an empty value counts as 0, where the
// HTTP parser would refuse the request: such lines are rewritten in the
// buffered header, which ends at `son`.
void _bos_uzunlugu_duzelt(boost::beast::flat_buffer& buf, size_t son) {
  const std::string_view v(static_cast<const char*>(buf.data().data()), buf.size());
  std::string yeni;
  bool degisti = false;
  size_t i = 0;
  while (i < son) {
    size_t e = v.find("\r\n", i);
    if (e == std::string_view::npos || e > son) e = son;
    const std::string_view satir = v.substr(i, e - i);
    const size_t iki = satir.find(':');
    if (i > 0 && iki != std::string_view::npos && _esit_harfsiz(satir.substr(0, iki), "content-length") &&
        _kirp(satir.substr(iki + 1)).empty()) {
      yeni.append("Content-Length: 0");
      degisti = true;
    } else {
      yeni.append(satir);
    }
    if (e < son) yeni.append("\r\n");
    i = e + 2;
  }
  if (!degisti) return;
  yeni.append(v.substr(son));
  buf.consume(buf.size());
  auto hedef = buf.prepare(yeni.size());
  std::memcpy(hedef.data(), yeni.data(), yeni.size());
  buf.commit(yeni.size());
}

const char* const DISK_HATASI =
    "Disk okunurken ya da yazılırken hata oluştu, kayıt yapılamadı. Diski denetleyip yeniden deneyin.";

// The file a raw request body is written to, in the system's temporary
// folder; removed with this object.
struct GeciciGovde {
  GeciciGovde() : yol(gecici_dosya(std::filesystem::temp_directory_path(), "polvarine_govde_", ".tmp")) {}
  ~GeciciGovde() {
    std::error_code ec;
    std::filesystem::remove(dosya_yolu(yol), ec);
  }
  GeciciGovde(const GeciciGovde&) = delete;
  GeciciGovde& operator=(const GeciciGovde&) = delete;
  std::string yol;
};

// Reads until the buffer holds a whole header (up to the blank line), at
// most `sinir` bytes of it, or a bare line feed that the parser is to
// refuse. Only time-outs and socket errors fail.
bool _baslik_oku(SureliAkis& a, boost::beast::flat_buffer& buf, size_t sinir, boost::system::error_code& ec) {
  size_t bakilan = 0;
  for (;;) {
    const std::string_view v(static_cast<const char*>(buf.data().data()), buf.size());
    for (size_t i = bakilan; i < v.size(); ++i) {
      if (v[i] != '\n') continue;
      if (i == 0 || v[i - 1] != '\r') return true;  // the parser refuses it
      if (i >= 3 && v.compare(i - 3, 4, "\r\n\r\n") == 0) {
        _bos_uzunlugu_duzelt(buf, i + 1);
        return true;
      }
    }
    bakilan = v.size();
    if (v.size() > sinir) return true;  // the parser reports the header limit
    const size_t n = a.read_some(buf.prepare(4096), ec);
    if (ec) return false;
    buf.commit(n);
  }
}

}  // namespace

std::vector<std::string> makine_adlari() {
  std::vector<std::string> adlar;
  auto ekle = [&adlar](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (!s.empty() && std::find(adlar.begin(), adlar.end(), s) == adlar.end()) adlar.push_back(std::move(s));
  };
  char ad[256] = {};
  if (::gethostname(ad, sizeof ad - 1) != 0 || !ad[0]) return adlar;
  const std::string kisa(ad);
  ekle(kisa);
  ekle(kisa + ".local");
  addrinfo ipucu{};
  ipucu.ai_flags = AI_CANONNAME;
  ipucu.ai_socktype = SOCK_STREAM;
  addrinfo* sonuc = nullptr;
  if (::getaddrinfo(kisa.c_str(), nullptr, &ipucu, &sonuc) == 0) {
    if (sonuc && sonuc->ai_canonname) ekle(sonuc->ai_canonname);
    ::freeaddrinfo(sonuc);
  }
  return adlar;
}

struct Sunucu::Ic {
  Ic(Veritabani& db_, SunucuAyar a) : db(db_), ayar(hazirla(std::move(a))), acc(ioc) {}
  ~Ic() {
    {
      std::lock_guard<std::mutex> k(birak_mu);
      birak_dur = true;
    }
    birak_cv.notify_all();
    if (birakici.joinable()) birakici.join();
  }
  Ic(const Ic&) = delete;
  Ic& operator=(const Ic&) = delete;

  // Gives the memory that large bodies and answers took back to the
  // system once a burst of them is over (quiet for BIRAKMA_SESSIZLIGI).
  // glibc keeps freed memory in its arenas, one per thread that ever
  // allocated, so a burst would otherwise leave the process hundreds of MB
  // larger for good; a trim walks every arena, so it runs on a thread of
  // its own, never on a request's. Elsewhere the allocator returns large
  // blocks by itself.
  static constexpr std::chrono::milliseconds BIRAKMA_SESSIZLIGI{200};
  std::mutex birak_mu;
  std::condition_variable birak_cv;
  bool birak_bekliyor = false, birak_dur = false;
  saat::time_point birak_son{};
  std::thread birakici;
  void buyuk_istek_bitti() {
#if defined(__GLIBC__)
    {
      std::lock_guard<std::mutex> k(birak_mu);
      birak_son = saat::now();
      birak_bekliyor = true;
      if (!birakici.joinable()) {
        try {
          birakici = std::thread([this] { bellegi_birak(); });
        } catch (const std::exception&) {
          birak_bekliyor = false;
        }
      }
    }
    birak_cv.notify_all();
#endif
  }
  void bellegi_birak() {
#if defined(__GLIBC__)
    std::unique_lock<std::mutex> k(birak_mu);
    for (;;) {
      birak_cv.wait(k, [&] { return birak_bekliyor || birak_dur; });
      while (!birak_dur && saat::now() < birak_son + BIRAKMA_SESSIZLIGI)
        birak_cv.wait_until(k, birak_son + BIRAKMA_SESSIZLIGI);
      if (birak_dur) return;
      birak_bekliyor = false;
      k.unlock();
      ::malloc_trim(0);
      k.lock();
    }
#endif
  }

  static SunucuAyar hazirla(SunucuAyar a) {
    if (a.lan && a.makine_adlari.empty()) a.makine_adlari = makine_adlari();
    return a;
  }

  // What the acceptor knows of a connection: whether it is waiting for a
  // request (idle, or its header still arriving) and since when, and
  // whether it has been told to make room for a newcomer.
  // Its own thread writes the first two without the lock.
  struct Durum {
    std::atomic<int64_t> beri{saat::now().time_since_epoch().count()};
    std::atomic<bool> bekliyor{true};
    bool kovuldu = false;  // under `mu`
    void bekliyor_ol(bool b) {
      if (b) beri.store(saat::now().time_since_epoch().count(), std::memory_order_relaxed);
      // Sequentially consistent with `bitiyor`: a connection that turns idle
      // while the server stops either sees the stop or is cut by it.
      bekliyor.store(b);
    }
  };

  Veritabani& db;
  const SunucuAyar ayar;
  asio::io_context ioc;
  tcp::acceptor acc;

  std::mutex mu;
  std::condition_variable cv;
  std::map<Soket, Durum> soketler;  // open connections, to end them on stop
  int aktif = 0;                  // connection threads still running
  int kovulan = 0;                // of them, told to close and not gone yet
  bool duruyor = false;
  // Set with `duruyor`, read by connection threads without the lock: a
  // connection ends instead of waiting for its next request.
  std::atomic<bool> bitiyor{false};
  bool calisiyor = false;
  bool dinliyor = false;

  // After an answer that refuses a request whose body is left unread:
  // end our side, then take in (and drop) what the client still sends for
  // a short while, so that closing does not reset the connection before
  // the client has read the answer.
  static void kapat_bekle(tcp::socket& s) {
    boost::system::error_code ec;
    s.shutdown(tcp::socket::shutdown_send, ec);
    const Soket fd = s.native_handle();
    _sure_koy(fd, SO_RCVTIMEO, 200 * 1000);
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char cop[65536];
    size_t toplam = 0;
    while (std::chrono::steady_clock::now() < son && toplam < (16u << 20)) {
      const int64_t n = _al(fd, cop, sizeof cop);
      if (n <= 0) break;
      toplam += static_cast<size_t>(n);
    }
  }

  void yaz(SureliAkis& a, const Gonderi& c, bool kapat, const std::string& ip,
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
    a.sure(ayar.baslik_suresi, ayar.en_az_hiz);
    a.yaz({b, c.govde});
    if (ayar.ayrintili)
      std::cerr << ip << " - \"" << istek_satiri << "\" " << c.kod << " -" << std::endl;
  }

  // A refusal that ends the connection. While what the client still sends
  // is taken in, the connection counts as waiting, so that a newcomer at
  // the cap may have its place.
  void reddet(SureliAkis& a, tcp::socket& s, Durum& durum, const Gonderi& c, const std::string& ip,
              const std::string& satir) {
    yaz(a, c, true, ip, satir);
    durum.bekliyor_ol(true);
    kapat_bekle(s);
  }

  // The connections of each client address that are in the middle of
  // receiving a body, by kind (see ADRES_OTURUMLU_PAYI). Under `mu`.
  struct AdresPayi {
    int oturumlu = 0, anonim = 0, anonim_buyuk = 0;
  };
  std::map<std::string, AdresPayi> adresler;

  // Takes one place of the address's share; false when it is used up.
  bool pay_al(const std::string& ip, bool oturumlu, bool buyuk) {
    std::lock_guard<std::mutex> k(mu);
    AdresPayi& p = adresler[ip];
    bool tamam;
    if (oturumlu) {
      tamam = p.oturumlu < ayar.adres_oturumlu_payi;
      if (tamam) ++p.oturumlu;
    } else {
      tamam = p.anonim < ayar.adres_anonim_payi && (!buyuk || p.anonim_buyuk < ayar.adres_anonim_buyuk_payi);
      if (tamam) {
        ++p.anonim;
        if (buyuk) ++p.anonim_buyuk;
      }
    }
    if (p.oturumlu == 0 && p.anonim == 0) adresler.erase(ip);
    return tamam;
  }
  void pay_birak(const std::string& ip, bool oturumlu, bool buyuk) {
    std::lock_guard<std::mutex> k(mu);
    auto it = adresler.find(ip);
    if (it == adresler.end()) return;
    AdresPayi& p = it->second;
    if (oturumlu) {
      --p.oturumlu;
    } else {
      --p.anonim;
      if (buyuk) --p.anonim_buyuk;
    }
    if (p.oturumlu == 0 && p.anonim == 0) adresler.erase(it);
  }
  // A place held while a body arrives, given back with this object.
  struct PayTutucu {
    Ic* ic = nullptr;
    std::string ip;
    bool oturumlu = false, buyuk = false;
    PayTutucu() = default;
    PayTutucu(const PayTutucu&) = delete;
    PayTutucu& operator=(const PayTutucu&) = delete;
    ~PayTutucu() { birak(); }
    void birak() {
      if (ic) ic->pay_birak(ip, oturumlu, buyuk);
      ic = nullptr;
    }
  };

  // The program-wide budget of body bytes held and parsed at once
  // (SunucuAyar::ayristirma_butcesi).
  std::mutex butce_mu;
  std::condition_variable butce_cv;
  uint64_t butce_kullanilan = 0;

  // Takes `n` bytes of the budget, waiting up to the set time for room; a
  // body larger than the whole budget waits for it to be empty. False when
  // no room came.
  bool butce_al(uint64_t n) {
    n = std::min(n, ayar.ayristirma_butcesi);
    std::unique_lock<std::mutex> k(butce_mu);
    if (!butce_cv.wait_for(k, ayar.butce_beklemesi,
                           [&] { return butce_kullanilan + n <= ayar.ayristirma_butcesi; }))
      return false;
    butce_kullanilan += n;
    return true;
  }
  void butce_birak(uint64_t n) {
    n = std::min(n, ayar.ayristirma_butcesi);
    {
      std::lock_guard<std::mutex> k(butce_mu);
      butce_kullanilan -= n;
    }
    butce_cv.notify_all();
  }
  // Bytes of the budget held until the request's body and tree are gone.
  struct ButceTutucu {
    Ic* ic = nullptr;
    uint64_t n = 0;
    ButceTutucu() = default;
    ButceTutucu(const ButceTutucu&) = delete;
    ButceTutucu& operator=(const ButceTutucu&) = delete;
    ~ButceTutucu() { birak(); }
    void birak() {
      if (ic) ic->butce_birak(n);
      ic = nullptr;
    }
  };

  // What one connection keeps from request to request: its socket and the
  // acceptor's record of it, the peer's address, the handler, the stream
  // with its deadline and the bytes read ahead of the next request.
  struct Kanal {
    Kanal(tcp::socket& s_, Durum& durum_, Veritabani& db, const SunucuAyar& ayar)
        : s(s_), durum(durum_), ip(adres(s_)), isl(db, ayar), a(s_) {}
    static std::string adres(tcp::socket& s) {
      boost::system::error_code ec;
      const auto uc = s.remote_endpoint(ec);
      return ec ? std::string() : uc.address().to_string();
    }
    tcp::socket& s;
    Durum& durum;
    const std::string ip;
    Isleyici isl;
    SureliAkis a;
    boost::beast::flat_buffer buf;
    const Gonderi cok_buyuk = Isleyici::json(Json{{"hata", "İstek çok büyük"}}, 413);
  };

  // One request from its head to its answer. A request that ends early
  // gives back what it holds in the reverse order of these members: the
  // raw body's file, then the budget, then the share.
  struct Istek {
    http::request_parser<http::string_body> p;
    std::string satir;  // the request line, for the log
    IstekBasi bas;
    PayTutucu pay;
    ButceTutucu butce;
    bool surdur = false;  // the client keeps the connection open
    std::string govde;
    std::optional<GeciciGovde> ham_dosya;
  };

  // reddet() on the connection `k`.
  void reddet(Kanal& k, const Gonderi& c, const std::string& satir) {
    reddet(k.a, k.s, k.durum, c, k.ip, satir);
  }

  // The answer of a request that finds no room in its address's share or
  // in the parse budget.
  static const Gonderi& mesgul() {
    static const Gonderi c = [] {
      Gonderi g = Isleyici::json(Json{{"hata", "Sunucu şu an çok meşgul, lütfen biraz sonra yeniden deneyin."}}, 503);
      g.kapat = true;
      return g;
    }();
    return c;
  }

  // Marks the connection as waiting and, after the first request, waits
  // for the first bytes of the next one. False when the connection ends:
  // the server stops, the client closes it or stays idle too long.
  bool siradakini_bekle(Kanal& k, bool ilk) {
    k.durum.bekliyor_ol(true);
    if (bitiyor.load()) return false;
    // Idle between requests: the next one must begin in time.
    if (k.buf.size() == 0 && !ilk) {
      boost::system::error_code ec;
      k.a.sure(ayar.bosta_suresi, 0);
      const size_t n = k.a.read_some(k.buf.prepare(4096), ec);
      if (ec) return false;
      k.buf.commit(n);
    }
    return true;
  }

  // Reads and parses the header within its time; the connection is busy
  // from then on. False when the connection ends: a header past the size
  // limit (413), a malformed one (400, or nothing for a broken
  // connection), a time-out.
  bool basligi_oku(Kanal& k, Istek& i) {
    boost::system::error_code ec;
    k.a.sure(ayar.baslik_suresi, 0);
    constexpr size_t BASLIK_SINIRI = 16 * 1024;
    if (!_baslik_oku(k.a, k.buf, BASLIK_SINIRI, ec)) return false;
    i.p.header_limit(BASLIK_SINIRI);
    i.p.body_limit(EN_BUYUK_GOVDE);
    http::read_header(k.a, k.buf, i.p, ec);
    k.durum.bekliyor_ol(false);
    if (ec == http::error::body_limit) {
      reddet(k, k.cok_buyuk, "-");
      return false;
    }
    if (ec) {
      if (_baglanti_hatasi(ec)) return false;
      if (ec.category() == http::make_error_code(http::error::bad_method).category())
        yaz(k.a, _duz(400, "400 Bad Request\n"), true, k.ip, "-");
      return false;
    }
    return true;
  }

  // Checks the head in this order: the method (501), the body's framing
  // (501), the Host (400), then the handler's checks before any body
  // (on_denetim); fills i.satir and i.bas. False after a refusal, which
  // ends the connection.
  bool basligi_denetle(Kanal& k, Istek& i) {
    auto& istek = i.p.get();
    const std::string metod(istek.method_string());
    i.satir = metod + " " + std::string(istek.target()) + (istek.version() == 10 ? " HTTP/1.0" : " HTTP/1.1");
    if (metod != "GET" && metod != "POST" && metod != "PUT" && metod != "DELETE") {
      reddet(k, _duz(501, "501 Not Implemented\n"), i.satir);
      return false;
    }
    // A body is framed by its length or by a single "chunked" coding;
    // any other coding is one this server cannot read.
    int kodlama = 0;
    bool parcali = true;
    for (const auto& f : istek)
      if (f.name() == http::field::transfer_encoding) {
        ++kodlama;
        parcali = parcali && _esit_harfsiz(_kirp(std::string_view(f.value().data(), f.value().size())), "chunked");
      }
    if (kodlama > 1 || (kodlama == 1 && !parcali)) {
      reddet(k, _duz(501, "501 Not Implemented\n"), i.satir);
      return false;
    }
    IstekBasi& bas = i.bas;
    bas.metod = metod;
    bas.hedef = std::string(istek.target());
    bas.ip = k.ip;
    auto basligi = [&](auto ad) -> std::optional<std::string> {
      auto it = istek.find(ad);
      if (it == istek.end()) return std::nullopt;
      return std::string(it->value());
    };
    bas.cerez = basligi(http::field::cookie);
    bas.yazma = basligi(YAZMA_BASLIGI);
    bas.host = basligi(http::field::host);
    // One Host, naming a port that can be: anything else is malformed.
    if (std::count_if(istek.begin(), istek.end(), [](const auto& f) { return f.name() == http::field::host; }) > 1 ||
        (bas.host && Isleyici::port_asiyor(*bas.host))) {
      reddet(k, _duz(400, "400 Bad Request\n"), i.satir);
      return false;
    }
    if (auto c = k.isl.on_denetim(bas, i.p.content_length().value_or(0), !i.p.is_done())) {
      reddet(k, *c, i.satir);
      return false;
    }
    return true;
  }

  // For a body to come: a place of the address's share, then, for a body
  // that is kept and parsed, its bytes of the parse budget. False after
  // the 503 that ends the connection when either has no room.
  bool pay_ve_butce_al(Kanal& k, Istek& i) {
    const IstekBasi& bas = i.bas;
    // A body to come takes a place of the address's share until it is in.
    if (!i.p.is_done()) {
      const bool oturumlu = bas.kul && bas.kul->is_object();
      const bool buyuk = !i.p.content_length() || *i.p.content_length() > ANONIM_BUYUK_GOVDE;
      if (!pay_al(k.ip, oturumlu, buyuk)) {
        reddet(k, mesgul(), i.satir);
        return false;
      }
      i.pay.ic = this;
      i.pay.ip = k.ip;
      i.pay.oturumlu = oturumlu;
      i.pay.buyuk = buyuk;
    }
    // A body that is kept and parsed takes its share of the budget first:
    // its declared length, or the most a chunked one may bring.
    if (!i.p.is_done() && bas.metod != "GET" && !k.isl.ham_mi(bas)) {
      const uint64_t n = i.p.content_length().value_or(k.isl.govde_siniri(bas));
      if (!butce_al(n)) {
        reddet(k, mesgul(), i.satir);
        return false;
      }
      i.butce.ic = this;
      i.butce.n = n;
    }
    return true;
  }

  // Reads the body by its kind: a GET's is read past, a raw-body route's
  // goes to a temporary file (made here, also for an empty body), any
  // other is kept in i.govde. Answers "100 Continue" first when asked.
  // False when the connection ends: after a refusal (413 past the limit,
  // 503 when the file cannot be made or written), or on a broken or slow
  // connection.
  bool govdeyi_oku(Kanal& k, Istek& i) {
    i.surdur = i.p.get().keep_alive();
    // A raw body (a restore of a whole database) goes to a file of its
    // own as it arrives.
    if (k.isl.ham_mi(i.bas)) {
      try {
        i.ham_dosya.emplace();
      } catch (const std::exception& e) {
        std::cerr << "Geçici dosya açılamadı: " << e.what() << std::endl;
        reddet(k, Isleyici::json(Json{{"hata", DISK_HATASI}}, 503), i.satir);
        return false;
      }
      i.bas.ham_dosya = i.ham_dosya->yol;
    }
    if (i.p.is_done()) return true;
    auto e = i.p.get().find(http::field::expect);
    if (e != i.p.get().end() && boost::beast::iequals(e->value(), "100-continue")) {
      k.a.sure(ayar.baslik_suresi, ayar.en_az_hiz);
      k.a.yaz({"HTTP/1.1 100 Continue\r\n\r\n"});
    }
    const uint64_t sinir = k.isl.govde_siniri(i.bas);
    k.a.sure(ayar.baslik_suresi, ayar.en_az_hiz);
    boost::system::error_code ec;
    if (i.bas.metod == "GET") {
      ec = govdeyi_gec(k, i, sinir);
    } else if (i.ham_dosya) {
      bool yazildi = true;
      ec = govdeyi_dosyaya_yaz(k, i, sinir, yazildi);
      if (!ec && !yazildi) {
        std::cerr << "Geçici dosya yazılamadı: " << i.ham_dosya->yol << std::endl;
        i.ham_dosya.reset();
        reddet(k, Isleyici::json(Json{{"hata", DISK_HATASI}}, 503), i.satir);
        return false;
      }
    } else {
      i.p.body_limit(sinir);
      http::read(k.a, k.buf, i.p, ec);
      if (!ec) i.govde = std::move(i.p.get().body());
    }
    if (ec == http::error::body_limit) {
      i.ham_dosya.reset();
      reddet(k, k.cok_buyuk, i.satir);
      return false;
    }
    return !ec;
  }

  // Reads a GET's body past, up to `sinir` bytes.
  boost::system::error_code govdeyi_gec(Kanal& k, Istek& i, uint64_t sinir) {
    // A GET's body means nothing to the program: it is read past in
    // pieces, never kept.
    boost::system::error_code ec;
    http::request_parser<http::buffer_body> bp(std::move(i.p));
    bp.body_limit(sinir);
    char cop[16384];
    while (!bp.is_done()) {
      bp.get().body().data = cop;
      bp.get().body().size = sizeof cop;
      http::read(k.a, k.buf, bp, ec);
      if (ec == http::error::need_buffer) ec = {};
      if (ec) break;
    }
    return ec;
  }

  // Writes a raw body, up to `sinir` bytes, to the request's temporary
  // file; `yazildi` is false when the file could not take it all.
  boost::system::error_code govdeyi_dosyaya_yaz(Kanal& k, Istek& i, uint64_t sinir, bool& yazildi) {
    boost::system::error_code ec;
    std::ofstream o(dosya_yolu(i.ham_dosya->yol), std::ios::binary | std::ios::trunc);
    http::request_parser<http::buffer_body> bp(std::move(i.p));
    bp.body_limit(sinir);
    std::vector<char> tampon(64 * 1024);
    while (!bp.is_done()) {
      bp.get().body().data = tampon.data();
      bp.get().body().size = tampon.size();
      http::read(k.a, k.buf, bp, ec);
      if (ec == http::error::need_buffer) ec = {};
      if (ec) break;
      o.write(tampon.data(), static_cast<std::streamsize>(tampon.size() - bp.get().body().size));
    }
    o.close();
    yazildi = static_cast<bool>(o);
    return ec;
  }

  // Gives the share back, has the handler answer, gives the budget back,
  // removes the raw body's file and writes the answer; a large body or
  // answer wakes the memory trim. False when the connection ends with
  // this answer.
  bool yanitla(Kanal& k, Istek& i) {
    i.pay.birak();
    const bool buyuk_govde = i.govde.size() >= BUYUK_ISTEK;
    const Gonderi c = k.isl.isle(i.bas, std::move(i.govde));
    i.butce.birak();
    // The raw body's file goes before the answer: a client that has its
    // answer finds nothing of its request left behind.
    i.ham_dosya.reset();
    // While stopping, the answer says that the connection ends with it.
    const bool kapat = !i.surdur || c.kapat || bitiyor.load();
    yaz(k.a, c, kapat, k.ip, i.satir);
    if (c.sonra) c.sonra();
    if (buyuk_govde || c.govde.size() >= BUYUK_ISTEK) buyuk_istek_bitti();
    return !kapat;
  }

  // Serves the requests of one connection one after another.
  void hizmet(tcp::socket& s, Durum& durum) {
    Kanal k(s, durum, db, ayar);
    for (bool ilk = true;; ilk = false) {
      if (!siradakini_bekle(k, ilk)) return;
      Istek i;
      if (!basligi_oku(k, i) || !basligi_denetle(k, i) || !pay_ve_butce_al(k, i) || !govdeyi_oku(k, i) ||
          !yanitla(k, i))
        return;
    }
  }

  // The body of a connection thread. The socket is destroyed before the
  // thread reports itself done, since its service belongs to `ioc`, which
  // may be gone as soon as the last thread has reported.
  void baglanti(std::unique_ptr<tcp::socket> sp) {
    const Soket fd = sp->native_handle();
    Durum* durum;
    {
      std::lock_guard<std::mutex> k(mu);
      durum = &soketler.at(fd);  // a map node stays where it is until erased below
    }
    try {
      hizmet(*sp, *durum);
    } catch (const boost::system::system_error& e) {
      if (!_baglanti_hatasi(e.code()) && ayar.ayrintili)
        std::cerr << "Bağlantı hatası: " << e.what() << std::endl;
    } catch (const std::exception& e) {
      if (ayar.ayrintili) std::cerr << "Bağlantı hatası: " << e.what() << std::endl;
    }
    {
      std::lock_guard<std::mutex> k(mu);
      auto it = soketler.find(fd);
      if (it != soketler.end()) {
        if (it->second.kovuldu) --kovulan;
        soketler.erase(it);
      }
    }
    boost::system::error_code ec;
    sp->shutdown(tcp::socket::shutdown_both, ec);
    sp->close(ec);
    sp.reset();
    std::lock_guard<std::mutex> k(mu);
    --aktif;
    cv.notify_all();
  }

  // On stop: ends every connection that waits for a request (or is still
  // receiving its header); those in the middle of one are left to answer.
  // `mu` held.
  void bostakileri_kes() {
    for (const auto& [fd, d] : soketler)
      if (d.bekliyor.load()) _kes(fd);
  }

  // At the cap: closes the connection that has waited longest for a
  // request of its own; false when every connection is busy. `mu` held.
  bool yer_ac() {
    auto en_eski = soketler.end();
    for (auto it = soketler.begin(); it != soketler.end(); ++it) {
      const Durum& d = it->second;
      if (d.bekliyor.load(std::memory_order_acquire) && !d.kovuldu &&
          (en_eski == soketler.end() || d.beri.load() < en_eski->second.beri.load()))
        en_eski = it;
    }
    if (en_eski == soketler.end()) return false;
    en_eski->second.kovuldu = true;
    ++kovulan;
    _kes(en_eski->first);
    return true;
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
#ifndef _WIN32
  // On Linux this never lets a second socket listen on a busy port; it
  // only allows binding over the TIME-WAIT sockets of an earlier run.
  // Windows keeps its default: there the option would let a second socket
  // take a busy port.
  if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
#endif
  if (!ec) acc.bind(uc, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code yok;
    acc.close(yok);
    throw std::system_error(ec.value(), std::generic_category(),
                            adres + ":" + std::to_string(port) + " dinlenemiyor");
  }
  port_ = acc.local_endpoint().port();
  // The front-end files are inflated here, once, not on every request.
  if (ic_->ayar.paket) paket_ac(*ic_->ayar.paket);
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
    const Soket fd = s->native_handle();
    if (ic.aktif - ic.kovulan >= ic.ayar.en_cok_baglanti && !ic.yer_ac()) {
      k.unlock();
      // Every connection is in the middle of a request: this one is told
      // so and closed, without a thread of its own.
      static const std::string dolu =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Length: 24\r\nConnection: close\r\n\r\n503 Service Unavailable\n";
#ifdef _WIN32
      u_long bir = 1;
      ::ioctlsocket(fd, FIONBIO, &bir);
      ::send(fd, dolu.data(), static_cast<int>(dolu.size()), 0);
#else
      [[maybe_unused]] const ssize_t n = ::send(fd, dolu.data(), dolu.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
#endif
      s->shutdown(tcp::socket::shutdown_both, ec);
      s->close(ec);
      continue;
    }
    ic.soketler.try_emplace(fd);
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
  // Stopping: close the listening socket and the idle connections, let the
  // requests under way be answered for a while, then end every connection
  // left and wait for their threads.
  std::unique_lock<std::mutex> k(ic.mu);
  boost::system::error_code ec;
  ic.acc.close(ec);
  ic.dinliyor = false;
  ic.bostakileri_kes();
  ic.cv.wait_for(k, ic.ayar.bitirme_suresi, [&] { return ic.aktif == 0; });
  for (const auto& [fd, d] : ic.soketler) _kes(fd);
  ic.cv.wait(k, [&] { return ic.aktif == 0; });
  ic.calisiyor = false;
  ic.cv.notify_all();
}

void Sunucu::durdur() {
  Ic& ic = *ic_;
  std::unique_lock<std::mutex> k(ic.mu);
  ic.duruyor = true;
  ic.bitiyor = true;
#ifdef _WIN32
  // Shutting a listening socket down does not end a waiting accept here:
  // a connection of our own wakes it, and it then sees `duruyor`.
  if (ic.dinliyor && ic.calisiyor) {
    boost::system::error_code ec;
    tcp::endpoint uc = ic.acc.local_endpoint(ec);
    if (!ec) {
      if (uc.address().is_unspecified())
        uc.address(uc.address().is_v6() ? asio::ip::address(asio::ip::address_v6::loopback())
                                        : asio::ip::address(asio::ip::address_v4::loopback()));
      tcp::socket uyandir(ic.ioc);
      uyandir.connect(uc, ec);
    }
  }
#else
  if (ic.dinliyor) ::shutdown(ic.acc.native_handle(), SHUT_RDWR);
#endif
  ic.bostakileri_kes();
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
