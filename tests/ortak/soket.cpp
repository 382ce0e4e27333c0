/*
 * Implements a move-only owner of one TCP socket, hiding the differences between Winsock and POSIX
 * behind a few small helpers. Sockets come from baglan, dinleyici or kabul, which report failure
 * as an invalid Soket instead of throwing. The free functions at the end build on the class to
 * find a port, probe one or collect a reply.
 */
#include "ortak/soket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

#ifdef _WIN32
using soket_t = SOCKET;
constexpr int GONDER_BAYRAK = 0;
void _kapat(soket_t s) { ::closesocket(s); }
#else
using soket_t = int;
// Without this flag, sending to a peer that has closed raises SIGPIPE, which by default ends the
// whole test process.
constexpr int GONDER_BAYRAK = MSG_NOSIGNAL;
void _kapat(soket_t s) { ::close(s); }
#endif

soket_t _yeni() {
  soket_hazirla();
#ifdef _WIN32
  return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#else
  // SOCK_CLOEXEC keeps the socket from staying open in programs the test process starts.
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
}

sockaddr_in _adres(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

soket_t S(Soket::Tanitici t) { return static_cast<soket_t>(t); }

}  // namespace

void soket_hazirla() {
#ifdef _WIN32
  static std::once_flag bir;
  std::call_once(bir, [] {
    WSADATA w;
    if (::WSAStartup(MAKEWORD(2, 2), &w) != 0) throw std::runtime_error("WSAStartup");
  });
#endif
}

#ifdef _WIN32
const Soket::Tanitici Soket::GECERSIZ = static_cast<Soket::Tanitici>(INVALID_SOCKET);
#else
const Soket::Tanitici Soket::GECERSIZ = -1;
#endif

Soket::~Soket() { kapat(); }

Soket& Soket::operator=(Soket&& o) noexcept {
  // Without this check, moving a socket onto itself would close it.
  if (this != &o) {
    kapat();
    t_ = std::exchange(o.t_, GECERSIZ);
  }
  return *this;
}

void Soket::kapat() {
  if (gecerli()) _kapat(S(t_));
  // Resetting the handle makes a second call harmless; the number may by then belong to another
  // socket.
  t_ = GECERSIZ;
}

Soket Soket::baglan(uint16_t port, const char* kaynak) {
  soket_t s = _yeni();
  if (s == S(GECERSIZ)) return Soket();
  if (kaynak) {
    // sin_port stays 0, so the system picks the local port and only the address is fixed.
    sockaddr_in k{};
    k.sin_family = AF_INET;
    if (::inet_pton(AF_INET, kaynak, &k.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&k), sizeof k) != 0) {
      _kapat(s);
      return Soket();
    }
  }
  sockaddr_in a = _adres(port);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // Until it is wrapped in a Soket the raw handle has no owner, so each failure path closes it
    // by hand.
    _kapat(s);
    return Soket();
  }
  return Soket(static_cast<Tanitici>(s));
}

Soket Soket::dinleyici(uint16_t port, bool dinle, bool yeniden) {
  soket_t s = _yeni();
  if (s == S(GECERSIZ)) return Soket();
#ifdef _WIN32
  // Without it, Windows lets another socket bind the same port over ours.
  BOOL bir = TRUE;
  if (!yeniden)
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&bir), sizeof bir);
  else
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&bir), sizeof bir);
#else
  int bir = 1;
  if (yeniden) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
#endif
  sockaddr_in a = _adres(port);
  // With dinle false the port is held but connections to it are refused.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (dinle && ::listen(s, 16) != 0)) {
    _kapat(s);
    return Soket();
  }
  return Soket(static_cast<Tanitici>(s));
}

uint16_t Soket::port() const {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  // Asks the system, since a socket bound to port 0 learns its real port only there. An invalid
  // socket gives 0.
  if (::getsockname(S(t_), reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
  return ntohs(a.sin_port);
}

bool Soket::gonder(std::string_view s) {
  while (!s.empty()) {
#ifdef _WIN32
    const int n = ::send(S(t_), s.data(), static_cast<int>(std::min<size_t>(s.size(), 1u << 30)), GONDER_BAYRAK);
#else
    const ssize_t n = ::send(S(t_), s.data(), s.size(), GONDER_BAYRAK);
#endif
    if (n <= 0) return false;
    // send may take only part of the data, so the rest is offered again until nothing is left.
    s.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Soket::bekle(int ms) {
#ifdef _WIN32
  WSAPOLLFD p{S(t_), POLLRDNORM, 0};
  // A timeout (0) and a failed poll (-1) both give false.
  return ::WSAPoll(&p, 1, ms) > 0;
#else
  pollfd p{S(t_), POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
#endif
}

long Soket::al(char* k, size_t n) {
#ifdef _WIN32
  return ::recv(S(t_), k, static_cast<int>(n), 0);
#else
  return static_cast<long>(::recv(S(t_), k, n, 0));
#endif
}

Soket Soket::kabul() {
  soket_t c = ::accept(S(t_), nullptr, nullptr);
  if (c == S(GECERSIZ)) return Soket();
  return Soket(static_cast<Tanitici>(c));
}

void Soket::kapat_yazma() {
#ifdef _WIN32
  ::shutdown(S(t_), SD_BOTH);
#else
  ::shutdown(S(t_), SHUT_RDWR);
#endif
}

uint16_t serbest_port() {
  Soket s = Soket::dinleyici(0, false);
  // s closes on return, which frees the port for the caller; 0 means that no socket could be
  // bound.
  return s.port();
}

// The probe is a real connection that closes at once, so the listener sees a client come and go.
bool port_acik(uint16_t port) { return Soket::baglan(port).gecerli(); }

std::string hepsini_oku(Soket& s, int ms) {
  std::string o;
  const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char b[4096];
  while (std::chrono::steady_clock::now() < son) {
    // Short waits let the deadline be checked again: with ms 50 and a silent peer, three waits end
    // after about 60 ms.
    if (!s.bekle(20)) continue;
    const long n = s.al(b, sizeof b);
    if (n <= 0) break;
    o.append(b, static_cast<size_t>(n));
  }
  return o;
}
