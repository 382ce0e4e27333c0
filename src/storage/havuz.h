#pragma once
// A small set of open connections that requests borrow one at a time, so
// that a request does not pay for opening a connection and parsing the
// schema again.
//
//   BaglantiHavuzu h([&db] { return db.baglan(); }, 8, db.yol);
//   {
//     OduncBaglanti con = h.al();   // an idle one, or a new one from the maker
//     con->calistir("SELECT 1");
//   }                               // back into the set, or closed
//
// A connection goes back only in the state the maker left it: no open
// transaction (what a failed request left is rolled back first; a rollback
// that fails closes it), no unfinished statement, foreign keys still on.
// Anything else is closed. At most `sinir` idle connections are kept; a
// borrower beyond them gets a new connection, which is closed when it
// comes back to a full set. Every method may be called from any thread; a
// borrowed connection serves only its borrower.
//
// When `dosya` is given, a kept connection is handed out only while that
// path still names the file it was opened on: after the database file has
// been deleted or renamed over, no request goes on reading the old one.
// (Renaming another file over a live database leaves the old write-ahead
// log beside it, which SQLite then reads into the new file: a restore
// copies over the live database in place with the online backup, which
// every kept connection sees at once.) bosalt() closes every idle
// connection and makes those still borrowed close when they come back;
// kapat() does the same for good: from then on no connection is kept.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/baglanti.h"

class BaglantiHavuzu;

class OduncBaglanti {
 public:
  OduncBaglanti(OduncBaglanti&& o) noexcept;
  OduncBaglanti& operator=(OduncBaglanti&&) = delete;
  OduncBaglanti(const OduncBaglanti&) = delete;
  ~OduncBaglanti();

  Baglanti& operator*() { return con_; }
  Baglanti* operator->() { return &con_; }

 private:
  friend class BaglantiHavuzu;
  struct Kimlik {  // the file a connection was opened on
    unsigned long long aygit = 0, dugum = 0;
    bool operator==(const Kimlik&) const = default;
  };
  OduncBaglanti(BaglantiHavuzu* h, Baglanti con, unsigned kusak, Kimlik k)
      : h_(h), con_(std::move(con)), kusak_(kusak), kimlik_(k) {}
  BaglantiHavuzu* h_;
  Baglanti con_;
  unsigned kusak_;
  Kimlik kimlik_;
};

class BaglantiHavuzu {
 public:
  using Yapici = std::function<Baglanti()>;
  BaglantiHavuzu(Yapici yapici, size_t sinir, std::string dosya = "");
  BaglantiHavuzu(const BaglantiHavuzu&) = delete;
  BaglantiHavuzu& operator=(const BaglantiHavuzu&) = delete;

  // Errors of the maker reach the caller.
  OduncBaglanti al();
  void bosalt();
  void kapat();
  size_t bosta() const;  // idle connections kept now
  // Connections borrowed and not yet back: until they are, they are open.
  size_t odunc() const;

  // Whether `con` is exactly as the maker leaves a connection, rolling back
  // an open transaction first; false means it must be closed.
  static bool temizle(Baglanti& con);

 private:
  friend class OduncBaglanti;
  using Kimlik = OduncBaglanti::Kimlik;
  void geri_al(Baglanti con, unsigned kusak, Kimlik kimlik);
  void odunc_bitti();
  // The file `dosya` names now; none when it names none (or no path given).
  std::optional<Kimlik> dosya_kimligi() const;

  const Yapici yapici_;
  const size_t sinir_;
  const std::string dosya_;
  mutable std::mutex mu_;
  std::vector<std::pair<Baglanti, Kimlik>> bosta_;
  unsigned kusak_ = 0;  // raised by bosalt()
  size_t odunc_ = 0;    // handed out, not back yet
  bool kapali_ = false;  // set by kapat()
};
