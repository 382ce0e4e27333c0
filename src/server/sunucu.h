#pragma once
// The HTTP/1.1 server: one thread per connection, keep-alive, with the
// deadlines and the connection cap of SunucuAyar. Every request goes
// through Isleyici; methods other than GET, POST, PUT and DELETE, and
// transfer codings other than a single "chunked", get 501 here.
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
#include <string>
#include <vector>

#include "server/isleyici.h"

class Veritabani;

// This computer's own names, lower case: its host name, that name with
// ".local", and its fully qualified name when the resolver knows one.
std::vector<std::string> makine_adlari();

class Sunucu {
 public:
  Sunucu(Veritabani& db, const std::string& adres, uint16_t port, SunucuAyar ayar = {});
  ~Sunucu();
  Sunucu(const Sunucu&) = delete;
  Sunucu& operator=(const Sunucu&) = delete;

  // The port actually bound (the chosen one when port 0 was asked for).
  uint16_t port() const { return port_; }
  // Accepts and serves connections until durdur(); then closes the
  // listening socket, closes every idle connection at once, gives the
  // requests under way up to `bitirme_suresi` to be answered (their
  // connections then close instead of waiting for another request), ends
  // the connections still open after that and returns once all connection
  // threads are done. Returns at once when already stopped.
  void calistir();
  // Ends calistir() from any thread and waits until it has returned (when
  // it runs). No new connection is taken from here on. Safe to call more
  // than once.
  void durdur();
  // Closes the listening socket (durdur() does it too).
  void kapat();

  struct Ic;

 private:
  std::unique_ptr<Ic> ic_;
  uint16_t port_ = 0;
};
