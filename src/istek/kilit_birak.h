#pragma once
// Slow work of a writing request done without the database write lock.
//
// A writing request holds DB.kilit around its whole handler, so everything a
// handler does makes every other writer wait. Work that touches no table
// (hashing a password, the pause after a failed sign-in) need not: a handler
// that has written nothing yet may let the lock go for it and take it back
// before it writes. What the handler read before letting go may be stale
// once the lock is back, so it reads again what its writes depend on.
//
// Nothing is let go when the request holds no lock (GET, or a caller
// without one) or when the connection already has an open transaction: the
// work then simply runs under the lock, which is slower but still correct.
#include <mutex>

#include "istek/baglam.h"

class KilitBirak {
 public:
  explicit KilitBirak(Baglam& c) : c_(c) { birak(); }
  ~KilitBirak() { geri_al(); }
  KilitBirak(const KilitBirak&) = delete;
  KilitBirak& operator=(const KilitBirak&) = delete;

  // Lets the lock go (again) when that is safe; see above.
  void birak() {
    auto* k = c_.yazma_kilidi;
    if (birakti_ || !k || !k->owns_lock() || c_.con.islem_acik()) return;
    k->unlock();
    birakti_ = true;
  }
  // Takes the lock back, waiting for it; nothing when it was not let go.
  void geri_al() {
    if (!birakti_) return;
    c_.yazma_kilidi->lock();
    birakti_ = false;
  }
  bool birakti() const { return birakti_; }

 private:
  Baglam& c_;
  bool birakti_ = false;
};
