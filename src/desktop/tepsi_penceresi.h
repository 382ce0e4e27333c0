#pragma once
// The notification-area icon of Windows: a hidden top-level window that
// owns the icon (Shell_NotifyIconW), its menu (TrackPopupMenu), its
// balloon (NIF_INFO), and the wait that pumps the window's messages while
// it watches the loop's event objects (MsgWaitForMultipleObjects).
//
// What the window hears becomes the loop's events: a left click
// (WM_LBUTTONUP) `tik`, a click on the balloon (NIN_BALLOONUSERCLICK)
// `balon_tik`, a right click the menu and then `komut` with the chosen
// entry, "TaskbarCreated" `yeniden_ekle`, WM_CLOSE and the private close
// request `kapat_istegi`. WM_QUERYENDSESSION is answered yes; WM_ENDSESSION
// of a session that really ends calls `oturum_bitiyor` before it answers.
#include <memory>
#include <string>

#include "desktop/platform.h"

inline constexpr unsigned TEPSI_GERI_CAGIRMA = 0x8001;  // WM_APP + 1: the icon's callback
inline constexpr unsigned TEPSI_KAPAT_ISTEGI = 0x8002;  // WM_APP + 2: a private close request
inline constexpr const char* TEPSI_SINIFI = "PolvarineTepsi";

// The tray window, for those that need its handle (tests post to it).
class PencereAlani : public BildirimAlani {
 public:
  // The window's HWND.
  virtual void* pencere() const = 0;
  // The number of the registered "TaskbarCreated" message.
  virtual unsigned gorev_cubugu_mesaji() const = 0;
};

// Makes the hidden window on the calling thread (which must also make the
// calls and the waits); null when it cannot be made.
std::unique_ptr<PencereAlani> pencere_alani_ac();

// `metin` as UTF-16 cut to fit a field of `birim` units with its
// terminating zero, never in the middle of a surrogate pair.
std::wstring alan_metni(const std::string& metin, size_t birim);
