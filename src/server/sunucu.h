#pragma once
// The HTTP/1.1 server: one thread per connection, keep-alive, no idle
// time-out. Every request goes through Isleyici; methods other than GET,
// POST, PUT and DELETE get 501 here.
//
//   Sunucu s(db, "127.0.0.1", 8765, ayar);  // binds and listens, or throws
//   std::thread t([&] { s.calistir(); });  // serves until durdur()
//   s.durdur();                             // from any thread; waits
//
// The constructor throws std::system_error when the address cannot be
// bound (for example, the port is in use).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "server/isleyici.h"

class Veritabani;

class Sunucu {
 public:
  Sunucu(Veritabani& db, const std::string& adres, uint16_t port, SunucuAyar ayar = {});
  ~Sunucu();
  Sunucu(const Sunucu&) = delete;
  Sunucu& operator=(const Sunucu&) = delete;

  // The port actually bound (the chosen one when port 0 was asked for).
  uint16_t port() const { return port_; }
  // Accepts and serves connections until durdur(); then closes the
  // listening socket, ends every open connection and returns once all
  // connection threads are done. Returns at once when already stopped.
  void calistir();
  // Ends calistir() from any thread and waits until it has returned (when
  // it runs). Safe to call more than once.
  void durdur();
  // Closes the listening socket (durdur() does it too).
  void kapat();

  struct Ic;

 private:
  std::unique_ptr<Ic> ic_;
  uint16_t port_ = 0;
};
