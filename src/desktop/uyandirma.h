#pragma once
// What the tray's loop waits on besides its icon: the wake-up that `kapat`
// raises from any thread, and the requests of the system to end the
// program. Each is a descriptor that the notification area's `bekle`
// watches: on Linux an eventfd and a signalfd of SIGINT, SIGTERM and
// SIGHUP; on Windows event objects (their handles, which always fit an
// int) raised by `uyandir` and by the console's control handler.
#include <vector>

// A new wake-up; -1 when none can be made.
int uyandirma_ac();
// Raises the wake-up; any thread, never waits, never fails.
void uyandir(int t);
void uyandirma_kapat(int t);
// Waits until one of `dinlenen` is readable (raised), at most `sure_ms`
// (-1: no limit): that descriptor, or -1 after the time. Throws
// std::system_error when the wait itself fails.
int tanitici_bekle(const std::vector<int>& dinlenen, int sure_ms);

// The system's requests to end: Ctrl+C (and a plain close from outside),
// or the end of the desktop session. While an object lives they come to
// its descriptor instead of ending the process.
class KapanisIstekleri {
 public:
  enum Istek { yok, kesme, oturum_sonu };
  // Throws std::system_error when the descriptor cannot be made.
  KapanisIstekleri();
  ~KapanisIstekleri();
  KapanisIstekleri(const KapanisIstekleri&) = delete;
  KapanisIstekleri& operator=(const KapanisIstekleri&) = delete;
  int tanitici() const { return t_; }
  // The request that made the descriptor readable (yok when none is left).
  Istek oku();
  // The end of the session has been handled. On Windows the system ends
  // the process as soon as the console's handler returns, so the handler
  // waits for this (a few seconds at most).
  void bitti();

 private:
  int t_ = -1;
};
