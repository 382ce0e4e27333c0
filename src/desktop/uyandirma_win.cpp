#ifdef _WIN32
// The tray's wake-up and the console's control events as Windows event
// objects. The control handler runs on a thread the system starts; for the
// close, log-off and shutdown events the process ends as soon as it
// returns, so it waits until the tray has run its shutdown.
#include <windows.h>

#include <atomic>
#include <system_error>

#include "desktop/uyandirma.h"

namespace {

HANDLE _h(int t) { return LongToHandle(t); }

// The one object that takes the requests now (there is one tray).
std::atomic<HANDLE> _istek_olayi{nullptr};
std::atomic<HANDLE> _bitti_olayi{nullptr};
std::atomic<int> _istek{KapanisIstekleri::yok};

constexpr DWORD OTURUM_SURESI_MS = 4500;  // the system waits about five seconds

BOOL WINAPI _denetim(DWORD olay) {
  HANDLE h = _istek_olayi.load();
  if (!h) return FALSE;
  switch (olay) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      _istek = KapanisIstekleri::kesme;
      SetEvent(h);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      _istek = KapanisIstekleri::oturum_sonu;
      SetEvent(h);
      if (HANDLE b = _bitti_olayi.load()) WaitForSingleObject(b, OTURUM_SURESI_MS);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int uyandirma_ac() {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return h ? static_cast<int>(HandleToLong(h)) : -1;
}

void uyandir(int t) {
  if (t != -1) SetEvent(_h(t));
}

void uyandirma_kapat(int t) {
  if (t != -1) CloseHandle(_h(t));
}

int tanitici_bekle(const std::vector<int>& dinlenen, int sure_ms) {
  std::vector<HANDLE> h;
  for (int t : dinlenen) h.push_back(_h(t));
  DWORD r = h.empty() ? (Sleep(sure_ms < 0 ? INFINITE : static_cast<DWORD>(sure_ms)), WAIT_TIMEOUT)
                      : WaitForMultipleObjects(static_cast<DWORD>(h.size()), h.data(), FALSE,
                                               sure_ms < 0 ? INFINITE : static_cast<DWORD>(sure_ms));
  if (r == WAIT_FAILED) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "WaitForMultipleObjects");
  if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + h.size()) return dinlenen[r - WAIT_OBJECT_0];
  return -1;
}

KapanisIstekleri::KapanisIstekleri() {
  HANDLE istek = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE bitti = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!istek || !bitti) {
    DWORD e = GetLastError();
    if (istek) CloseHandle(istek);
    if (bitti) CloseHandle(bitti);
    throw std::system_error(static_cast<int>(e), std::system_category(), "CreateEventW");
  }
  _istek = yok;
  _bitti_olayi = bitti;
  _istek_olayi = istek;
  SetConsoleCtrlHandler(_denetim, TRUE);
  t_ = static_cast<int>(HandleToLong(istek));
}

KapanisIstekleri::~KapanisIstekleri() {
  SetConsoleCtrlHandler(_denetim, FALSE);
  HANDLE istek = _istek_olayi.exchange(nullptr);
  HANDLE bitti = _bitti_olayi.exchange(nullptr);
  // A handler that still waits is let go before its event goes.
  if (bitti) {
    SetEvent(bitti);
    Sleep(0);
  }
  if (istek) CloseHandle(istek);
  // The end event is left open: a handler may still hold it, and the
  // process ends soon after anyway.
}

KapanisIstekleri::Istek KapanisIstekleri::oku() { return static_cast<Istek>(_istek.exchange(yok)); }

void KapanisIstekleri::bitti() {
  if (HANDLE b = _bitti_olayi.load()) SetEvent(b);
}
#endif
