#pragma once
// The indicator icon of a desktop session (Ayatana AppIndicator, with
// desktop notifications for the balloon). The libraries are loaded when
// first asked for, so the program runs where they are missing.
#include <memory>

#include "desktop/platform.h"

// Whether the session has a message bus: DBUS_SESSION_BUS_ADDRESS, or the
// user bus socket in XDG_RUNTIME_DIR.
bool oturum_yolu_var(const Platform& p);
// The indicator icon's notification area, or null when the libraries
// cannot be loaded or the display cannot be opened. Only one may exist in
// the process at a time; a second call while one lives answers null.
std::unique_ptr<BildirimAlani> gosterge_alani_ac();
