#pragma once
// Plain loopback TCP sockets for tests that must control every byte and
// every close themselves, on POSIX sockets or Winsock.
//
//   Soket s = Soket::baglan(port);        // to 127.0.0.1; !s.gecerli() when refused
//   s.gonder("GET / HTTP/1.1\r\n...");    // false once the peer is gone
//   s.bekle(500);                         // something to read (or the close) within 500 ms
//   long n = s.al(tampon, sizeof tampon); // bytes read, 0 at the close, < 0 on an error
//   Soket d = Soket::dinleyici(0);        // bound to 127.0.0.1 at a free port, listening
//   d.port(); Soket c = d.kabul();
//   s.kapat_yazma();                      // shutdown of both directions
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class Soket {
 public:
#ifdef _WIN32
  using Tanitici = uintptr_t;  // SOCKET
#else
  using Tanitici = int;
#endif
  static const Tanitici GECERSIZ;

  Soket() = default;
  ~Soket();
  Soket(Soket&& o) noexcept : t_(std::exchange(o.t_, GECERSIZ)) {}
  Soket& operator=(Soket&& o) noexcept;
  Soket(const Soket&) = delete;
  Soket& operator=(const Soket&) = delete;

  // A connection to 127.0.0.1 at `port`, from the local address `kaynak`
  // (another loopback address such as "127.0.0.2") when given.
  static Soket baglan(uint16_t port, const char* kaynak = nullptr);
  // A socket bound to 127.0.0.1 at `port` (0: any free one), listening when
  // asked, with SO_REUSEADDR when asked; !gecerli() when it cannot be bound.
  static Soket dinleyici(uint16_t port, bool dinle = true, bool yeniden = false);

  bool gecerli() const { return t_ != GECERSIZ; }
  uint16_t port() const;
  bool gonder(std::string_view s);
  bool bekle(int ms);
  long al(char* k, size_t n);
  Soket kabul();
  void kapat_yazma();
  void kapat();

 private:
  explicit Soket(Tanitici t) : t_(t) {}
  Tanitici t_ = GECERSIZ;
};

// Makes the socket library ready (WSAStartup on Windows); the functions
// here do it themselves.
void soket_hazirla();

// A port of 127.0.0.1 that was free a moment ago.
uint16_t serbest_port();
// Whether something accepts connections on 127.0.0.1 at the port.
bool port_acik(uint16_t port);
// Everything the peer sends until it closes or `ms` milliseconds pass.
std::string hepsini_oku(Soket& s, int ms);
